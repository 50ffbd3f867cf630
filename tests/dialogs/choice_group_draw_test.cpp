// How choices look on the screen: frames and attributes by role, marks, clipping, the cleared
// inside of a box, the window over a group, the status line and the refusal beep.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "dialogs/choice_group.h"
#include "dialogs/dialog_fixture.h"
#include "screen/colours.h"

namespace {

using dialogtest::DialogMachine;

// Colour set 14 gives each role its own attribute.
constexpr uint8_t kColour = 14;
const std::map<uint8_t, char> kRoles = {{0x0F, 'n'}, {0x0E, 'c'}, {0x08, 'g'}, {0x0B, 'h'}};

int16_t NewGroup(uint16_t count, int16_t left = 0, int16_t top = 0, int16_t right = 79,
                 int16_t bottom = 24) {
  int16_t group = kNoChoiceGroup;
  EXPECT_EQ(ChoiceGroupCreate(&group, count, kColour, top, left, bottom, right), kChoiceOk);
  return group;
}

void Define(int16_t group, int16_t index, const char* text, int16_t x, int16_t y, int16_t width,
            int16_t height, uint16_t flags, const char* keys) {
  ChoiceSet(group, index, text, x, y, width, height, flags);
  ChoiceSetKeys(group, index, keys, kLinkNone, kLinkNone, kLinkNone, kLinkNone);
}

TEST(ChoiceDraw, EachRoleHasItsFrameAndAttribute) {
  DialogMachine m;
  const int16_t group = NewGroup(5);
  Define(group, 0, " Ok ", 2, 1, 5, 2, kChoiceRaised, "O");
  Define(group, 1, "Cancel", 10, 1, 7, 2, kChoiceRaised, "C");
  Define(group, 2, " Name ", 20, 1, 7, 3, kChoiceTextOnFrame, "N");
  Define(group, 3, " Off ", 30, 1, 6, 2, kChoiceRaised | kChoiceUnavailable, "F");
  Define(group, 4, "Plain", 40, 2, 0, 0, kChoicePlain, "P");
  ChoiceGroupSetCurrent(group, 0, 0, 4, 0);
  EXPECT_EQ(ChoiceGroupDraw(group), kChoiceOk);

  EXPECT_EQ(m.Text(1, 4),
            "  ╔════╗  ┌──────╖  ┌ Name ┐  ┌─────╖\n"
            "  ║ Ok ║  │Cancel║  │      │  │ Off ║   Plain\n"
            "  ╚════╝  ╘══════╝  │      │  ╘═════╝\n"
            "                    └──────┘\n");
  EXPECT_EQ(m.AttrMap(1, 2, 36, kRoles), "cccccc??nnnnnnnn??nnhnnnnn??ggggggg");
  EXPECT_EQ(m.AttrMap(2, 2, 44, kRoles), "cccccc??nhnnnnnn??n??????n??ggggggg???hnnnn");
}

TEST(ChoiceDraw, PlainGroupsDrawNoFrames) {
  DialogMachine m;
  const int16_t group = NewGroup(2);
  Define(group, 0, "First", 3, 4, 8, 2, 0, "F");
  Define(group, 1, "Second", 3, 5, 8, 2, kChoiceRaised, "S");
  ChoiceGroupSetCurrent(group, 1, 0, 1, kGroupPlain);
  ChoiceGroupDraw(group);
  EXPECT_EQ(m.Text(3, 6), "\n   First\n   Second\n\n");
  EXPECT_EQ(m.AttrMap(4, 3, 8, kRoles), "hnnnn?");
  EXPECT_EQ(m.AttrMap(5, 3, 8, kRoles), "cccccc");
}

TEST(ChoiceDraw, TextIsClippedToTheGroupAndShortOfItsShadow) {
  struct Case {
    uint16_t style;
    const char* row5;  // columns 3-15
    char bottom;       // the first character of the text on the group's bottom row
  };
  for (Case c : {Case{0, "  CDEFGHIJKL ", 'B'}, Case{kGroupShadow, "  CDEFGHIJK  ", ' '}}) {
    SCOPED_TRACE(c.style);
    DialogMachine m;
    const int16_t group = NewGroup(2, 5, 5, 14, 8);
    Define(group, 0, "ABCDEFGHIJKLMNOP", 3, 5, 0, 0, kChoicePlain, "");
    Define(group, 1, "Bottom", 5, 8, 0, 0, kChoicePlain, "");
    ChoiceGroupSetCurrent(group, kNoCurrentChoice, 0, 1, c.style);
    ChoiceGroupDraw(group);
    EXPECT_EQ(m.Text(5, 3, 15), c.row5);
    EXPECT_EQ(m.Char(8, 5), c.bottom);
  }
}

TEST(ChoiceDraw, LeavesTheColourSetAndClipAsTheyWere) {
  DialogMachine m;
  const int16_t group = NewGroup(1);
  Define(group, 0, "Text", 3, 4, 0, 0, kChoicePlain, "T");
  ChoiceGroupSetCurrent(group, 0, 0, 0, 0);
  SetColourSet(3);
  SetClip({1, 1}, {70, 20});
  ChoiceDraw(group, 0, 0);
  EXPECT_EQ(SetColourSet(16), 3);
  ScreenPoint topLeft, bottomRight;
  GetClip(&topLeft, &bottomRight);
  EXPECT_EQ(topLeft.col, 1);
  EXPECT_EQ(topLeft.row, 1);
  EXPECT_EQ(bottomRight.col, 70);
  EXPECT_EQ(bottomRight.row, 20);
}

TEST(ChoiceDraw, AChoiceWithoutTextIsNotDrawn) {
  DialogMachine m;
  const int16_t group = NewGroup(2);
  ChoiceSet(group, 0, nullptr, 2, 2, 5, 2, 0);
  ChoiceGroupSetCurrent(group, 0, 0, 1, 0);
  m.FillPattern();
  const std::vector<uint16_t> before = m.Cells();
  EXPECT_EQ(ChoiceGroupDraw(group), kChoiceOk);
  EXPECT_EQ(m.Cells(), before);
}

TEST(ChoiceDraw, AMarkPastAShorterReplacementTextIsNotDrawn) {
  DialogMachine m;
  const int16_t group = NewGroup(2);
  Define(group, 0, "Cancel", 3, 4, 0, 0, kChoicePlain, "L");
  ChoiceSet(group, 0, "OK", 3, 4, 0, 0, kChoicePlain);
  ChoiceGroupSetCurrent(group, 1, 0, 1, 0);
  ChoiceDraw(group, 0, 0);
  EXPECT_EQ(m.Text(4, 3, 8), "OK    ");
  EXPECT_EQ(m.AttrMap(4, 3, 8, kRoles), "nn????");
}

TEST(ChoiceDraw, TheCurrentChoiceShowsItsHelpOnTheStatusLine) {
  DialogMachine m;
  const int16_t group = NewGroup(2);
  Define(group, 0, "One", 3, 4, 0, 0, kChoicePlain, "");
  Define(group, 1, "Two", 3, 5, 0, 0, kChoicePlain, "");
  ChoiceGroupSetCurrent(group, 1, 0, 1, 0);
  m.FillPattern();
  ChoiceDraw(group, 0, 0);
  EXPECT_EQ(m.Cell(24, 0), screentest::ScreenMachine::PatternCell(24, 0));

  ChoiceDraw(group, 1, 0);
  const uint8_t statusAttr = ColourTable[ColourIndex(kStatusColourSet, kColourNormal)];
  for (int col = 0; col < 80; ++col) {
    ASSERT_EQ(m.Char(24, col), ' ') << col;
    ASSERT_EQ(m.Attr(24, col), statusAttr) << col;
  }
}

TEST(ShowStatusText, WritesWithinTheStatusLineAndBlanksTheRest) {
  const std::map<uint8_t, char> set1 = {{0x1F, 'n'}, {0x19, 'h'}};
  struct Case {
    const char* text;
    const char* shown;
    const char* attrs;
  };
  const Case cases[] = {
      {"Hi ~a13there", "Hi there       ", "nnnhhhhhnnnnnnn"},
      {"A text much longer than the line", "A text much lon", "nnnnnnnnnnnnnnn"},
      {nullptr, "               ", "nnnnnnnnnnnnnnn"},
      {"", "               ", "nnnnnnnnnnnnnnn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    DialogMachine m;
    m.FillPattern();
    SetStatusLine(10, 20, 15, 0x31);
    SetClip({0, 0}, {40, 10});
    ShowStatusText(c.text);
    EXPECT_EQ(m.Text(20, 10, 24), c.shown);
    EXPECT_EQ(m.AttrMap(20, 10, 24, set1), c.attrs);
    EXPECT_EQ(m.Cell(20, 9), screentest::ScreenMachine::PatternCell(20, 9));
    EXPECT_EQ(m.Cell(20, 25), screentest::ScreenMachine::PatternCell(20, 25));
    ScreenPoint topLeft, bottomRight;
    GetClip(&topLeft, &bottomRight);
    EXPECT_EQ(bottomRight.col, 40);
    EXPECT_EQ(bottomRight.row, 10);
  }
}

TEST(ShowStatusText, AStatusLineOfNoWidthShowsNothing) {
  DialogMachine m;
  m.FillPattern();
  const std::vector<uint16_t> before = m.Cells();
  SetStatusLine(0, 24, 0, 0);
  ShowStatusText("Help");
  ShowStatusText(nullptr);
  EXPECT_EQ(m.Cells(), before);
}

TEST(ChoiceClear, BlanksTheInsideInTheGreyedRole) {
  DialogMachine m;
  const int16_t group = NewGroup(2);
  ChoiceSet(group, 0, "List", 2, 2, 6, 3, 0);
  ChoiceSet(group, 1, "Thin", 20, 2, 1, 3, 0);
  m.FillPattern();
  const std::vector<uint16_t> before = m.Cells();
  EXPECT_EQ(ChoiceClear(group, 0), kChoiceOk);
  for (int row = 2; row <= 5; ++row) {
    for (int col = 2; col <= 8; ++col) {
      const bool inside = row >= 3 && row <= 4 && col >= 3 && col <= 7;
      if (inside) {
        EXPECT_EQ(m.Char(row, col), ' ');
        EXPECT_EQ(m.Attr(row, col), 0x08);
      } else {
        EXPECT_EQ(m.Cell(row, col), screentest::ScreenMachine::PatternCell(row, col));
      }
    }
  }
  EXPECT_EQ(ChoiceClear(group, 1), kChoiceOk);
  for (int row = 2; row <= 5; ++row)
    for (int col = 20; col <= 21; ++col)
      EXPECT_EQ(m.Cell(row, col), before[size_t(row * 80 + col)]);
}

TEST(ChoiceGroupWindow, OpensExactlyOverTheGroupAndRestoresTheScreen) {
  struct Case {
    uint16_t style;
    bool shadow;
  };
  for (Case c : {Case{kGroupShadow, true}, Case{0, false}}) {
    SCOPED_TRACE(c.style);
    DialogMachine m;
    const int16_t group = NewGroup(0, 10, 5, 29, 9);
    ChoiceGroupSetCurrent(group, 0, 0, -1, c.style);
    m.FillPattern();
    const std::vector<uint16_t> before = m.Cells();
    int16_t window = -5;
    ASSERT_EQ(ChoiceGroupOpenWindow(group, &window), 0);
    EXPECT_EQ(window, 0);
    EXPECT_EQ(m.Text(5, 10, 29), "╔══════════════════╗");
    EXPECT_EQ(m.Text(7, 10, 29), "║                  ║");
    EXPECT_EQ(m.Text(9, 10, 29), "╚══════════════════╝");
    EXPECT_EQ(m.Attr(7, 10), 0x0F);
    EXPECT_EQ(m.Attr(6, 30) == 0x08, c.shadow);
    EXPECT_EQ(m.Attr(10, 31) == 0x08, c.shadow);
    EXPECT_EQ(m.Cell(5, 30), before[5 * 80 + 30]);

    EXPECT_EQ(ChoiceGroupCloseWindow(window), 0);
    EXPECT_EQ(m.Cells(), before);
  }
}

TEST(ChoiceGroupWindow, AFreeGroupOpensNoWindow) {
  DialogMachine m;
  int16_t window = 3;
  EXPECT_EQ(ChoiceGroupOpenWindow(4, &window), kChoiceOutOfRange);
  EXPECT_EQ(window, -1);
}

TEST(ErrorBeep, SoundsTheHighThenTheLowTone) {
  DialogMachine m;
  ErrorBeep();
  EXPECT_EQ(m.ErrorBeeps(), 1);
  const auto& tones = m.machine().speaker().tones();
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_GT(tones[0].lengthMicros, 0u);
  EXPECT_EQ(tones[0].lengthMicros, tones[1].lengthMicros);
}

}  // namespace
