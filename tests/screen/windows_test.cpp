#include "screen/windows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "crt/interrupts.h"
#include "pc/interface/dos_functions.h"
#include "screen/colours.h"
#include "screen/direct_output.h"
#include "screen_fixture.h"
#include "support/screen_text.h"

namespace {

using screentest::ScreenMachine;

constexpr uint16_t kBackground = 0x4700 | '.';
constexpr uint16_t kScribble = 0x3100 | '#';
constexpr uint16_t kTopLeftAlign = MakeAlign(kAlignTop, kAlignLeft);
// Colour 0xC0: set 12, normal entry (70h); colour 0xE0: set 14, normal entry (0Fh).
constexpr uint8_t kDialogColour = 0xC0;
constexpr uint8_t kMessageColour = 0xE0;

void Fill(ScreenMachine& screen, uint16_t cell) {
  for (int row = 0; row < screentest::kRows; ++row)
    for (int col = 0; col < screentest::kColumns; ++col) screen.SetCell(row, col, cell);
}

// Columns from..to of rows first..last, one line each.
std::string Block(const ScreenMachine& screen, int first, int last, int from, int to) {
  std::string text;
  for (int row = first; row <= last; ++row)
    text += testsupport::ScreenColumns(screen, row, from, to) + "\n";
  return text;
}

// The same area with each attribute shown as the letter `legend` gives it ('?' for others).
std::string AttrBlock(const ScreenMachine& screen, int first, int last, int from, int to,
                      const std::vector<std::pair<uint8_t, char>>& legend) {
  std::string text;
  for (int row = first; row <= last; ++row) {
    for (int col = from; col <= to; ++col) {
      char shown = '?';
      for (const auto& [attr, letter] : legend)
        if (screen.Attr(row, col) == attr) shown = letter;
      text += shown;
    }
    text += "\n";
  }
  return text;
}

struct Rect {
  int16_t left, top, right, bottom;
  bool operator==(const Rect&) const = default;
};

int16_t Open(ScreenPoint origin, ScreenPoint size, uint16_t align, uint16_t flags, uint8_t colour,
             int16_t* handle, Rect* rect = nullptr) {
  ScreenPoint topLeft{-99, -99};
  ScreenPoint bottomRight{-99, -99};
  const int16_t status =
      OpenWindow(handle, origin, size, align, flags, &topLeft, &bottomRight, colour);
  if (rect) *rect = {topLeft.col, topLeft.row, bottomRight.col, bottomRight.row};
  return status;
}

TEST(OpenWindowTest, PlacesTheWindowByItsAlignment) {
  struct Case {
    ScreenPoint origin;
    ScreenPoint size;
    uint16_t align;
    Rect expected;
  };
  const Case cases[] = {
      {{40, 12}, {20, 5}, 0, {30, 10, 49, 14}},
      {{10, 3}, {20, 5}, 0x0301, {10, 3, 29, 7}},
      {{10, 3}, {20, 5}, MakeAlign(kAlignTopEdge, kAlignLeftEdge), {10, 3, 29, 7}},
      {{79, 24}, {10, 4}, MakeAlign(kAlignBottom, kAlignRight), {70, 21, 79, 24}},
      {{79, 24}, {10, 4}, MakeAlign(kAlignBottomEdge, kAlignRightEdge), {70, 21, 79, 24}},
      {{40, 12}, {5, 3}, MakeAlign(9, 0xFF), {38, 11, 42, 13}},
      {{75, 22}, {10, 5}, kTopLeftAlign, {75, 22, 84, 26}},  // never clamped to the screen
  };
  for (const Case& c : cases) {
    ScreenMachine screen;
    int16_t handle = -5;
    Rect rect{};
    EXPECT_EQ(Open(c.origin, c.size, c.align, kFrameSingle, kDialogColour, &handle, &rect),
              kWindowOk);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(rect, c.expected) << c.origin.col << "," << c.origin.row << " " << c.align;
    EXPECT_EQ(screen.Char(c.expected.top, c.expected.left), 0xDA);
    EXPECT_EQ(CloseWindow(handle, 1), kWindowOk);
  }
}

TEST(OpenWindowTest, SixteenSlotsTakenLowestFirst) {
  ScreenMachine screen;
  for (int16_t i = 0; i < kMaxWindows; ++i) {
    int16_t handle = -5;
    ASSERT_EQ(
        Open({int16_t(i * 4), 1}, {4, 3}, kTopLeftAlign, kFrameDouble, kDialogColour, &handle),
        kWindowOk);
    EXPECT_EQ(handle, i);
  }
  const std::vector<uint16_t> before = screen.Cells();
  int16_t handle = 7;
  EXPECT_EQ(
      Open({5, 10}, {10, 5}, kTopLeftAlign, kFrameDouble | kWindowShadow, kDialogColour, &handle),
      kWindowTableFull);
  EXPECT_EQ(handle, kNoWindow);
  EXPECT_EQ(screen.Cells(), before);

  EXPECT_EQ(CloseWindow(5, 1), kWindowOk);
  EXPECT_EQ(CloseWindow(9, 1), kWindowOk);
  EXPECT_EQ(IsBadWindow(5), 1);
  EXPECT_EQ(Open({5, 10}, {10, 5}, 0, 0, kDialogColour, &handle), kWindowOk);
  EXPECT_EQ(handle, 5);
  EXPECT_EQ(Open({5, 10}, {10, 5}, 0, 0, kDialogColour, &handle), kWindowOk);
  EXPECT_EQ(handle, 9);
}

TEST(IsBadWindowTest, OnlyOpenSlotsAreGood) {
  ScreenMachine screen;
  int16_t handle = 0;
  Open({5, 5}, {6, 3}, 0, 0, kDialogColour, &handle);
  EXPECT_EQ(IsBadWindow(handle), 0);
  for (int16_t bad : {int16_t(-1), int16_t(1), int16_t(15), int16_t(16), int16_t(300)})
    EXPECT_EQ(IsBadWindow(bad), 1) << bad;
  const std::vector<uint16_t> before = screen.Cells();
  EXPECT_EQ(CloseWindow(16, 1), kWindowBadHandle);
  EXPECT_EQ(CloseWindow(1, 1), kWindowBadHandle);
  EXPECT_EQ(screen.Cells(), before);
}

TEST(CloseWindowTest, RestoresExactlyTheWindowAndItsShadow) {
  ScreenMachine screen;
  screen.FillPattern();
  int16_t handle = -1;
  ASSERT_EQ(
      Open({2, 1}, {10, 4}, kTopLeftAlign, kFrameDouble | kWindowShadow, kDialogColour, &handle),
      kWindowOk);
  Fill(screen, kScribble);
  EXPECT_EQ(CloseWindow(handle, 1), kWindowOk);
  // The saved area runs from the window's top left (2, 1) to the shadow's bottom right (13, 5).
  for (int row = 0; row < screentest::kRows; ++row) {
    for (int col = 0; col < screentest::kColumns; ++col) {
      const bool saved = row >= 1 && row <= 5 && col >= 2 && col <= 13;
      EXPECT_EQ(screen.Cell(row, col), saved ? ScreenMachine::PatternCell(row, col) : kScribble)
          << row << "," << col;
    }
  }
  EXPECT_EQ(IsBadWindow(handle), 1);
}

TEST(CloseWindowTest, OutOfOrderClosingBringsBackWhatEachWindowCovered) {
  ScreenMachine screen;
  screen.FillPattern();
  const std::vector<uint16_t> original = screen.Cells();
  int16_t first = -1;
  int16_t second = -1;
  Open({10, 5}, {20, 8}, kTopLeftAlign, kFrameDouble | kWindowShadow, kDialogColour, &first);
  const std::vector<uint16_t> firstOnly = screen.Cells();
  Open({20, 8}, {20, 8}, kTopLeftAlign, kFrameSingle, kMessageColour, &second);
  constexpr int kOverlap = 9 * 80 + 21;
  constexpr int kFirstAlone = 6 * 80 + 11;
  CloseWindow(first, 1);
  EXPECT_EQ(screen.Cells()[kOverlap], original[kOverlap]);
  EXPECT_EQ(screen.Cells()[kFirstAlone], original[kFirstAlone]);
  CloseWindow(second, 1);
  EXPECT_EQ(screen.Cells()[kOverlap], firstOnly[kOverlap]);
  EXPECT_EQ(screen.Cells()[kFirstAlone], original[kFirstAlone]);
}

TEST(CloseWindowTest, WithoutRestoreTheWindowStaysOnTheScreen) {
  ScreenMachine screen;
  screen.FillPattern();
  int16_t handle = -1;
  Open({30, 10}, {12, 5}, kTopLeftAlign, kFrameSingle | kWindowShadow, kDialogColour, &handle);
  const std::vector<uint16_t> shown = screen.Cells();
  EXPECT_EQ(CloseWindow(handle, 0), kWindowOk);
  EXPECT_EQ(screen.Cells(), shown);
  EXPECT_EQ(IsBadWindow(handle), 1);
}

TEST(CloseWindowTest, UnsavedWindowIsClearedInTheCurrentAttribute) {
  ScreenMachine screen;
  screen.FillPattern();
  int16_t handle = -1;
  // 0023h: frame style 3 (invalid, so blanks and status 6) and no save buffer.
  EXPECT_EQ(Open({30, 10}, {12, 5}, kTopLeftAlign, 0x0023, kDialogColour, &handle),
            kWindowBadFrame);
  ASSERT_EQ(handle, 0);
  SetAttr(0x1E);
  EXPECT_EQ(CloseWindow(handle, 1), kWindowOk);
  EXPECT_EQ(SetAttr(0x07), 0x1E);
  for (int row = 9; row <= 15; ++row) {
    for (int col = 29; col <= 42; ++col) {
      const bool inside = row >= 10 && row <= 14 && col >= 30 && col <= 41;
      EXPECT_EQ(screen.Cell(row, col), inside ? 0x1E20 : ScreenMachine::PatternCell(row, col))
          << row << "," << col;
    }
  }
}

TEST(DrawWindowBoxTest, FrameStyles) {
  struct Case {
    uint16_t style;
    int16_t status;
    const char* block;
  };
  const Case cases[] = {
      {kFrameDouble, kWindowOk, "╔══╗\n║  ║\n╚══╝\n"},
      {kFrameSingle, kWindowOk, "┌──┐\n│  │\n└──┘\n"},
      {kFrameBlank, kWindowOk, "    \n    \n    \n"},
      {5, kWindowBadFrame, "    \n    \n    \n"},
      {15, kWindowBadFrame, "    \n    \n    \n"},
  };
  for (const Case& c : cases) {
    ScreenMachine screen;
    Fill(screen, kBackground);
    int16_t handle = -1;
    EXPECT_EQ(Open({3, 2}, {4, 3}, kTopLeftAlign, c.style, kMessageColour, &handle), c.status)
        << c.style;
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(Block(screen, 2, 4, 3, 6), c.block) << c.style;
    for (int row = 2; row <= 4; ++row)
      for (int col = 3; col <= 6; ++col) EXPECT_EQ(screen.Attr(row, col), 0x0F);
    EXPECT_EQ(screen.Cell(2, 7), kBackground);
  }
}

TEST(DrawFrameTest, LeavesTheInsideAndDrawsAOneRowFrameOnTwoRows) {
  ScreenMachine screen;
  Fill(screen, kBackground);
  EXPECT_EQ(DrawFrame({2, 1}, {6, 4}, kBoxSets[kFrameSingle], kDialogColour), 0);
  EXPECT_EQ(DrawFrame({10, 1}, {14, 1}, kBoxSets[kFrameDouble], kDialogColour), 0);
  EXPECT_EQ(Block(screen, 0, 5, 0, 15),
            "................\n"
            "..┌───┐...╔═══╗.\n"
            "..│...│...╚═══╝.\n"
            "..│...│.........\n"
            "..└───┘.........\n"
            "................\n");
  EXPECT_EQ(screen.Attr(1, 2), 0x70);
  EXPECT_EQ(screen.Attr(2, 3), 0x47);
}

TEST(ShadowTest, DarkensOnlyTheAttributesRightOfAndBelowTheWindow) {
  ScreenMachine screen;
  Fill(screen, 0x1F00 | '.');
  screen.SetCell(2, 12, 0x0800 | 'a');
  screen.SetCell(3, 13, 0x0000 | 'b');
  int16_t handle = -1;
  Open({2, 1}, {10, 4}, kTopLeftAlign, kFrameDouble | 0x2000, kDialogColour, &handle);
  EXPECT_EQ(AttrBlock(screen, 0, 6, 0, 15, {{0x1F, '.'}, {0x70, 'W'}, {0x08, 's'}, {0x00, '0'}}),
            "................\n"
            "..WWWWWWWWWW....\n"
            "..WWWWWWWWWW0s..\n"
            "..WWWWWWWWWWs0..\n"
            "..WWWWWWWWWWss..\n"
            "....ssssssssss..\n"
            "................\n");
  EXPECT_EQ(screen.Char(2, 12), 'a');
  EXPECT_EQ(screen.Char(3, 13), 'b');
  EXPECT_EQ(screen.Char(5, 4), '.');
}

TEST(ShadowTest, PastTheLastColumnItContinuesOnTheNextRow) {
  ScreenMachine screen;
  screen.FillPattern();
  const std::vector<uint16_t> original = screen.Cells();
  int16_t handle = -1;
  Open({79, 2}, {10, 3}, MakeAlign(kAlignTop, kAlignRight), kFrameSingle | kWindowShadow,
       kDialogColour, &handle);
  // Columns 80 and 81 of rows 3 and 4, and of row 5 under the window, are the first two cells of
  // the rows below them.
  for (int row = 4; row <= 6; ++row) {
    EXPECT_EQ(screen.Attr(row, 0), 0x08) << row;
    EXPECT_EQ(screen.Attr(row, 1), 0x08) << row;
    EXPECT_EQ(screen.Char(row, 0), original[row * 80] & 0xFF) << row;
    EXPECT_NE(screen.Attr(row, 2), 0x08) << row;
  }
  EXPECT_NE(screen.Attr(3, 0), 0x08);
  EXPECT_EQ(screen.Attr(5, 72), 0x08);
  CloseWindow(handle, 1);
  EXPECT_EQ(screen.Cells(), original);
}

TEST(RegionTest, SaveNeedsRoomForEveryRowAndRestorePutsThemBack) {
  ScreenMachine screen;
  screen.FillPattern();
  const ScreenPoint topLeft{70, 22};
  const ScreenPoint bottomRight{79, 24};
  const int32_t bytes = RegionBytes(3, 10);
  ASSERT_EQ(bytes, 60);
  std::vector<uint8_t> buffer(size_t(bytes), 0xAA);

  EXPECT_EQ(SaveRegion(buffer.data(), uint16_t(bytes - 1), topLeft, bottomRight), nullptr);
  EXPECT_EQ(buffer, std::vector<uint8_t>(size_t(bytes), 0xAA));

  EXPECT_EQ(SaveRegion(buffer.data(), uint16_t(bytes), topLeft, bottomRight), buffer.data());
  // Rows packed one after another: row 23, column 70 is the eleventh cell.
  const uint16_t cell23 = uint16_t(buffer[20] | (buffer[21] << 8));
  EXPECT_EQ(cell23, ScreenMachine::PatternCell(23, 70));
  int16_t row = 0;
  int16_t col = 0;
  GetPos(&row, &col);
  EXPECT_EQ(row, 24);
  EXPECT_EQ(col, 70);

  Fill(screen, kScribble);
  RestoreRegion(buffer.data(), uint16_t(bytes - 1), topLeft, bottomRight);
  EXPECT_EQ(screen.Cell(22, 70), kScribble);
  RestoreRegion(buffer.data(), uint16_t(bytes), topLeft, bottomRight);
  for (int r = 21; r <= 24; ++r)
    for (int c = 69; c <= 79; ++c)
      EXPECT_EQ(screen.Cell(r, c),
                r >= 22 && c >= 70 ? ScreenMachine::PatternCell(r, c) : kScribble);
}

// A machine with little memory, all of it taken but `spareParagraphs` (memory control block
// included) after the screen has been set up.
class LowMemoryTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kVideoBase = 0xB8000;

