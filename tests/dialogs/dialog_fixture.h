// A booted machine for dialog tests: keys typed into the BIOS queue as a user would press them,
// the screen read back as text (box characters as UTF-8, for golden blocks) and as attributes,
// and the refusal beeps the speaker sounded.
//
// A dialog that is still waiting for a key when the typed keys have run out throws
// pc::KeyboardExhausted, so a test can also show that a key left a dialog open.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "dosutil/system_services.h"
#include "pc/interface/bios_keys.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/speaker.h"
#include "screen/screen_fixture.h"
#include "support/screen_text.h"

namespace dialogtest {

// BIOS key words by the names the dialog tests use.
constexpr uint16_t kKeyWordEnter = pc::keys::kEnter;
constexpr uint16_t kKeyWordLineFeed = pc::keys::kCtrlEnter;  // Ctrl-Enter
constexpr uint16_t kKeyWordEsc = pc::keys::kEsc;
constexpr uint16_t kKeyWordTab = pc::keys::kTab;
constexpr uint16_t kKeyWordShiftTab = pc::keys::kShiftTab;
constexpr uint16_t kKeyWordBackspace = pc::keys::kBackspace;
constexpr uint16_t kKeyWordSpace = pc::keys::kSpace;
constexpr uint16_t kKeyWordUp = pc::keys::kUp;
constexpr uint16_t kKeyWordDown = pc::keys::kDown;
constexpr uint16_t kKeyWordLeft = pc::keys::kLeft;
constexpr uint16_t kKeyWordRight = pc::keys::kRight;
constexpr uint16_t kKeyWordHome = pc::keys::kHome;
constexpr uint16_t kKeyWordEnd = pc::keys::kEnd;
constexpr uint16_t kKeyWordPgUp = pc::keys::kPgUp;
constexpr uint16_t kKeyWordPgDn = pc::keys::kPgDn;
constexpr uint16_t kKeyWordIns = pc::keys::kIns;
constexpr uint16_t kKeyWordDel = pc::keys::kDel;
constexpr uint16_t kKeyWordCtrlHome = pc::keys::kCtrlHome;
constexpr uint16_t kKeyWordCtrlEnd = pc::keys::kCtrlEnd;
constexpr uint16_t kKeyWordCtrlLeft = pc::keys::kCtrlLeft;
constexpr uint16_t kKeyWordCtrlRight = pc::keys::kCtrlRight;
constexpr uint16_t kKeyWordCtrlPgUp = pc::keys::kCtrlPgUp;
constexpr uint16_t kKeyWordCtrlPgDn = pc::keys::kCtrlPgDn;
constexpr uint16_t kKeyWordF1 = pc::keys::kF1;
constexpr uint16_t kKeyWordF2 = pc::keys::kF2;

// The key word of a typed character: its key's scan code for letters (either case) and digits,
// none for the rest, which nothing in the dialogs looks at.
inline uint16_t CharKey(char c) {
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (letter || (c >= '0' && c <= '9') || c == ' ') return pc::keys::PrintableKey(c);
  return uint8_t(c);
}

// The refusal beep's two tones as the timer is programmed for them.
constexpr uint32_t kToneDividend = 1331000;
constexpr uint32_t kBeepHighDivisor = kToneDividend / 2092;
constexpr uint32_t kBeepLowDivisor = kToneDividend / 1760;

class DialogMachine : public screentest::ScreenMachine {
 public:
  explicit DialogMachine(pc::VideoKind video = pc::VideoKind::Vga) : ScreenMachine(video) {
    machine().hooks().keyboardEmpty = [](bool idle, bool) {
      if (idle) throw pc::KeyboardExhausted{};
    };
  }

  void Press(std::initializer_list<uint16_t> keyWords) {
    for (uint16_t word : keyWords) machine().keyboard().Push(word);
  }
  void Type(const std::string& text) {
    for (char c : text) machine().keyboard().Push(CharKey(c));
  }
  size_t KeysLeft() { return machine().keyboard().size(); }

  // The screen as testsupport::ScreenRows and ScreenColumns read it.
  std::string Text(int first, int last) const {
    return testsupport::ScreenRows(*this, first, last);
  }
  std::string Text(int row, int first, int last) const {
    return testsupport::ScreenColumns(*this, row, first, last);
  }

  // The attributes of columns first..last of a row, each shown by its letter in legend ('?' for
  // one the legend does not name).
  std::string AttrMap(int row, int first, int last, const std::map<uint8_t, char>& legend) const {
    std::string map;
    for (int col = first; col <= last; ++col) {
      auto it = legend.find(Attr(row, col));
      map += it == legend.end() ? '?' : it->second;
    }
    return map;
  }

  // How many refusal beeps sounded; -1 when anything else sounded too.
  int ErrorBeeps() {
    const std::vector<pc::Tone>& tones = machine().speaker().tones();
    if (tones.size() % 2 != 0) return -1;
    for (size_t i = 0; i < tones.size(); i += 2) {
      if (tones[i].divisor != kBeepHighDivisor || tones[i + 1].divisor != kBeepLowDivisor)
        return -1;
    }
    return int(tones.size() / 2);
  }

  // Takes every byte of conventional memory DOS can give, so the next allocation fails; the
  // blocks are returned in the order taken.
  std::vector<pc::FarPtr> ExhaustDosMemory() {
    std::vector<pc::FarPtr> blocks;
    for (uint32_t size = 0xFFFF; size >= 16; size /= 2) {
      for (pc::FarPtr block = DosAllocBytes(uint16_t(size)); !block.IsNull();
           block = DosAllocBytes(uint16_t(size))) {
        blocks.push_back(block);
      }
    }
    for (pc::FarPtr block = DosAllocBytes(0); !block.IsNull(); block = DosAllocBytes(0))
      blocks.push_back(block);
    return blocks;
  }
};

}  // namespace dialogtest
