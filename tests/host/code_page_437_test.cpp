#include "host/code_page_437.h"

#include <gtest/gtest.h>

#include <set>

#include "host/utf8.h"
#include "support/screen_text.h"

namespace host {
namespace {

TEST(CodePage437, EveryCodeRoundTripsThroughUnicode) {
  std::set<char32_t> seen;
  for (int code = 0; code < 256; ++code) {
    const char32_t c = Cp437ToUnicode(uint8_t(code));
    EXPECT_TRUE(seen.insert(c).second) << "code " << code << " shares its character";
    EXPECT_EQ(UnicodeToCp437(c), std::optional<uint8_t>(uint8_t(code))) << "code " << code;
    // Through UTF-8 as well, the way the screen dump and terminal input carry it.
    std::string utf8;
    AppendUtf8(utf8, c);
    EXPECT_EQ(Utf8ToCp437(utf8), std::string(1, char(code))) << "code " << code;
  }
}

TEST(CodePage437, GlyphsOfTheControlRangeAndTheUpperHalf) {
  struct Case {
    uint8_t code;
    char32_t unicode;
  } cases[] = {
      {0x01, U'☺'}, {0x02, U'☻'}, {0x03, U'♥'}, {0x07, U'•'},   {0x0D, U'♪'}, {0x10, U'►'},
      {0x18, U'↑'}, {0x1B, U'←'}, {0x1F, U'▼'}, {0x41, U'A'},   {0x7E, U'~'}, {0x7F, U'⌂'},
      {0x80, U'Ç'}, {0x9E, U'₧'}, {0xB0, U'░'}, {0xB2, U'▓'},   {0xB3, U'│'}, {0xBA, U'║'},
      {0xC4, U'─'}, {0xC9, U'╔'}, {0xCD, U'═'}, {0xD9, U'┘'},   {0xDB, U'█'}, {0xE1, U'ß'},
      {0xE6, U'µ'}, {0xFB, U'√'}, {0xFE, U'■'}, {0xFF, 0x00A0},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437ToUnicode(c.code), c.unicode) << int(c.code);
  // A cell holding code 0 shows as a blank; every other cell shows its character.
  EXPECT_EQ(Cp437Glyph(0x00), U' ');
  EXPECT_EQ(Cp437Glyph(0x01), U'☺');
}

// The tests read screens back through their own table; it must show what the terminal shows.
TEST(CodePage437, TheTestsScreenReaderShowsEveryCellAsTheTerminalDoes) {
  for (int code = 0; code < 256; ++code) {
    std::string shown;
    AppendUtf8(shown, Cp437Glyph(uint8_t(code)));
    EXPECT_EQ(testsupport::CellGlyph(uint8_t(code)), shown) << "code " << code;
  }
}

TEST(CodePage437, InputLookAlikesAndCharactersItLacks) {
  EXPECT_EQ(UnicodeToCp437(U'β'), 0xE1);
  EXPECT_EQ(UnicodeToCp437(U'μ'), 0xE6);
  EXPECT_EQ(UnicodeToCp437(U'€'), std::nullopt);
  EXPECT_EQ(UnicodeToCp437(U'ő'), std::nullopt);
  EXPECT_EQ(Utf8ToCp437("caf\xC3\xA9 \xE2\x95\x94"), "caf\x82 \xC9");
  EXPECT_EQ(Utf8ToCp437("5 \xE2\x82\xAC"), std::nullopt);  // the euro sign
  EXPECT_EQ(Utf8ToCp437("\xC3"), std::nullopt);            // cut short
  EXPECT_EQ(Cp437ToUtf8("a\tb\n\x82\xC9"), "a\tb\n\xC3\xA9\xE2\x95\x94");
}

TEST(Utf8Decoder, MalformedInputYieldsOneReplacementAndResynchronises) {
  struct Case {
    const char* bytes;
    std::u32string expected;
  } cases[] = {
      {"a\xC3\xA9z", U"aéz"},      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"\x80z", U"\uFFFDz"},        // stray continuation byte
      {"\xC3z", U"\uFFFDz"},        // cut short: the next byte still counts
      {"\xC0\xAF", U"\uFFFD"},      // overlong '/'
      {"\xED\xA0\x80", U"\uFFFD"},  // a surrogate
      {"\xFFz", U"\uFFFDz"},        // no UTF-8 byte at all
  };
  for (const Case& c : cases) {
    Utf8Decoder decoder;
    std::u32string out;
    for (const char* p = c.bytes; *p;) {
      Utf8Decoder::Step step = decoder.Feed(uint8_t(*p));
      if (!step.reprocess) ++p;
      if (step.codePoint) out += *step.codePoint;
    }
    EXPECT_EQ(out, c.expected) << c.bytes;
    EXPECT_FALSE(decoder.pending());
  }
}

}  // namespace
}  // namespace host
