// Numbers as DOS keeps them in its tables and on its disks: least significant byte first.
#pragma once

#include <cstdint>

namespace pc {

inline void Put16(uint8_t* at, uint32_t value) {
  at[0] = uint8_t(value);
  at[1] = uint8_t(value >> 8);
}

inline void Put32(uint8_t* at, uint32_t value) {
  Put16(at, value);
  Put16(at + 2, value >> 16);
}

}  // namespace pc
