// The register values the screen layer programs directly beyond those of pc/interface/ports.h:
// the InColor card's text modes and the speaker's tone.
#pragma once

#include <cstdint>

#include "pc/interface/ports.h"

// Mode control values for text without attribute blinking, and the InColor card's own.
constexpr uint8_t kCgaTextNoBlink = pc::kTextModeControl & ~pc::kModeControlBlink;
constexpr uint8_t kInColorTextBlink = 0x28;
constexpr uint8_t kInColorTextNoBlink = 0x08;

// Channel 2, low byte then high byte, mode 3 (square wave).
constexpr uint8_t kTimer2SquareWave = 0xB6;
constexpr uint8_t kSpeakerOnBits = pc::kPortBTimer2Gate | pc::kPortBSpeakerData;
