#include "screen/markup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "screen/colours.h"
#include "screen/direct_output.h"
#include "screen_fixture.h"

namespace {

using screentest::ScreenMachine;

constexpr uint16_t kBackground = 0x0700 | '.';

class MarkupTest : public ::testing::Test {
 protected:
  MarkupTest() { Clear(); }

  void Clear() {
    for (int row = 0; row < screentest::kRows; ++row)
      for (int col = 0; col < screentest::kColumns; ++col) screen.SetCell(row, col, kBackground);
  }

  // Columns from..to of a row.
  std::string Text(int row, int from, int to) const {
    return screen.Row(row).substr(size_t(from), size_t(to - from + 1));
  }
  // The attributes of columns from..to of a row, as two hex digits each.
  std::string Attrs(int row, int from, int to) const {
    std::string text;
    for (int col = from; col <= to; ++col) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", screen.Attr(row, col));
      text += hex;
    }
    return text;
  }

  ScreenMachine screen;
};

TEST_F(MarkupTest, ColourCodesSwitchToAnEntryOfTheCurrentSetAndBack) {
  SetColourSet(1);
  EXPECT_EQ(PutMarkup(2, 10, "~a?3 Please Wait ~a??after", 0), kPutWhole);
  EXPECT_EQ(Text(2, 10, 27), " Please Wait after");
  EXPECT_EQ(Attrs(2, 10, 10), "19");
  EXPECT_EQ(Attrs(2, 22, 23), "191F");
  EXPECT_EQ(screen.Char(2, 28), '.');
}

// With colour set 12 current.
TEST_F(MarkupTest, ColourCodesAndTheStartingColour) {
  SetColourSet(kDialogColourSet);
  struct Case {
    const char* text;
    uint8_t colour;
    const char* attrs;  // of the first three columns
  };
  const Case cases[] = {
      {"abc", 0xC3, "7B7B7B"},          // a colour index of the caller
      {"a~a1Fb~aE3c", 0x00, "70070B"},  // 0: the current set; explicit indexes
      {"a~A1fb~ae3c", 0x00, "70070B"},  // either case for the letter and the digits
      {"a~a?2b~a??c", 0xC1, "7E737E"},  // back to the entry in force before the code
      {"a~a32b~a??c", 0xC1, "7E087E"},
      {"a~a?2b~a??c", 0x93, "76737B"},      // '?' is the current set, not the caller's
      {"~a?3a~a?2b~a??c", 0xC0, "7B737B"},  // each ~a remembers the entry it replaced
  };
  for (const Case& c : cases) {
    PutMarkup(4, 0, c.text, c.colour);
    EXPECT_EQ(Attrs(4, 0, 2), c.attrs) << c.text;
    EXPECT_EQ(Text(4, 0, 2), "abc") << c.text;
  }
}

TEST_F(MarkupTest, PenMovingCodes) {
  struct Case {
    const char* text;
    int16_t row;
    int16_t col;
    int expectRow;
    int expectCol;
    const char* shown;  // at (expectRow, expectCol)
  };
  const Case cases[] = {
      {"~c05X", 3, 30, 3, 5, "X"},
      {"ab~c+05X", 3, 10, 3, 17, "X"},
      {"ab~c-05X", 3, 10, 3, 7, "X"},
      {"~r07X", 3, 10, 7, 10, "X"},
      {"ab~r+02X", 3, 10, 5, 12, "X"},
      {"ab~r-02X", 3, 10, 1, 12, "X"},
      // ~s counts from where the text just written began.
      {"ab~s05X", 3, 10, 3, 15, "X"},
      {"ab~a07~s02X", 3, 10, 3, 14, "X"},
      {"~n20\xC4", 3, 0, 3, 0,
       "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
       "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4."},
      {"ab~n03-cd", 3, 10, 3, 10, "ab---cd."},
  };
  for (const Case& c : cases) {
    Clear();
    EXPECT_EQ(PutMarkup(c.row, c.col, c.text, 0), kPutWhole) << c.text;
    const std::string shown = c.shown;
    EXPECT_EQ(Text(c.expectRow, c.expectCol, c.expectCol + int(shown.size()) - 1), shown) << c.text;
  }
}

TEST_F(MarkupTest, NextLineStartsUnderTheTextJustWritten) {
  EXPECT_EQ(PutMarkup(5, 10, "One~lTwo", 0), kPutWhole);
  EXPECT_EQ(Text(5, 10, 13), "One.");
  EXPECT_EQ(Text(6, 10, 13), "Two.");
  // After a colour change the line starts where the text in the new colour began.
  PutMarkup(8, 10, "ab~a07cd~lef", 0);
  EXPECT_EQ(Text(8, 10, 13), "abcd");
  EXPECT_EQ(Text(9, 10, 13), "..ef");
}

TEST_F(MarkupTest, EscapedCharactersShowAsThemselves) {
  EXPECT_EQ(PutMarkup(1, 0, "a~~b~xc~", 0), kPutWhole);
  EXPECT_EQ(Text(1, 0, 5), "a~bxc.");
}