  LowMemoryTest() {
    pc::MachineConfig config;
    config.conventionalKB = 64;
    machine_ = std::make_unique<pc::Machine>(config);
    SetAttr(0x07);
  }

  void TakeAllMemoryBut(uint16_t spareParagraphs) {
    const uint16_t largest = Allocate(0xFFFF);
    ASSERT_GE(largest, spareParagraphs);
    if (largest > spareParagraphs) Allocate(uint16_t(largest - spareParagraphs));
    EXPECT_EQ(Allocate(0xFFFF), spareParagraphs == 0 ? 0 : spareParagraphs - 1);
  }

  // Asks DOS for a block; returns the largest block there is when that fails.
  static uint16_t Allocate(uint16_t paragraphs) {
    pc::Regs regs;
    regs.setAh(pc::kDosAllocate);
    regs.bx = paragraphs;
    crt::IntDos(regs);
    return regs.carry() ? regs.bx : 0;
  }

  uint16_t Cell(int row, int col) const {
    return machine_->memory().Read16(kVideoBase + uint32_t(row * 80 + col) * 2);
  }
  void FillScreen() {
    for (uint32_t i = 0; i < 2000; ++i) machine_->memory().Write16(kVideoBase + i * 2, kBackground);
  }
  bool ScreenUntouched() const {
    for (int i = 0; i < 2000; ++i)
      if (Cell(i / 80, i % 80) != kBackground) return false;
    return true;
  }

