#include "pc/video/profiles.h"

#include <utility>

#include "pc/video/bios_data.h"

namespace pc {

namespace {

constexpr uint8_t kCgaCellLines = 8;
constexpr uint8_t kMonoCellLines = 14;
constexpr uint8_t kEnhancedCellLines = 14;
constexpr uint8_t kVgaCellLines = 16;

constexpr CardSpec kMdaCard{CardKind::Mda, true, true, kMonoCellLines};
constexpr CardSpec kCgaCard{CardKind::Cga, false, false, kCgaCellLines};

VideoProfile Ega(bool monoDisplay, uint8_t cellLines, uint8_t switches) {
  VideoProfile p;
  p.cards = {{CardKind::Ega, monoDisplay, monoDisplay, cellLines}};
  p.bios = BiosLevel::Ega;
  p.egaInfo = uint8_t(kEgaInfo256K | (monoDisplay ? kEgaInfoMonochrome : 0));
  p.egaSwitches = switches;
  return p;
}

VideoProfile Plain(std::vector<CardSpec> cards) {
  VideoProfile p;
  p.cards = std::move(cards);
  return p;
}

}  // namespace

VideoProfile ProfileFor(VideoKind kind) {
  switch (kind) {
    case VideoKind::Vga: {
      VideoProfile p;
      p.cards = {{CardKind::Vga, false, false, kVgaCellLines}};
      p.bios = BiosLevel::Vga;
      p.displayCombination = kCombinationVgaColour;
      p.egaInfo = kEgaInfo256K;
      p.egaSwitches = kEgaSwitchesColourDisplay;
      return p;
    }
    case VideoKind::Mcga: {
      VideoProfile p;
      p.cards = {{CardKind::Mcga, false, false, kVgaCellLines}};
      p.bios = BiosLevel::Mcga;
      p.displayCombination = kCombinationMcgaColour;
      return p;
    }
    case VideoKind::Ega:
      return Ega(false, kEnhancedCellLines, kEgaSwitchesColourDisplay);
    case VideoKind::EgaMono:
      return Ega(true, kMonoCellLines, kEgaSwitchesMonoDisplay);
    case VideoKind::EgaCga:
      return Ega(false, kCgaCellLines, kEgaSwitchesCgaDisplay);
    case VideoKind::Cga:
      return Plain({kCgaCard});
    case VideoKind::Mda:
      return Plain({kMdaCard});
    case VideoKind::Hgc:
      return Plain({{CardKind::Hgc, true, true, kMonoCellLines}});
    case VideoKind::HgcPlus:
      return Plain({{CardKind::HgcPlus, true, true, kMonoCellLines}});
    case VideoKind::InColor:
      // A Hercules card in the monochrome port block and mode 7, driving a colour display.
      return Plain({{CardKind::InColor, true, false, kMonoCellLines}});
    case VideoKind::MdaCga:
      return Plain({kMdaCard, kCgaCard});
    case VideoKind::None:
      break;
  }
  return VideoProfile{};
}

bool HasBlinkService(BiosLevel bios) {
  return bios != BiosLevel::System;
}

bool HasEgaInfoService(BiosLevel bios) {
  return bios == BiosLevel::Ega || bios == BiosLevel::Vga;
}

bool HasCombinationService(BiosLevel bios) {
  return bios == BiosLevel::Vga || bios == BiosLevel::Mcga;
}

}  // namespace pc
