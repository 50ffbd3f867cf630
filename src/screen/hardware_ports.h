// The I/O ports and register values the screen layer programs directly: the CRT controllers and
// status registers of the text adapters, their mode control registers, and the speaker's timer.
#pragma once

#include <cstdint>

// 6845 CRT controller index registers; the data register is the next port.
constexpr uint16_t kMonoCrtcPort = 0x3B4;
constexpr uint16_t kColourCrtcPort = 0x3D4;
constexpr uint16_t kCrtcDataPortOffset = 1;
// The cursor-location-low register, which every 6845 lets a program read back.
constexpr uint8_t kCrtcCursorLowRegister = 0x0F;

// Status registers. Hercules cards toggle bit 7 (vertical sync) and identify themselves in bits
// 4-6; colour adapters set bit 0 while the display is blanked for a retrace.
constexpr uint16_t kMonoStatusPort = 0x3BA;
constexpr uint16_t kCgaStatusPort = 0x3DA;
constexpr uint8_t kHerculesVsyncBit = 0x80;
constexpr uint8_t kHerculesIdMask = 0x70;
constexpr uint8_t kHgcPlusId = 0x10;
constexpr uint8_t kInColorId = 0x50;
constexpr uint8_t kCgaRetraceBit = 0x01;

// Mode control registers and the text-mode values with and without attribute blinking.
constexpr uint16_t kCgaModeControlPort = 0x3D8;
constexpr uint16_t kHerculesModeControlPort = 0x3B8;
constexpr uint8_t kCgaTextBlink = 0x29;
constexpr uint8_t kCgaTextNoBlink = 0x09;
constexpr uint8_t kInColorTextBlink = 0x28;
constexpr uint8_t kInColorTextNoBlink = 0x08;

// Timer channel 2 drives the speaker; port 61h gates it and connects it to the speaker.
constexpr uint16_t kTimerChannel2Port = 0x42;
constexpr uint16_t kTimerControlPort = 0x43;
constexpr uint16_t kSpeakerControlPort = 0x61;
// Channel 2, low byte then high byte, mode 3 (square wave).
constexpr uint8_t kTimer2SquareWave = 0xB6;
constexpr uint8_t kSpeakerOnBits = 0x03;