  std::unique_ptr<pc::Machine> machine_;
};

TEST_F(LowMemoryTest, NoRoomForTheRecord) {
  TakeAllMemoryBut(0);
  FillScreen();
  int16_t handle = 4;
  EXPECT_EQ(Open({40, 12}, {20, 5}, 0, kFrameDouble, kDialogColour, &handle), kWindowNoMemory);
  EXPECT_EQ(handle, kNoWindow);
  EXPECT_EQ(IsBadWindow(0), 1);
  EXPECT_TRUE(ScreenUntouched());
}

TEST_F(LowMemoryTest, RequiredSaveBufferMissingOpensNothing) {
  // Room for the record (two paragraphs and its control block), none for the save buffer.
  TakeAllMemoryBut(3);
  FillScreen();
  int16_t handle = 4;
  EXPECT_EQ(Open({40, 12}, {20, 5}, 0, kFrameDouble | kWindowSaveRequired, kDialogColour, &handle),
            kWindowNoMemory);
  EXPECT_EQ(handle, kNoWindow);
  EXPECT_EQ(IsBadWindow(0), 1);
  EXPECT_TRUE(ScreenUntouched());
  // The record went back: the same window opens again, now unsaved.
  EXPECT_EQ(Open({40, 12}, {20, 5}, 0, kFrameDouble, kDialogColour, &handle), kWindowOk);
  EXPECT_EQ(handle, 0);
  EXPECT_EQ(Cell(10, 30), 0x70C9);
  SetAttr(0x5A);
  EXPECT_EQ(CloseWindow(handle, 1), kWindowOk);
  EXPECT_EQ(Cell(10, 30), 0x5A20);
  EXPECT_EQ(Cell(14, 49), 0x5A20);
  EXPECT_EQ(Cell(14, 50), kBackground);
}

