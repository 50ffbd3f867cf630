// Booting a machine and calling int 21h the way a program does, for the kernel's process tests.
#pragma once

#include <cstdint>
#include <string>

#include "pc/config.h"
#include "pc/interface/regs.h"
#include "pc/machine.h"

namespace pc::proctest {

inline Regs Dos(Machine& machine, uint8_t function, Regs regs = {}) {
  regs.setAh(function);
  machine.Int86(0x21, regs);
  return regs;
}

inline uint32_t Linear(uint16_t segment, uint16_t offset = 0) {
  return FarPtr{segment, offset}.Linear();
}

// The bytes of machine memory at segment:0.
inline std::string Bytes(Machine& machine, uint16_t segment, size_t length) {
  std::string bytes(length, '\0');
  machine.memory().ReadBlock(Linear(segment), bytes.data(), uint32_t(length));
  return bytes;
}

}  // namespace pc::proctest
