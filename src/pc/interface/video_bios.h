// The video BIOS (int 10h) as a program calls it, and the text screen it shows.
#pragma once

#include <cstdint>

namespace pc {

// Functions (AH).
constexpr uint8_t kSetModeFunction = 0x00;
constexpr uint8_t kSetCursorShapeFunction = 0x01;
constexpr uint8_t kSetCursorPositionFunction = 0x02;
constexpr uint8_t kGetCursorPositionFunction = 0x03;
constexpr uint8_t kReadCharAttrFunction = 0x08;
constexpr uint8_t kGetVideoMode = 0x0F;
constexpr uint8_t kPaletteFunction = 0x10;
constexpr uint8_t kAlternateSelect = 0x12;
// Comes back in AL when the BIOS knows it.
constexpr uint8_t kDisplayCombinationFunction = 0x1A;

// Subfunctions: AL of 10h switches blink and intensity, BL of 12h asks for the EGA information
// (and comes back unchanged from a BIOS without it), AL of 1Ah reads the display combination.
constexpr uint8_t kBlinkSubfunction = 0x03;
constexpr uint8_t kEgaInfoSubfunction = 0x10;
constexpr uint8_t kReadCombinationSubfunction = 0x00;

// The text modes and the memory each shows.
constexpr uint8_t kColourTextMode = 3;
constexpr uint8_t kMonoTextMode = 7;
constexpr uint32_t kColourTextBase = 0xB8000;
constexpr uint32_t kMonoTextBase = 0xB0000;
constexpr uint16_t kColourTextSegment = kColourTextBase >> 4;
constexpr uint16_t kMonoTextSegment = kMonoTextBase >> 4;

// The text screen of both modes.
constexpr uint8_t kTextColumns = 80;
constexpr uint8_t kTextRows = 25;

}  // namespace pc
