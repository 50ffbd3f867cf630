// Direct output: the write position, strings, cells and fills cut at the end of the screen, and
// scrolled rectangles, asserted on the cells of video memory.
#include "screen/direct_output.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "screen/display.h"
#include "screen_fixture.h"

namespace {

using screentest::ScreenMachine;

constexpr uint32_t kColourScreen = 0xB8000;

std::pair<int, int> Position() {
  int16_t row = -1, col = -1;
  GetPos(&row, &col);
  return {row, col};
}

// The bytes just behind the 2000 cells, which no output may reach.
std::vector<uint8_t> BehindScreen(ScreenMachine& screen) {
  std::vector<uint8_t> bytes;
  for (uint32_t i = 0; i < 64; ++i)
    bytes.push_back(screen.machine().memory().Read8(kColourScreen + 4000 + i));
  return bytes;
}

TEST(PutStr, WritesAtMostARowAndAdvancesThroughTheLinearIndex) {
  ScreenMachine screen;
  const std::string hundred = std::string(80, 'a') + std::string(20, 'b');
  SetPos(3, 0);
  PutStrAttr(hundred.c_str(), 0x1E);
  EXPECT_EQ(screen.Row(3), std::string(80, 'a'));
  EXPECT_EQ(screen.Attr(3, 79), 0x1E);
  EXPECT_EQ(screen.Row(4), std::string(80, ' '));
  EXPECT_EQ(Position(), std::make_pair(4, 0));

  SetPos(10, 70);
  PutStr("0123456789ABCDE");
  EXPECT_EQ(screen.Row(10).substr(70), "0123456789");
  EXPECT_EQ(screen.Row(11).substr(0, 6), "ABCDE ");
  EXPECT_EQ(Position(), std::make_pair(10, 85));
  PutChar('!');
  EXPECT_EQ(screen.Char(11, 5), '!');
  EXPECT_EQ(screen.Attr(11, 5), 0x07);
}

TEST(PutStr, IsCutAtTheLastCellAndThenWritesNothing) {
  ScreenMachine screen;
  const std::vector<uint8_t> behind = BehindScreen(screen);
  SetPos(24, 75);
  PutStr("abcdefghij");
  EXPECT_EQ(screen.Row(24).substr(75), "abcde");
  EXPECT_EQ(Position(), std::make_pair(24, 80));
  const std::vector<uint16_t> before = screen.Cells();
  PutStr("more");
  PutChar('x');
  RepeatChar('y', 3, 0x70);
  EXPECT_EQ(Position(), std::make_pair(24, 80));
  EXPECT_EQ(screen.Cells(), before);
  EXPECT_EQ(BehindScreen(screen), behind);
}

TEST(PutStr, EmptyTextAndPositionsOffTheScreenChangeNothing) {
  ScreenMachine screen;
  screen.FillPattern();
  const std::vector<uint16_t> before = screen.Cells();
  const std::vector<uint8_t> behind = BehindScreen(screen);
  const std::pair<int, int> positions[] = {{5, 5}, {25, 0}, {30, 10}, {-1, 0}, {0, -3}};
  for (auto [row, col] : positions) {
    SCOPED_TRACE(testing::Message() << row << "," << col);
    SetPos(int16_t(row), int16_t(col));
    PutStr(row == 5 ? "" : "text");
    PutCharAttr('c', 0x4F);
    if (row != 5) RepeatChar('r', 10, 0x4F);
    ClearToEnd();
    if (row == 5) {
      EXPECT_EQ(Position(), std::make_pair(5, 6));  // PutCharAttr only
    }
  }
  // Only the one PutCharAttr and ClearToEnd at (5, 5) wrote anything.
  std::vector<uint16_t> expected = before;
  expected[5 * 80 + 5] = MakeCell('c', 0x4F);
  for (size_t i = 5 * 80 + 6; i < expected.size(); ++i) expected[i] = 0x0720;
  EXPECT_EQ(screen.Cells(), expected);
  EXPECT_EQ(BehindScreen(screen), behind);
}

TEST(Attributes, SetAttrReturnsThePreviousAndOnlyTheLowByteIsWritten) {
  ScreenMachine screen;
  EXPECT_EQ(SetAttr(0x1F), 0x07);
  PutStr("a");
  PutChar('b');
  PutStrAttr("c", 0x2E4A);
  EXPECT_EQ(SetAttr(0x07), 0x1F);
  PutChar('d');
  EXPECT_EQ(screen.Cell(0, 0), 0x1F61);
  EXPECT_EQ(screen.Cell(0, 1), 0x1F62);
  EXPECT_EQ(screen.Cell(0, 2), 0x4A63);
  EXPECT_EQ(screen.Cell(0, 3), 0x0764);
}

TEST(RepeatChar, FillsCountCellsCutAtTheEndButAdvancesByCount) {
  ScreenMachine screen;
  SetPos(2, 78);
  RepeatChar(0xC4, 4, 0x30);
  EXPECT_EQ(screen.Cell(2, 78), 0x30C4);
  EXPECT_EQ(screen.Cell(3, 1), 0x30C4);
  EXPECT_EQ(screen.Cell(3, 2), 0x0720);
  EXPECT_EQ(Position(), std::make_pair(2, 82));

  const std::vector<uint8_t> behind = BehindScreen(screen);
  SetPos(24, 78);
  RepeatChar('z', 5, 0x07);
  EXPECT_EQ(screen.Row(24).substr(78), "zz");
  EXPECT_EQ(BehindScreen(screen), behind);
  EXPECT_EQ(Position(), std::make_pair(24, 83));

  // A whole row or more at the bottom row: the row stays 24, so the position points back into it.
  SetPos(24, 0);
  RepeatChar('w', 100, 0x07);
  EXPECT_EQ(screen.Row(24), std::string(80, 'w'));
  EXPECT_EQ(Position(), std::make_pair(24, 20));
  PutChar('!');
  EXPECT_EQ(screen.Char(24, 20), '!');

  SetPos(0, 0);
  RepeatChar('q', 0, 0x07);
  EXPECT_EQ(screen.Char(0, 0), ' ');
  EXPECT_EQ(Position(), std::make_pair(0, 0));
}

TEST(Cells, ReadAndWriteAtThePositionWithoutMovingIt) {
  ScreenMachine screen;
  screen.FillPattern();
  SetPos(7, 76);
  std::array<uint16_t, 6> buffer{};
  EXPECT_EQ(ReadCells(6, buffer.data()), buffer.data());
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(buffer[i], ScreenMachine::PatternCell(7 + (76 + i) / 80, (76 + i) % 80)) << i;
  EXPECT_EQ(Position(), std::make_pair(7, 76));

  const std::array<uint16_t, 3> cells{0x1F41, 0x2F42, 0x3F43};
  SetPos(0, 79);
  WriteCells(3, cells.data());
  EXPECT_EQ(screen.Cell(0, 79), 0x1F41);
  EXPECT_EQ(screen.Cell(1, 1), 0x3F43);
  EXPECT_EQ(Position(), std::make_pair(0, 79));
  EXPECT_EQ(ReadCells(0, buffer.data()), nullptr);
}

TEST(Cells, TransfersOnlyTheCellsOnTheScreen) {
  ScreenMachine screen;
  screen.FillPattern();
  const std::vector<uint8_t> behind = BehindScreen(screen);
  std::array<uint16_t, 4> buffer;
  buffer.fill(0xAAAA);
  SetPos(24, 78);
  EXPECT_EQ(ReadCells(4, buffer.data()), buffer.data());
  EXPECT_EQ(buffer, (std::array<uint16_t, 4>{ScreenMachine::PatternCell(24, 78),
                                             ScreenMachine::PatternCell(24, 79), 0xAAAA, 0xAAAA}));
  const std::array<uint16_t, 4> cells{0x1111, 0x2222, 0x3333, 0x4444};
  WriteCells(4, cells.data());
  EXPECT_EQ(screen.Cell(24, 79), 0x2222);
  EXPECT_EQ(BehindScreen(screen), behind);

  buffer.fill(0xAAAA);
  SetPos(25, 0);
  EXPECT_EQ(ReadCells(4, buffer.data()), buffer.data());
  EXPECT_EQ(buffer[0], 0xAAAA);
}

TEST(Clearing, ClearScreenAndClearToEndBlankInTheCurrentAttribute) {
  ScreenMachine screen;
  screen.FillPattern();
  SetAttr(0x1F);
  SetPos(20, 10);
  ClearToEnd();
  EXPECT_EQ(screen.Cell(20, 9), ScreenMachine::PatternCell(20, 9));
  EXPECT_EQ(screen.Cell(20, 10), 0x1F20);
  EXPECT_EQ(screen.Cell(24, 79), 0x1F20);
  EXPECT_EQ(Position(), std::make_pair(20, 10));

  SetPos(12, 34);
  ClearScreen();
  EXPECT_EQ(Position(), std::make_pair(0, 0));
  EXPECT_EQ(screen.Cells(), std::vector<uint16_t>(2000, 0x1F20));
}

// What a scroll over a rectangle leaves, cell by cell, starting from the pattern screen: each
// rectangle row takes the row `shift` rows below (above, for a negative shift) when that row is
// inside the rectangle and is blanked otherwise; everything outside stays.
std::vector<uint16_t> ScrolledPattern(int top, int left, int bottom, int right, int shift,
                                      uint16_t blank) {
  std::vector<uint16_t> cells;
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col) {
      const int from = row + shift;
      if (row < top || row > bottom || col < left || col > right)
        cells.push_back(ScreenMachine::PatternCell(row, col));
      else if (shift != 0 && from >= top && from <= bottom)
        cells.push_back(ScreenMachine::PatternCell(from, col));
      else
        cells.push_back(blank);
    }
  return cells;
}

