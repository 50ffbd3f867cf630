#include "screen/colours.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "screen/direct_output.h"
#include "screen_fixture.h"

namespace {

using screentest::ScreenMachine;

constexpr uint16_t kBackground = 0x0700 | '.';
constexpr uint8_t kTextAttr = 0x1E;

void FillScreen(ScreenMachine& screen) {
  for (int row = 0; row < screentest::kRows; ++row)
    for (int col = 0; col < screentest::kColumns; ++col) screen.SetCell(row, col, kBackground);
}

TEST(ColourTableTest, HoldsEveryAttributeOfTheSixteenSets) {
  // The table as it is documented, one set a line, entries 0 to 15.
  const char* const sets[kColourSets] = {
      "17 1F 18 70 07 4F 07 07 4F 07 07 07 07 07 07 08",  // set 0
      "1F 70 17 19 1B 0F 11 11 07 70 07 07 07 07 07 07",  // set 1
      "F8 FB F9 98 FF FF FF FF 70 07 00 70 70 70 70 70",  // set 2
      "0F 0E 08 0B 00 00 00 00 0F 70 07 70 00 00 00 00",  // set 3
      "70 7E 73 7B 77 77 77 77 0F 70 07 70 00 00 00 00",  // set 4
      "70 7E 73 7B 77 77 77 77 0F 70 07 70 70 70 70 70",  // set 5
      "70 7E 73 7B 77 77 77 77 0F 70 07 70 00 00 00 00",  // set 6
      "70 7E 73 7B 77 77 77 77 0F 70 07 70 00 00 00 00",  // set 7
      "0F 0E 08 0B 00 00 00 00 0F 70 07 70 07 07 07 07",  // set 8
      "70 74 71 76 71 7F 77 77 07 0F 07 70 07 07 07 07",  // set 9
      "70 0F 73 7F 77 77 77 77 70 70 07 07 06 06 06 06",  // set A
      "07 70 03 0F 00 00 00 00 0F 70 07 70 06 06 06 06",  // set B
      "70 7E 73 7B 77 77 77 77 0F 70 07 70 70 70 70 70",  // set C
      "0F 0E 07 0E 0D 00 00 00 0F 70 07 70 0F 70 70 70",  // set D
      "0F 0E 08 0B 00 00 00 00 0F 70 07 70 07 07 07 07",  // set E
      "4E 4C 48 4C 44 44 44 44 70 0F 07 70 07 07 07 07",  // set F
  };
  for (int set = 0; set < kColourSets; ++set) {
    std::istringstream entries(sets[set]);
    for (int entry = 0; entry < kColoursPerSet; ++entry) {
      unsigned attr = 0;
      ASSERT_TRUE(entries >> std::hex >> attr) << set << " " << entry;
      EXPECT_EQ(unsigned(ColourTable[set * kColoursPerSet + entry]), attr)
          << "set " << set << ", entry " << entry;
    }
  }
  EXPECT_EQ(ColourIndex(kDialogColourSet, kColourHotKey), 0xC3);
}

TEST(ColourSetTest, OnlyValidSetsChangeTheCurrentOne) {
  ScreenMachine screen;
  EXPECT_EQ(SetColourSet(5), 0);
  EXPECT_EQ(SetColourSet(16), 5);
  EXPECT_EQ(SetColourSet(-1), 5);
  EXPECT_EQ(SetColourSet(15), 5);
  EXPECT_EQ(SetColourSet(0), 15);
}

TEST(ColourSetTest, EveryMachineStartsWithSetZeroAndTheWholeScreen) {
  {
    ScreenMachine first;
    SetColourSet(9);
    SetClip({3, 4}, {5, 6});
  }
  ScreenMachine second;
  EXPECT_EQ(SetColourSet(16), 0);
  ScreenPoint topLeft{-1, -1};
  ScreenPoint bottomRight{-1, -1};
  EXPECT_EQ(GetClip(&topLeft, &bottomRight), 0);
  EXPECT_EQ(topLeft.col, 0);
  EXPECT_EQ(topLeft.row, 0);
  EXPECT_EQ(bottomRight.col, 79);
  EXPECT_EQ(bottomRight.row, 24);
}

TEST(ClipTest, DistancesAreMeasuredFromTheNearerEdge) {
  ScreenMachine screen;
  EXPECT_EQ(SetClip({10, 5}, {20, 8}), 0);
  struct Case {
    int16_t value;
    int16_t rowDistance;
    int16_t colDistance;
  };
  const Case cases[] = {
      {-3, -8, -13}, {4, -1, -6}, {5, 0, -5},  {8, 0, -2},   {9, 1, -1},
      {10, 2, 0},    {20, 12, 0}, {21, 13, 1}, {79, 71, 59},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClipRowDistance(c.value), c.rowDistance) << c.value;
    EXPECT_EQ(ClipColDistance(c.value), c.colDistance) << c.value;
  }
}

// Each case writes a text at (row, col) into the clip rectangle (10, 5)-(20, 8) and checks the
// characters that reached row `row`, the result and the write position afterwards.
TEST(PutClippedTest, CutsTextAtTheClipRectangle) {
  const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
  struct Case {
    const char* name;
    int16_t row;
    int16_t col;
    std::string text;
    int16_t result;
    std::string shown;  // columns 0-29 of the row afterwards
  };
  const Case cases[] = {
      {"inside", 6, 12, "abc", kPutWhole, "............abc..............."},
      {"fills the width", 7, 10, "abcdefghijk", kPutWhole, "..........abcdefghijk........."},
      {"both ends cut", 6, 5, twenty, kPutClipped, "..........FGHIJKLMNOP........."},
      {"left end cut", 6, 8, "abcde", kPutClipped, "..........cde................."},
      {"right end cut", 8, 18, "abcde", kPutClipped, "..................abc........."},
      {"wholly left", 6, 2, "abcde", kPutClipped, ".............................."},
      {"starts right", 6, 21, "abc", kPutClipped, ".............................."},
      {"row above", 4, 12, "abc", kPutClipped, ".............................."},
      {"row below", 9, 12, "abc", kPutClipped, ".............................."},
  };
  for (const Case& c : cases) {
    ScreenMachine screen;
    FillScreen(screen);
    SetClip({10, 5}, {20, 8});
    SetPos(c.row, c.col);
    EXPECT_EQ(PutClipped(c.text.c_str(), kTextAttr), c.result) << c.name;
    EXPECT_EQ(screen.Row(c.row).substr(0, 30), c.shown) << c.name;
    int16_t row = -1;
    int16_t col = -1;
    GetPos(&row, &col);
    EXPECT_EQ(row, c.row) << c.name;
    EXPECT_EQ(col, c.col + int16_t(c.text.size())) << c.name;
    const size_t firstWritten = c.shown.find_first_not_of('.');
    if (firstWritten != std::string::npos) {
      EXPECT_EQ(screen.Attr(c.row, int(firstWritten)), kTextAttr) << c.name;
    }
  }
}

TEST(PutClippedTest, EmptyTextReportsOnlyAPositionOutsideTheRectangle) {
  ScreenMachine screen;
  SetClip({10, 5}, {20, 8});
  SetPos(6, 10);
  EXPECT_EQ(PutClipped("", kTextAttr), kPutWhole);
  SetPos(6, 21);
  EXPECT_EQ(PutClipped("", kTextAttr), kPutClipped);
  SetPos(2, 12);
  EXPECT_EQ(PutClipped("", kTextAttr), kPutClipped);
}

}  // namespace