TEST_F(MarkupTest, WritePositionEndsAfterTheLastPiece) {
  PutMarkup(3, 10, "ab~a07cde", 0);
  int16_t row = 0;
  int16_t col = 0;
  GetPos(&row, &col);
  EXPECT_EQ(row, 3);
  EXPECT_EQ(col, 15);
}

TEST_F(MarkupTest, ClippingIsReportedForAnyPiece) {
  SetClip({10, 5}, {20, 8});
  EXPECT_EQ(PutMarkup(6, 12, "inside", 0), kPutWhole);
  EXPECT_EQ(PutMarkup(6, 12, "abc~a07defghijklmn", 0), kPutClipped);
  EXPECT_EQ(Text(6, 10, 21), "..abcdefghi.");
  // Nothing pending, but the pen is outside: the final flush reports it.
  EXPECT_EQ(PutMarkup(6, 12, "ab~c30", 0), kPutClipped);
  EXPECT_EQ(PutMarkup(2, 12, "", 0), kPutClipped);
  EXPECT_EQ(PutMarkup(6, 12, "", 0), kPutWhole);
}

// A code after a line that ends at column 79 leaves the pen at column 80, right of the screen,
// and the final flush there reports clipping with nothing to write; the line itself is whole.
TEST_F(MarkupTest, ACodeAfterTheLastColumnReportsClipping) {
  SetColourSet(1);
  struct Case {
    int16_t col;
    const char* text;
    int16_t result;
    const char* lastColumns;  // 72-79
  };
  const Case cases[] = {
      {0, "~n48-12345678~a1F", kPutClipped, "12345678"},  // 80 characters and a colour code
      {0, "~n48-12345678", kPutWhole, "12345678"},
      {0, "~n48-1234567~a1F", kPutWhole, "1234567."},   // the pen stops at column 79
      {0, "~n48-12345678~s00", kPutWhole, "12345678"},  // a skip counts from where text began
      {0, "~n48-12345678~a1F~s00", kPutClipped, "12345678"},
      {0, "~n48-12345678~n00x", kPutClipped, "12345678"},
      {0, "~n50-", kPutClipped, "--------"},  // the repeat is a code too
      {72, "12345678~a1Fx", kPutClipped, "12345678"},
      {72, "12345678~a1F~", kPutClipped, "12345678"},
      {72, "12345678~a1", kPutWhole, "12345678"},  // a code cut short is no code
  };
  for (const Case& c : cases) {
    Clear();
    EXPECT_EQ(PutMarkup(12, c.col, c.text, 0), c.result) << c.text;
    EXPECT_EQ(Text(12, 72, 79), c.lastColumns) << c.text;
    EXPECT_EQ(screen.Char(13, 0), '.') << c.text;
  }
  int16_t row = 0, col = 0;
  GetPos(&row, &col);
  EXPECT_EQ(row, 12);
  EXPECT_EQ(col, 80);
}

TEST_F(MarkupTest, TextEndingInsideACodeEndsThere) {
  const char* texts[] = {"ab~", "ab~a", "ab~a1", "ab~c+", "ab~n0", "ab~n03", "ab~s1"};
  for (const char* text : texts) {
    EXPECT_EQ(PutMarkup(2, 0, text, 0), kPutWhole) << text;
    EXPECT_EQ(Text(2, 0, 2), "ab.") << text;
  }
}

TEST_F(MarkupTest, ARunLongerThanOnePieceIsWrittenInPieces) {
  // The first piece ends at column 4; the rest follows it.
  const std::string run = std::string(255, 'x') + "abc";
  EXPECT_EQ(PutMarkup(0, -250, run.c_str(), 0), kPutClipped);
  EXPECT_EQ(Text(0, 0, 8), "xxxxxabc.");
  const std::string longRun(400, 'y');
  EXPECT_EQ(PutMarkup(2, 0, longRun.c_str(), 0), kPutClipped);
  EXPECT_EQ(screen.Row(2), std::string(80, 'y'));
  EXPECT_EQ(screen.Char(3, 0), '.');
}

TEST(MarkupWidthTest, MeasuresTheColumnsOfOneLine) {
  struct Case {
    const char* text;
    int16_t width;
  };
  const Case cases[] = {
      {"", 0},
      {"plain", 5},
      {"ab~n20\xC4"
       "cd",
       36},
      {"~a?3 Please Wait ~a??", 13},
      {"ab~s05cd", 9},
      {"~~x~y", 3},
      {"~c05", 3},     // not a code here: the letter and two digits
      {"~n?0-", 128},  // '?' is worth 8
      {"ab~", 2},
      {"ab~n2", 2},
      {"ab~n20", 2},
      {"~A12~N03=~S01", 4},
  };
  for (const Case& c : cases) EXPECT_EQ(MarkupWidth(c.text), c.width) << c.text;
}

}  // namespace
