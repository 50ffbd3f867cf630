// What each machine setting of VideoKind puts into the PC: its cards and the video BIOS.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/config.h"

namespace pc {

enum class CardKind : uint8_t { Mda, Cga, Ega, Vga, Mcga, Hgc, HgcPlus, InColor };

struct CardSpec {
  CardKind kind;
  bool monoPorts;     // decodes 3B0h-3BFh and shows mode 7 from B0000h; else 3D0h-3DFh, B8000h
  bool monoDisplay;   // the attached display shows intensity only
  uint8_t cellLines;  // scan lines of a text character cell
};

// The video BIOS of the machine: the system board's, which knows MDA and CGA only, or the
// adapter's own ROM with its extra services.
enum class BiosLevel : uint8_t { System, Ega, Vga, Mcga };

struct VideoProfile {
  std::vector<CardSpec> cards;  // the card the machine starts on comes first
  BiosLevel bios = BiosLevel::System;
  uint8_t displayCombination = 0;  // 1A00h's active display code, PS/2-class BIOS only
  uint8_t egaInfo = 0;             // 0040:0087 as an EGA-class BIOS sets it
  uint8_t egaSwitches = 0;         // 0040:0088: the switch setting the adapter was jumpered to
};

// Display combination codes.
constexpr uint8_t kCombinationVgaColour = 0x08;
constexpr uint8_t kCombinationMcgaColour = 0x0C;
// EGA switch settings, each the one that makes the EGA primary with that display.
constexpr uint8_t kEgaSwitchesCgaDisplay = 0x07;
constexpr uint8_t kEgaSwitchesColourDisplay = 0x09;
constexpr uint8_t kEgaSwitchesMonoDisplay = 0x0B;

VideoProfile ProfileFor(VideoKind kind);

bool HasBlinkService(BiosLevel bios);        // int 10h 1003h
bool HasEgaInfoService(BiosLevel bios);      // int 10h 12h, BL = 10h
bool HasCombinationService(BiosLevel bios);  // int 10h 1A00h

}  // namespace pc
