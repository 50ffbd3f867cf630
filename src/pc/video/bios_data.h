// The video BIOS's variables in the BIOS data area (segment 0040h) and its text-mode constants;
// those a program sees are in pc/interface/video_bios.h.
#pragma once

#include <cstdint>

#include "pc/interface/video_bios.h"

namespace pc {

constexpr uint32_t kBiosDataArea = 0x400;
constexpr uint32_t kBdaVideoMode = kBiosDataArea + 0x49;        // byte
constexpr uint32_t kBdaColumns = kBiosDataArea + 0x4A;          // word
constexpr uint32_t kBdaRegenLength = kBiosDataArea + 0x4C;      // word: bytes per page
constexpr uint32_t kBdaPageStart = kBiosDataArea + 0x4E;        // word: offset of the shown page
constexpr uint32_t kBdaCursorPositions = kBiosDataArea + 0x50;  // 8 words: column low, row high
constexpr uint32_t kBdaCursorShape = kBiosDataArea + 0x60;      // word: end low, start high
constexpr uint32_t kBdaActivePage = kBiosDataArea + 0x62;       // byte
constexpr uint32_t kBdaCrtcBase = kBiosDataArea + 0x63;         // word: 3B4h or 3D4h
constexpr uint32_t kBdaModeControl = kBiosDataArea + 0x65;      // byte: last 3x8h value
constexpr uint32_t kBdaPalette = kBiosDataArea + 0x66;          // byte: last 3D9h value
constexpr uint32_t kBdaRowsMinusOne = kBiosDataArea + 0x84;     // byte, EGA-class BIOS
constexpr uint32_t kBdaCharHeight = kBiosDataArea + 0x85;       // word, EGA-class BIOS
constexpr uint32_t kBdaEgaInfo = kBiosDataArea + 0x87;          // byte, EGA-class BIOS
constexpr uint32_t kBdaEgaSwitches = kBiosDataArea + 0x88;      // byte, EGA-class BIOS

// 0040:0087: bit 1 set when the adapter drives a monochrome display; bits 5-6 the memory size
// in 64 KB steps less one.
constexpr uint8_t kEgaInfoMonochrome = 0x02;
constexpr uint8_t kEgaInfoMemoryShift = 5;
constexpr uint8_t kEgaInfoMemoryMask = 0x03;
constexpr uint8_t kEgaInfo256K = 0x03 << kEgaInfoMemoryShift;
// 0040:0088: the configuration switches in the low nibble, the feature connector bits above.
constexpr uint8_t kEgaSwitchMask = 0x0F;
constexpr uint8_t kEgaFeatureShift = 4;

// Bit 7 of the mode number asks an EGA-class BIOS to keep the video memory.
constexpr uint8_t kKeepMemoryBit = 0x80;
constexpr uint16_t kTextPageBytes = 0x1000;
constexpr uint8_t kTextPages = 8;
// A cell as the BIOS clears the screen: a blank in light grey on black.
constexpr uint16_t kBlankCell = 0x0720;
constexpr uint8_t kColourTextPalette = 0x30;

// The cursor shapes a mode set programs (start line high, end line low).
constexpr uint16_t kColourCursorShape = 0x0607;
constexpr uint16_t kMonoCursorShape = 0x0B0C;

}  // namespace pc
