// I/O ports and register bits of the text-mode video adapters.
#pragma once

#include <cstdint>

namespace pc {

// Each adapter decodes a block of ports at one of two bases: 3B0h for monochrome cards and
// EGA/VGA driving a monochrome display, 3D0h for colour ones.
constexpr uint16_t kMonoIoBase = 0x3B0;
constexpr uint16_t kColourIoBase = 0x3D0;
constexpr uint16_t kCrtcIndexOffset = 0x4;
constexpr uint16_t kCrtcDataOffset = 0x5;
constexpr uint16_t kModeControlOffset = 0x8;
constexpr uint16_t kStatusOffset = 0xA;

constexpr uint16_t kMonoCrtcIndexPort = kMonoIoBase + kCrtcIndexOffset;
constexpr uint16_t kMonoCrtcDataPort = kMonoIoBase + kCrtcDataOffset;
constexpr uint16_t kMonoModeControlPort = kMonoIoBase + kModeControlOffset;
constexpr uint16_t kMonoStatusPort = kMonoIoBase + kStatusOffset;
constexpr uint16_t kColourCrtcIndexPort = kColourIoBase + kCrtcIndexOffset;
constexpr uint16_t kColourCrtcDataPort = kColourIoBase + kCrtcDataOffset;
constexpr uint16_t kColourModeControlPort = kColourIoBase + kModeControlOffset;
constexpr uint16_t kColourStatusPort = kColourIoBase + kStatusOffset;

// CRT controller registers. The index register selects one of at most 32.
constexpr uint8_t kCrtcIndexMask = 0x1F;
constexpr int kCrtcRegisterSlots = 32;
constexpr uint8_t kCrtcCursorStart = 0x0A;
constexpr uint8_t kCrtcCursorEnd = 0x0B;
constexpr uint8_t kCrtcStartHigh = 0x0C;
constexpr uint8_t kCrtcCursorHigh = 0x0E;
constexpr uint8_t kCrtcCursorLow = 0x0F;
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

// Status register. On colour adapters (and EGA/VGA in either port block) bit 0 is set while the
// display is blanked (horizontal or vertical retrace) and bit 3 during vertical retrace. On an MDA
// bit 0 is the horizontal drive; Hercules cards add vertical sync in bit 7 (low during the sync)
// and an identification in bits 4-6.
constexpr uint8_t kStatusDisplayBlanked = 0x01;
constexpr uint8_t kStatusVerticalRetrace = 0x08;
constexpr uint8_t kStatusHerculesVsync = 0x80;
constexpr uint8_t kStatusHerculesIdMask = 0x70;
constexpr uint8_t kHgcId = 0x00;
constexpr uint8_t kHgcPlusId = 0x10;
constexpr uint8_t kInColorId = 0x50;
// The MDA drives none of bits 4-7; they read high.
constexpr uint8_t kMdaStatusFloatingBits = 0xF0;

// Mode control register (3B8h on MDA and Hercules cards, 3D8h on CGA and MCGA).
constexpr uint8_t kModeControlBlink = 0x20;
// What the BIOS programs for 80x25 text: high resolution, video on, blink.
constexpr uint8_t kTextModeControl = 0x29;

// The status register's timing, counted in reads of the port rather than in time so that every
// run of a polling loop sees the same sequence: each scan line is kStatusReadsPerLine reads, the
// last of them in horizontal retrace, and the last kVerticalRetraceLines of every
// kStatusLinesPerFrame lines are the vertical retrace.
constexpr uint64_t kStatusReadsPerLine = 4;
constexpr uint64_t kStatusLinesPerFrame = 64;
constexpr uint64_t kVerticalRetraceLines = 4;

}  // namespace pc