// The double-framed window from row 5 to 15 and column 20 to 60.
class WindowLinesTest : public ::testing::Test {
 protected:
  void OpenFrame(uint16_t flags = kFrameDouble, uint8_t colour = kDialogColour) {
    Fill(screen, kBackground);
    ASSERT_EQ(Open({20, 5}, {41, 11}, kTopLeftAlign, flags, colour, &handle), kWindowOk);
  }
  std::string Text(int row, int from, int to) const {
    return screen.Row(row).substr(size_t(from), size_t(to - from + 1));
  }

  ScreenMachine screen;
  int16_t handle = -1;
};

TEST_F(WindowLinesTest, CentredBlockAndLinesClippedToTheFrame) {
  OpenFrame();
  const std::string longLine(50, 'x');
  const char* lines[] = {"abc", "centre line", longLine.c_str(), nullptr};
  EXPECT_EQ(WriteWindowLines(lines, handle, 0), kWindowTextClipped);
  EXPECT_EQ(Text(8, 21, 59), std::string(39, ' '));
  EXPECT_EQ(Text(9, 38, 42), " abc ");
  EXPECT_EQ(Text(10, 34, 46), " centre line ");
  EXPECT_EQ(Block(screen, 11, 11, 19, 61), ".║" + std::string(39, 'x') + "║.\n");
  EXPECT_EQ(Text(12, 21, 59), std::string(39, ' '));

  const char* fitting[] = {"abc", nullptr};
  EXPECT_EQ(WriteWindowLines(fitting, handle, 0), kWindowOk);
}

