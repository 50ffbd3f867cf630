// The interrupt numbers of the PC's BIOS and DOS services.
#pragma once

#include <cstdint>

namespace pc {

constexpr uint8_t kVideoInterrupt = 0x10;
constexpr uint8_t kEquipmentInterrupt = 0x11;
constexpr uint8_t kKeyboardInterrupt = 0x16;
constexpr uint8_t kDosInterrupt = 0x21;
// DOS calls the handler in this vector when a drive fails; see critical_error.h.
constexpr uint8_t kCriticalErrorVector = 0x24;

}  // namespace pc