TEST(Scrolling, MovesAndBlanksOnlyTheRectangle) {
  struct Case {
    const char* what;
    bool up;
    uint16_t lines;
    int top, left, bottom, right;
  } cases[] = {
      {"up 0 lines clears", true, 0, 5, 10, 7, 20},
      {"up 1 line", true, 1, 5, 10, 7, 20},
      {"up 2 lines", true, 2, 3, 0, 9, 79},
      {"up more lines than the rectangle has", true, 9, 5, 10, 7, 20},
      {"down 1 line from row 0", false, 1, 0, 0, 2, 79},
      {"down 3 lines", false, 3, 10, 40, 20, 41},
      {"down 0 lines clears", false, 0, 24, 0, 24, 79},
      {"one cell", true, 1, 12, 12, 12, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenMachine screen;
    screen.FillPattern();
    const int16_t t = int16_t(c.top), l = int16_t(c.left), b = int16_t(c.bottom),
                  r = int16_t(c.right);
    if (c.up) {
      ScrollUp(c.lines, 0x4E, t, l, b, r);
    } else {
      ScrollDown(c.lines, 0x4E, t, l, b, r);
    }
    const int shift = c.up ? c.lines : -c.lines;
    EXPECT_EQ(screen.Cells(), ScrolledPattern(c.top, c.left, c.bottom, c.right, shift, 0x4E20));
  }
}

TEST(Scrolling, ClearRegionBlanksTheRectangleBetweenTwoCorners) {
  ScreenMachine screen;
  screen.FillPattern();
  ClearRegion(0x17, ScreenPoint{10, 5}, ScreenPoint{20, 7});
  EXPECT_EQ(screen.Cells(), ScrolledPattern(5, 10, 7, 20, 0, 0x1720));
}

TEST(Scrolling, RectanglesReachingOffTheScreenNeverTouchMemoryOutsideIt) {
  ScreenMachine screen;
  screen.FillPattern();
  const std::vector<uint8_t> behind = BehindScreen(screen);
  const uint16_t beforeScreen = screen.machine().memory().Read16(kColourScreen - 2);
  ScrollDown(2, 0x4E, 20, 0, 30, 79);
  ScrollUp(0, 0x4E, 26, 0, 40, 79);
  ScrollUp(1, 0x4E, -3, 0, 1, 79);
  ScrollUp(0, 0x4E, 10, 70, 10, 90);  // runs on into row 11 through the linear index
  ScrollUp(0, 0x4E, 5, 50, 6, 40);    // right of left: no rectangle
  EXPECT_EQ(BehindScreen(screen), behind);
  EXPECT_EQ(screen.machine().memory().Read16(kColourScreen - 2), beforeScreen);
  EXPECT_EQ(screen.Cell(22, 0), ScreenMachine::PatternCell(20, 0));
  EXPECT_EQ(screen.Cell(24, 5), ScreenMachine::PatternCell(22, 5));
  EXPECT_EQ(screen.Cell(21, 0), 0x4E20);
  EXPECT_EQ(screen.Cell(0, 0), ScreenMachine::PatternCell(1, 0));
  EXPECT_EQ(screen.Cell(1, 0), 0x4E20);
  EXPECT_EQ(screen.Cell(10, 69), ScreenMachine::PatternCell(10, 69));
  EXPECT_EQ(screen.Cell(10, 75), 0x4E20);
  EXPECT_EQ(screen.Cell(11, 10), 0x4E20);
  EXPECT_EQ(screen.Cell(11, 11), ScreenMachine::PatternCell(11, 11));
  EXPECT_EQ(screen.Cell(5, 45), ScreenMachine::PatternCell(5, 45));
}

TEST(WriteState, IsFreshOnEveryMachine) {
  {
    ScreenMachine first;
    SetPos(9, 9);
    SetAttr(0x70);
  }
  ScreenMachine screen;
  EXPECT_EQ(Position(), std::make_pair(0, 0));
  EXPECT_EQ(SetAttr(0x07), 0x07);
}

}  // namespace