TEST_F(WindowLinesTest, AlignmentCodesPlaceTheBlockAndEachLine) {
  struct Case {
    uint16_t align;
    int firstRow;
    int abCol;   // where "ab" starts
    int cdeCol;  // where "cde" starts
  };
  const Case cases[] = {
      {MakeAlign(kAlignTop, kAlignLeft), 6, 21, 21},
      {MakeAlign(kAlignBottom, kAlignRight), 13, 58, 57},
      {MakeAlign(kAlignTopEdge, kAlignLeftEdge), 5, 20, 20},
      {MakeAlign(kAlignBottomEdge, kAlignRightEdge), 14, 59, 58},
      {MakeAlign(kAlignCentre, kAlignCentre), 10, 40, 39},
  };
  for (const Case& c : cases) {
    OpenFrame();
    const char* lines[] = {"ab", "cde", nullptr};
    EXPECT_EQ(WriteWindowLines(lines, handle, c.align), kWindowOk) << c.align;
    EXPECT_EQ(Text(c.firstRow, c.abCol, c.abCol + 1), "ab") << c.align;
    EXPECT_EQ(Text(c.firstRow + 1, c.cdeCol, c.cdeCol + 2), "cde") << c.align;
    CloseWindow(handle, 1);
  }
}

TEST_F(WindowLinesTest, TextAreaIsTheWholeWindowWithoutAFrameOrOnTheFrameLine) {
  struct Case {
    uint16_t flags;
    uint16_t align;
    int row;
    int firstColumn;  // the columns a long line reaches
    int lastColumn;
  };
  const Case cases[] = {
      {kFrameDouble, MakeAlign(kAlignTop, kAlignLeft), 6, 21, 59},
      {kFrameBlank, MakeAlign(kAlignTop, kAlignLeft), 6, 21, 60},
      {kFrameSingle, MakeAlign(kAlignTopEdge, kAlignLeft), 5, 21, 60},
      {kFrameSingle, MakeAlign(kAlignTop, kAlignLeftEdge), 6, 20, 60},
  };
  const std::string longLine(70, 'y');
  for (const Case& c : cases) {
    OpenFrame(c.flags);
    const char* lines[] = {longLine.c_str(), nullptr};
    EXPECT_EQ(WriteWindowLines(lines, handle, c.align), kWindowTextClipped);
    const std::string row = screen.Row(c.row);
    EXPECT_EQ(int(row.find_first_of('y')), c.firstColumn) << c.flags << " " << c.align;
    EXPECT_EQ(int(row.find_last_of('y')), c.lastColumn) << c.flags << " " << c.align;
    CloseWindow(handle, 1);
  }
}

