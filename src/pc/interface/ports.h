// The I/O ports a program programs directly, and their register bits: the text adapters' CRT
// controllers, status and mode control registers, and the speaker's timer and gate.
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

// The cursor address low register, which every 6845 lets a program read back.
constexpr uint8_t kCrtcCursorLow = 0x0F;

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

// Mode control register (3B8h on MDA and Hercules cards, 3D8h on CGA and MCGA).
constexpr uint8_t kModeControlBlink = 0x20;
// What the BIOS programs for 80x25 text: high resolution, video on, blink.
constexpr uint8_t kTextModeControl = 0x29;

// Timer channel 2 drives the speaker; system control port B (61h) gates it: bit 0 gates timer 2,
// bit 1 connects its output to the speaker.
constexpr uint16_t kTimerChannel2Port = 0x42;
constexpr uint16_t kTimerControlPort = 0x43;
constexpr uint16_t kSystemControlPort = 0x61;
constexpr uint8_t kPortBTimer2Gate = 0x01;
constexpr uint8_t kPortBSpeakerData = 0x02;

}  // namespace pc
