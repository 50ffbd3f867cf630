// How a pick list looks: rows with the pointer mark, greyed and ticked rows, the modes that change
// the current row's look, the scroll bar and its arrows, and the arrows-only form.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dialogs/dialog_fixture.h"
#include "dialogs/pick_list.h"
#include "screen/colours.h"
#include "support/screen_text.h"

namespace {

using dialogtest::DialogMachine;
using testsupport::CellGlyph;

constexpr uint8_t kColour = 14;
// Colour set 14 by role, and the screen as booted.
const std::map<uint8_t, char> kRoles = {
    {0x0F, 'n'}, {0x0E, 'c'}, {0x08, 'g'}, {0x0B, 'h'}, {0x07, '.'}};
const char* const kTen[] = {"Zero", "One",   "Two",   "Three", "Four", "Five",
                            "Six",  "Seven", "Eight", "Nine",  nullptr};
const char* const kThree[] = {"Red", "Green", "Blue", nullptr};

// A box from row 2 to row 7 (rows 3-6 inside) and column 10 to column 22: the pointer mark on
// column 11, the text on columns 12-21, the scroll bar on column 22.
int16_t NewList(const char* const* entries, int16_t current = 0, int16_t top = 0,
                uint16_t mode = 0) {
  int16_t list = kNoPickList;
  EXPECT_EQ(PickListCreate(&list, entries, kColour, 2, 10, 7, 22), kPickListOk);
  EXPECT_EQ(PickListSetState(list, current, top, mode), kPickListOk);
  return list;
}

TEST(PickListDraw, RowsShowTheMarkGreyedAndTickedRows) {
  DialogMachine m;
  const int16_t list = NewList(kTen, 5, 3);
  PickListSetRowFlags(list, 3, kRowTicked);
  PickListSetRowFlags(list, 4, kRowUnavailable);
  PickListSetRowFlags(list, 5, kRowTicked | kRowGreyed);
  EXPECT_EQ(PickListRedraw(list, 0), kPickListOk);
  EXPECT_EQ(m.Text(2, 7),
            "                      ▲\n"
            "            Three    √▒\n"
            "            Four      █\n"
            "           ►Five     √▒\n"
            "            Six       ▒\n"
            "                      ▼\n");
  EXPECT_EQ(m.AttrMap(3, 10, 23, kRoles), ".nnnnnnnnnnnn.");
  EXPECT_EQ(m.AttrMap(4, 10, 23, kRoles), ".gggggggggggc.");
  EXPECT_EQ(m.AttrMap(5, 10, 23, kRoles), ".gggggggggggn.");
}

TEST(PickListDraw, ModesChangeTheCurrentRow) {
  struct Case {
    const char* name;
    uint16_t mode;
    const char* row;  // columns 11-21 of the current row
    const char* attrs;
  };
  const Case cases[] = {
      {"focused", 0, "►One       ", "ccccccccccc"},
      {"unfocused", kListUnfocused, "►One       ", "nnnnnnnnnnn"},
      {"no pointer mark", kListNoPointer, " One       ", "ccccccccccc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogMachine m;
    PickListRedraw(NewList(kTen, 1, 0, c.mode), 0);
    EXPECT_EQ(m.Text(4, 11, 21), c.row);
    EXPECT_EQ(m.AttrMap(4, 11, 21, kRoles), c.attrs);
  }
}

TEST(PickListDraw, RowsPastTheEndAreBlankAndLongTextsStayInside) {
  const char* const entries[] = {"A rather long entry text", "B", nullptr};
  DialogMachine m;
  m.FillPattern();
  PickListRedraw(NewList(entries), 0);
  EXPECT_EQ(m.Text(3, 11, 22), "►A rather l█");
  EXPECT_EQ(m.Text(5, 11, 21), std::string(11, ' '));
  EXPECT_EQ(m.AttrMap(5, 11, 21, kRoles), std::string(11, 'n'));
  // Nothing left of the box or right of the scroll bar changed.
  EXPECT_EQ(m.Cell(3, 10), DialogMachine::PatternCell(3, 10));
  EXPECT_EQ(m.Cell(3, 23), DialogMachine::PatternCell(3, 23));
}

TEST(PickListDraw, EntriesCanCarryMarkup) {
  const char* const entries[] = {"~a?3Hot~a?? key", nullptr};
  DialogMachine m;
  PickListRedraw(NewList(entries, 0, 0, kListUnfocused), 0);
  EXPECT_EQ(m.Text(3, 11, 21), "►Hot key   ");
  EXPECT_EQ(m.AttrMap(3, 11, 21, kRoles), "nhhhnnnnnnn");
}

TEST(PickListScrollBar, ThumbAndArrowsFollowThePosition) {
  struct Case {
    const char* name;
    const char* const* entries;
    int16_t current, top;
    uint16_t mode;
    const char* bar;  // rows 2-7 of the scroll bar column
    int thumbRow;     // -1: no thumb in the current role
  };
  const Case cases[] = {
      {"first row", kTen, 0, 0, 0, "↑█▒▒▒▼", 3},
      {"a third of the way", kTen, 3, 0, 0, "↑▒█▒▒▼", 4},
      {"more above and below", kTen, 5, 3, 0, "▲▒█▒▒▼", 4},
      {"last row", kTen, 9, 6, 0, "▲▒▒▒█↓", 6},
      {"everything fits", kThree, 2, 0, 0, "↑████↓", -1},
      {"view-only at its last position", kTen, 6, 6, kListViewOnly, "▲▒▒▒█↓", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogMachine m;
    PickListRedraw(NewList(c.entries, c.current, c.top, c.mode), 0);
    std::string bar;
    for (int row = 2; row <= 7; ++row) bar += CellGlyph(m.Char(row, 22));
    EXPECT_EQ(bar, c.bar);
    for (int row = 3; row <= 6; ++row)
      EXPECT_EQ(m.Attr(row, 22), row == c.thumbRow ? 0x0E : 0x0F) << "row " << row;
  }
}

TEST(PickListScrollBar, TextBoxesDrawItWithTheirOwnCounts) {
  DialogMachine m;
  // 8 lines in a box of 3 rows (10-12) on column 40, the last line current.
  DrawScrollBar(40, 10, 12, 7, 5, 8, 8, kColour);
  std::string bar;
  for (int row = 9; row <= 13; ++row) bar += CellGlyph(m.Char(row, 40));
  EXPECT_EQ(bar, "▲▒▒█↓");
}

TEST(PickListScrollBar, ArrowsOnlyMarkWhatIsMoreAndLeaveTheFrame) {
  struct Case {
    const char* name;
    int16_t current, top;
    uint16_t how, mode;
    const char* bar;
  };
  const Case cases[] = {
      {"at the top", 0, 0, kRedrawArrowsOnly, 0, "│││││▼"},
      {"in the middle", 5, 3, kRedrawArrowsOnly, 0, "▲││││▼"},
      {"at the end", 9, 6, kRedrawArrowsOnly, 0, "▲│││││"},
      {"no arrows either", 5, 3, kRedrawArrowsOnly | kRedrawNoArrows, 0, "││││││"},
      {"view-only always shows more below", 6, 6, kRedrawArrowsOnly, kListViewOnly, "▲││││▼"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogMachine m;
    for (int row = 2; row <= 7; ++row) m.SetCell(row, 22, 0x0F00 | 179);
    PickListRedraw(NewList(kTen, c.current, c.top, c.mode), c.how);
    std::string bar;
    for (int row = 2; row <= 7; ++row) bar += CellGlyph(m.Char(row, 22));
    EXPECT_EQ(bar, c.bar);
  }
}

TEST(PickListScrollBar, EraseBlanksTheFrameColumnFromFrameRowToFrameRow) {
  DialogMachine m;
  m.FillPattern();
  PickListEraseScrollBar(3, 21, 6, kColour);
  for (int row = 1; row <= 8; ++row) {
    if (row >= 2 && row <= 7) {
      EXPECT_EQ(m.Cell(row, 22), 0x0F20) << "row " << row;
    } else {
      EXPECT_EQ(m.Cell(row, 22), DialogMachine::PatternCell(row, 22)) << "row " << row;
    }
  }
  EXPECT_EQ(m.Cell(4, 21), DialogMachine::PatternCell(4, 21));
}

TEST(PickListDraw, HintsDrawOnlyWhatTheyName) {
  DialogMachine m;
  const int16_t list = NewList(kTen, 5, 3);
  m.FillPattern();
  EXPECT_EQ(PickListDrawRows(list, kHintCurrentRow | kHintRowBelow), kPickListOk);
  EXPECT_EQ(m.Text(5, 11, 21), "►Five      ");
  EXPECT_EQ(m.Text(6, 11, 21), " Six       ");
  for (int row : {3, 4})
    EXPECT_EQ(m.Cell(row, 12), DialogMachine::PatternCell(row, 12)) << "row " << row;

  // Scrolling moves the inside only and blanks the freed row.
  const uint16_t row3 = m.Cell(3, 12);
  PickListDrawRows(list, kHintScrollDown);
  EXPECT_EQ(m.Cell(4, 12), row3);
  EXPECT_EQ(m.Cell(3, 12), 0x0F20);
  EXPECT_EQ(m.Cell(3, 10), DialogMachine::PatternCell(3, 10));
}

TEST(PickListDraw, LeavesTheClipAndColourSetAsTheyWere) {
  DialogMachine m;
  const int16_t list = NewList(kTen);
  SetColourSet(3);
  SetClip({1, 1}, {70, 20});
  PickListRedraw(list, 0);
  PickListKey(list, kKeyDown, nullptr, 0);
  EXPECT_EQ(SetColourSet(16), 3);
  ScreenPoint topLeft, bottomRight;
  GetClip(&topLeft, &bottomRight);
  EXPECT_EQ(topLeft.col, 1);
  EXPECT_EQ(topLeft.row, 1);
  EXPECT_EQ(bottomRight.col, 70);
  EXPECT_EQ(bottomRight.row, 20);
}

}  // namespace
