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
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/speaker.h"
#include "screen/screen_fixture.h"

namespace dialogtest {

// BIOS key words: scan code high, ASCII low (0 for extended keys).
constexpr uint16_t kKeyWordEnter = 0x1C0D;
constexpr uint16_t kKeyWordLineFeed = 0x1C0A;  // Ctrl-Enter
constexpr uint16_t kKeyWordEsc = 0x011B;
constexpr uint16_t kKeyWordTab = 0x0F09;
constexpr uint16_t kKeyWordShiftTab = 0x0F00;
constexpr uint16_t kKeyWordBackspace = 0x0E08;
constexpr uint16_t kKeyWordSpace = 0x3920;
constexpr uint16_t kKeyWordUp = 0x4800;
constexpr uint16_t kKeyWordDown = 0x5000;
constexpr uint16_t kKeyWordLeft = 0x4B00;
constexpr uint16_t kKeyWordRight = 0x4D00;
constexpr uint16_t kKeyWordHome = 0x4700;
constexpr uint16_t kKeyWordEnd = 0x4F00;
constexpr uint16_t kKeyWordPgUp = 0x4900;
constexpr uint16_t kKeyWordPgDn = 0x5100;
constexpr uint16_t kKeyWordIns = 0x5200;
constexpr uint16_t kKeyWordDel = 0x5300;
constexpr uint16_t kKeyWordCtrlHome = 0x7700;
constexpr uint16_t kKeyWordCtrlEnd = 0x7500;
constexpr uint16_t kKeyWordCtrlLeft = 0x7300;
constexpr uint16_t kKeyWordCtrlRight = 0x7400;
constexpr uint16_t kKeyWordCtrlPgUp = 0x8400;
constexpr uint16_t kKeyWordCtrlPgDn = 0x7600;
constexpr uint16_t kKeyWordF1 = 0x3B00;
constexpr uint16_t kKeyWordF2 = 0x3C00;

// The key word of a typed character: its key's scan code for letters (either case) and digits,
// none for the rest, which nothing in the dialogs looks at.
inline uint16_t CharKey(char c) {
  static constexpr uint8_t kLetterScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                               0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                               0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  uint8_t scan = 0;
  if (c >= 'a' && c <= 'z') scan = kLetterScans[c - 'a'];
  if (c >= 'A' && c <= 'Z') scan = kLetterScans[c - 'A'];
  if (c >= '1' && c <= '9') scan = uint8_t(0x02 + (c - '1'));
  if (c == '0') scan = 0x0B;
  if (c == ' ') return kKeyWordSpace;
  return uint16_t((scan << 8) | uint8_t(c));
}

// The refusal beep's two tones as the timer is programmed for them.
constexpr uint32_t kToneDividend = 1331000;
constexpr uint32_t kBeepHighDivisor = kToneDividend / 2092;
constexpr uint32_t kBeepLowDivisor = kToneDividend / 1760;

// UTF-8 for a code page byte: the box, block and arrow characters the dialogs draw, ASCII as it
// stands, '?' for anything else.
inline std::string Glyph(uint8_t ch) {
  static const std::map<uint8_t, std::string> kGlyphs = {
      {16, "►"},  {24, "↑"},  {25, "↓"},  {30, "▲"},  {31, "▼"},  {177, "▒"},
      {179, "│"}, {183, "╖"}, {186, "║"}, {187, "╗"}, {188, "╝"}, {191, "┐"},
      {192, "└"}, {196, "─"}, {200, "╚"}, {201, "╔"}, {205, "═"}, {212, "╘"},
      {217, "┘"}, {218, "┌"}, {219, "█"}, {251, "√"}, {0, " "}};
  if (ch >= 32 && ch < 127) return std::string(1, char(ch));
  auto it = kGlyphs.find(ch);
  return it == kGlyphs.end() ? "?" : it->second;
}

// Rows first..last of a test machine's screen (anything with Char(row, col)) as UTF-8, box
// characters drawn as such, blanks at the ends dropped, each row ended by "\n".
template <class Screen>
std::string GlyphRows(const Screen& screen, int first, int last) {
  std::string text;
  for (int row = first; row <= last; ++row) {
    std::string line;
    for (int col = 0; col < screentest::kColumns; ++col) line += Glyph(screen.Char(row, col));
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  return text;
}

// Columns first..last of one row, nothing dropped.
template <class Screen>
std::string GlyphColumns(const Screen& screen, int row, int first, int last) {
  std::string text;
  for (int col = first; col <= last; ++col) text += Glyph(screen.Char(row, col));
  return text;
}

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

  // The screen as GlyphRows and GlyphColumns read it.
  std::string Text(int first, int last) const { return GlyphRows(*this, first, last); }
  std::string Text(int row, int first, int last) const {
    return GlyphColumns(*this, row, first, last);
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
