#include "host/key_decoder.h"

#include <gtest/gtest.h>

namespace host {
namespace {

struct Sequence {
  const char* bytes;
  std::vector<TerminalKey> keys;
};

TerminalKey K(uint16_t word) {
  return TerminalKey::Bios(word);
}

// Decodes the bytes whole, then again one byte at a time (as a slow link delivers them): both
// must give the same keys.
void ExpectDecodes(const std::vector<Sequence>& table, const char* terminal) {
  for (const Sequence& s : table) {
    KeyDecoder whole;
    EXPECT_EQ(whole.Feed(s.bytes), s.keys) << terminal << " " << testing::PrintToString(s.bytes);
    EXPECT_FALSE(whole.pending()) << terminal << " " << testing::PrintToString(s.bytes);
    KeyDecoder split;
    std::vector<TerminalKey> keys;
    for (const char* p = s.bytes; *p; ++p)
      for (const TerminalKey& k : split.Feed(std::string_view(p, 1))) keys.push_back(k);
    EXPECT_EQ(keys, s.keys) << terminal << " split " << testing::PrintToString(s.bytes);
  }
}

TEST(KeyDecoder, Xterm) {
  ExpectDecodes(
      {
          {"\x1B[A", {K(0x4800)}},
          {"\x1B[B", {K(0x5000)}},
          {"\x1B[C", {K(0x4D00)}},
          {"\x1B[D", {K(0x4B00)}},
          {"\x1BOA", {K(0x4800)}},
          {"\x1BOD", {K(0x4B00)}},  // application cursor mode
          {"\x1B[H", {K(0x4700)}},
          {"\x1B[F", {K(0x4F00)}},
          {"\x1BOH", {K(0x4700)}},
          {"\x1BOF", {K(0x4F00)}},
          {"\x1BOP", {K(0x3B00)}},
          {"\x1BOS", {K(0x3E00)}},
          {"\x1B[15~", {K(0x3F00)}},
          {"\x1B[21~", {K(0x4400)}},
          {"\x1B[2~", {K(0x5200)}},
          {"\x1B[3~", {K(0x5300)}},
          {"\x1B[5~", {K(0x4900)}},
          {"\x1B[6~", {K(0x5100)}},
          {"\x1B[Z", {K(0x0F00)}},
          {"\x1B[1;5D", {K(0x7300)}},
          {"\x1B[1;5C", {K(0x7400)}},
          {"\x1B[1;5H", {K(0x7700)}},
          {"\x1B[1;5F", {K(0x7500)}},
          {"\x1B[5;5~", {K(0x8400)}},
          {"\x1B[6;5~", {K(0x7600)}},
          {"\x1B[1;2P", {K(0x5400)}},  // Shift-F1
          {"\x1B[15;5~", {K(0x6200)}},
          {"\x1B[21;3~", {K(0x7100)}},  // Ctrl-F5, Alt-F10
          {"\x1B[1;5A", {K(0x4800)}},
          {"\x1B[1;2D", {K(0x4B00)}},  // no BIOS word: plain
          {"\x1B[1;7D", {K(0x7300)}},
          {"\x1BOM", {K(0x1C0D)}},  // Ctrl-Alt-Left, pad Enter
          {"\x1B[24~", {TerminalKey::Host()}},
          {"\x1B[24;5~", {TerminalKey::Host()}},
      },
      "xterm");
}

TEST(KeyDecoder, TmuxScreenAndLinuxConsole) {
  ExpectDecodes(
      {
          {"\x1B[1~", {K(0x4700)}},
          {"\x1B[4~", {K(0x4F00)}},  // Home and End of tmux, screen
          {"\x1B[11~", {K(0x3B00)}},
          {"\x1B[12~", {K(0x3C00)}},
          {"\x1B[17~", {K(0x4000)}},
          {"\x1B[[A", {K(0x3B00)}},
          {"\x1B[[E", {K(0x3F00)}},  // Linux console F1, F5
          {"\x1B\t", {K(0x0F00)}},   // Shift-Tab of some terminals
      },
      "tmux/screen/linux");
}

TEST(KeyDecoder, RxvtAndPutty) {
  ExpectDecodes(
      {
          {"\x1B[7~", {K(0x4700)}},
          {"\x1B[8~", {K(0x4F00)}},  // rxvt Home, End
          {"\x1BOd", {K(0x7300)}},
          {"\x1BOc", {K(0x7400)}},  // rxvt Ctrl-Left, Ctrl-Right
          {"\x1B[7^", {K(0x7700)}},
          {"\x1B[8^", {K(0x7500)}},  // rxvt Ctrl-Home, Ctrl-End
          {"\x1B[5^", {K(0x8400)}},
          {"\x1B[6^", {K(0x7600)}},  // rxvt Ctrl-PgUp, Ctrl-PgDn
          {"\x1B[d", {K(0x4B00)}},
          {"\x1B[7$", {K(0x4700)}},   // rxvt Shift-Left, Shift-Home
          {"\x1B[11^", {K(0x5E00)}},  // rxvt Ctrl-F1
          {"\x1B[5D", {K(0x7300)}},   // old modifier form
      },
      "rxvt/putty");
}

// An Esc of its own before a key's sequence is Alt held (rxvt sends Alt-arrows so): the Alt form
// as the BIOS gives it, which for the arrows is the plain key. Never a lone Esc, which would take
// the installer one screen back, and never the rest as typed text.
TEST(KeyDecoder, EscBeforeASequenceIsAlt) {
  ExpectDecodes(
      {
          {"\x1B\x1B[A", {K(0x4800)}},
          {"\x1B\x1B[C", {K(0x4D00)}},
          {"\x1B\x1BOP", {K(0x6800)}},  // Alt-F1
          {"\x1B\x1B[15~", {K(0x6C00)}},
          {"\x1B\x1B[[A", {K(0x6800)}},
          {"\x1B\x1B[1;5D", {K(0x7300)}},
          {"\x1B\x1B[24~", {TerminalKey::Host()}},
          {"\x1B\x1B\x1B[D", {K(0x4B00)}},  // Alt-Esc, which has no word, then Left
          {"\x1B\x1Bx", {K(0x2D78)}},
          {"\x1B\x1B\r", {K(0x1C0D)}},
      },
      "alt");
}

TEST(KeyDecoder, PlainBytesAndTheirModifiers) {
  ExpectDecodes(
      {
          {"a", {K(0x1E61)}},
          {"Z", {K(0x2C5A)}},
          {"\r", {K(0x1C0D)}},
          {"\n", {K(0x1C0D)}},
          {"\r\n", {K(0x1C0D)}},
          {"\r\r", {K(0x1C0D), K(0x1C0D)}},
          {"\x7F", {K(0x0E08)}},
          {"\x08", {K(0x0E08)}},
          {"\t", {K(0x0F09)}},
          {"\x01", {K(0x1E01)}},
          {"\x1A", {K(0x2C1A)}},
          {"\x03", {K(0x2E03)}},
          {"\x1C", {K(0x2B1C)}},
          {"\x1F", {K(0x0C1F)}},
          {"\x1Bx", {K(0x2D00)}},
          {"\x1B"
           "1",
           {K(0x7800)}},                    // Alt-X, Alt-1
          {"\x1B,", {}},                    // Alt with no BIOS word: nothing, as on the PC
          {"\x04", {TerminalKey::Host()}},  // Ctrl-D, the picker's second key
          {"\x1B\x01", {K(0x011B), K(0x1E01)}},
          {"\xC3\xA9", {K(0x0082)}},
          {"\xE2\x95\x94", {K(0x00C9)}},
          {"\xE2\x82\xAC", {}},    // the euro sign: no such key
          {"\xC3z", {K(0x2C7A)}},  // a cut-short character is dropped
      },
      "bytes");
  KeyDecoder decoder;  // Ctrl-@ sends NUL, which no table string can hold
  EXPECT_EQ(decoder.Feed(std::string_view("\0", 1)), std::vector<TerminalKey>{K(0x0300)});
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
  ExpectDecodes(
      {
          {"\x1B[23~x", {K(0x2D78)}},  // F11
          {"\x1B[99~x", {K(0x2D78)}},
          {"\x1B[?1;2cx", {K(0x2D78)}},                      // a device attributes reply
          {"\x1B[200~ab\x1B[201~", {K(0x1E61), K(0x3062)}},  // bracketed paste markers
          {"\x1B[Ix", {K(0x2D78)}},                          // focus in
          {"\x1B[1\x01", {K(0x1E01)}},  // broken off by a control byte, which still counts
          {"\x1B[1\x1B[A", {K(0x4800)}},
          {"\x1B[[Zx", {K(0x2D78)}},
      },
      "unknown");
  KeyDecoder decoder;
  std::string flood = "\x1B[" + std::string(200, '1') + "~x";
  EXPECT_EQ(decoder.Feed(flood), std::vector<TerminalKey>{K(0x2D78)});
}

TEST(KeyDecoder, TimeoutCompletesWhatWasBegun) {
  struct Case {
    const char* bytes;
    std::vector<TerminalKey> onTimeout;
  } cases[] = {
      {"\x1B", {K(0x011B)}},   // Esc alone
      {"\x1B[", {}},           // Alt-[, which has no BIOS word
      {"\x1BO", {K(0x1800)}},  // Alt-O
      {"\x1B\x1B", {}},        // Alt-Esc, neither
      {"\x1B\x1B[", {}},       // Alt-[ again
      {"\x1B[1;5", {}},        // a sequence cut short is no key
      {"\xC3", {}},            // so is a character
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    EXPECT_TRUE(decoder.Feed(c.bytes).empty()) << testing::PrintToString(c.bytes);
    EXPECT_TRUE(decoder.pending());
    EXPECT_EQ(decoder.Timeout(), c.onTimeout) << testing::PrintToString(c.bytes);
    EXPECT_FALSE(decoder.pending());
    EXPECT_EQ(decoder.Feed("a"), std::vector<TerminalKey>{K(0x1E61)});
  }
  KeyDecoder idle;
  EXPECT_FALSE(idle.pending());
  EXPECT_TRUE(idle.Timeout().empty());
}

}  // namespace
}  // namespace host
