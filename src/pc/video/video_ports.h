// The register model of the text-mode video adapters; the ports and bits a program uses are in
// pc/interface/ports.h.
#pragma once

#include <cstdint>

#include "pc/interface/ports.h"

namespace pc {

// CRT controller registers. The index register selects one of at most 32.
constexpr uint8_t kCrtcIndexMask = 0x1F;
constexpr int kCrtcRegisterSlots = 32;
constexpr uint8_t kCrtcCursorStart = 0x0A;
constexpr uint8_t kCrtcCursorEnd = 0x0B;
constexpr uint8_t kCrtcStartHigh = 0x0C;
constexpr uint8_t kCrtcCursorHigh = 0x0E;
constexpr uint8_t kCrtcLightPenLow = 0x11;
// A 6845 has 18 registers; of these only the cursor address (and the light pen) can be read.
constexpr uint8_t k6845RegisterCount = 18;
// Its cursor start register has two blink-control bits above the scan line, and the high bytes
// of its 14-bit addresses keep six bits.
constexpr uint8_t k6845CursorStartMask = 0x7F;
constexpr uint8_t k6845CursorBlinkMask = 0x60;
constexpr uint8_t k6845CursorEndMask = 0x1F;
constexpr uint8_t k6845AddressHighMask = 0x3F;

// Cursor start: bit 5 turns the cursor off; the low five bits of start and end are scan lines.
constexpr uint8_t kCursorOffBit = 0x20;
constexpr uint8_t kCursorLineMask = 0x1F;

// The MDA drives none of bits 4-7; they read high.
constexpr uint8_t kMdaStatusFloatingBits = 0xF0;

// The status register's timing, counted in reads of the port rather than in time so that every
// run of a polling loop sees the same sequence: each scan line is kStatusReadsPerLine reads, the
// last of them in horizontal retrace, and the last kVerticalRetraceLines of every
// kStatusLinesPerFrame lines are the vertical retrace.
constexpr uint64_t kStatusReadsPerLine = 4;
constexpr uint64_t kStatusLinesPerFrame = 64;
constexpr uint64_t kVerticalRetraceLines = 4;

}  // namespace pc