TEST_F(WindowLinesTest, WritesInTheWindowsColourSetAndPutsTheCallersStateBack) {
  // Set 12, entry 1 (7Eh).
  OpenFrame(kFrameDouble, 0xC1);
  SetColourSet(3);
  SetClip({1, 2}, {3, 4});
  const char* lines[] = {"~a?3hot~a??x", nullptr};
  EXPECT_EQ(WriteWindowLines(lines, handle, MakeAlign(kAlignTop, kAlignLeft)), kWindowOk);
  EXPECT_EQ(Text(6, 21, 24), "hotx");
  EXPECT_EQ(screen.Attr(6, 21), 0x7B);
  EXPECT_EQ(screen.Attr(6, 24), 0x7E);
  EXPECT_EQ(SetColourSet(16), 3);
  ScreenPoint topLeft;
  ScreenPoint bottomRight;
  GetClip(&topLeft, &bottomRight);
  EXPECT_EQ(topLeft.col, 1);
  EXPECT_EQ(topLeft.row, 2);
  EXPECT_EQ(bottomRight.col, 3);
  EXPECT_EQ(bottomRight.row, 4);
}

TEST_F(WindowLinesTest, BadHandleChangesNothing) {
  OpenFrame();
  const std::vector<uint16_t> before = screen.Cells();
  const char* lines[] = {"abc", nullptr};
  EXPECT_EQ(WriteWindowLines(lines, 3, 0), kWindowBadHandle);
  EXPECT_EQ(WriteWindowLines(lines, -1, 0), kWindowBadHandle);
  EXPECT_EQ(screen.Cells(), before);
}

