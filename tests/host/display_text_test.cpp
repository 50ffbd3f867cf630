#include "host/display_text.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(DisplayText, CharacterWidths) {
  struct Case {
    char32_t c;
    int width;
  } cases[] = {
      {U'a', 1},      {U'\u00E9', 1}, {U'\u2554', 1},      // é, a box corner
      {U'\u65E5', 2}, {U'\uFF21', 2}, {U'\U0001F600', 2},  // a CJK ideograph, fullwidth A, emoji
      {U'\u0301', 0},                                      // a combining acute accent
      {U'\x07', -1},  {U'\x7F', -1},  {U'\u009B', -1},
  };
  for (const Case& c : cases) EXPECT_EQ(CharacterWidth(c.c), c.width) << uint32_t(c.c);
}

// Cut text keeps to its columns, ends in the ellipsis, and never splits a wide character.
TEST(DisplayText, FitTextCutsByColumns) {
  struct Case {
    std::u32string text;
    int width;
    Charset charset;
    std::u32string fitted;
  } cases[] = {
      {U"diskette", 8, Charset::Unicode, U"diskette"},
      {U"diskette", 7, Charset::Unicode, U"disket\u2026"},
      {U"diskette", 1, Charset::Unicode, U"\u2026"},
      {U"diskette", 0, Charset::Unicode, U""},
      {U"\u65E5\u672C\u8A9E", 6, Charset::Unicode, U"\u65E5\u672C\u8A9E"},
      {U"\u65E5\u672C\u8A9E", 5, Charset::Unicode, U"\u65E5\u672C\u2026"},
      {U"\u65E5\u672C\u8A9E", 4, Charset::Unicode, U"\u65E5\u2026"},  // not half of the second
      {U"diskette", 5, Charset::Ascii, U"disk~"},
  };
  for (const Case& c : cases) {
    const std::u32string fitted = FitText(c.text, c.width, c.charset);
    EXPECT_EQ(fitted, c.fitted) << c.width;
    EXPECT_LE(TextWidth(fitted), std::max(0, c.width));
  }
}

TEST(DisplayText, HostTextDropsJoiningMarksAndFollowsTheCharset) {
  EXPECT_EQ(HostText("Cafe\xCC\x81", Charset::Unicode), U"Cafe");  // e + combining acute
  EXPECT_EQ(HostText("\xE6\x97\xA5 disk", Charset::Unicode), U"\u65E5 disk");
  EXPECT_EQ(HostText("Disk \xC3\xA9t\xC3\xA9 \xE6\x97\xA5 \xE2\x80\xA6", Charset::Ascii),
            U"Disk ete ? ~");
  EXPECT_EQ(HostText("evil\x1B[2J", Charset::Ascii), U"evil?[2J");
}

TEST(DisplayText, AsciiStandInsOfTheCodePage) {
  std::string box;
  for (uint8_t code : {0xC9, 0xCD, 0xBB, 0xBA, 0xDA, 0xC4, 0xBF, 0xB3, 0xB0, 0xB1, 0xB2, 0xDB,
                       0xFB, 0x18, 0x19, 0x1A, 0x1B, 0x10, 0x11, 0x82, 0x00, 0x41, 0xFF})
    box += Cp437Ascii(code);
  EXPECT_EQ(box, "+=+|+-+|.:##*^v><><e A ");
  EXPECT_EQ(AsciiStandIn(U'\u00D7'), 'x');
  EXPECT_EQ(AsciiStandIn(U'\u2591'), '.');
  EXPECT_EQ(AsciiStandIn(U'\u20AC'), '?');
}

}  // namespace
}  // namespace host