TEST(WindowGoldenTest, FramedShadowedMessageWindow) {
  ScreenMachine screen;
  Fill(screen, kBackground);
  int16_t handle = -1;
  ASSERT_EQ(
      Open({10, 3}, {24, 7}, kTopLeftAlign, kFrameDouble | kWindowShadow, kMessageColour, &handle),
      kWindowOk);
  const char* lines[] = {"~a?3Disk Full~a??", "", "Insert another disk", nullptr};
  EXPECT_EQ(WriteWindowLines(lines, handle, 0), kWindowOk);
  EXPECT_EQ(Block(screen, 2, 11, 8, 37),
            "..............................\n"
            "..╔══════════════════════╗....\n"
            "..║                      ║....\n"
            "..║      Disk Full       ║....\n"
            "..║                      ║....\n"
            "..║ Insert another disk  ║....\n"
            "..║                      ║....\n"
            "..╚══════════════════════╝....\n"
            "..............................\n"
            "..............................\n");
  EXPECT_EQ(AttrBlock(screen, 2, 11, 8, 37, {{0x47, '.'}, {0x0F, 'W'}, {0x0B, 'H'}, {0x08, 's'}}),
            "..............................\n"
            "..WWWWWWWWWWWWWWWWWWWWWWWW....\n"
            "..WWWWWWWWWWWWWWWWWWWWWWWWss..\n"
            "..WWWWWWWHHHHHHHHHWWWWWWWWss..\n"
            "..WWWWWWWWWWWWWWWWWWWWWWWWss..\n"
            "..WWWWWWWWWWWWWWWWWWWWWWWWss..\n"
            "..WWWWWWWWWWWWWWWWWWWWWWWWss..\n"
            "..WWWWWWWWWWWWWWWWWWWWWWWWss..\n"
            "....ssssssssssssssssssssssss..\n"
            "..............................\n");
  EXPECT_EQ(CloseWindow(handle, 1), kWindowOk);
  std::string background;
  for (int row = 2; row <= 11; ++row) background += std::string(30, '.') + "\n";
  EXPECT_EQ(Block(screen, 2, 11, 8, 37), background);
}

}  // namespace
