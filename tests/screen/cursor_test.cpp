// The text cursor, checked on the BIOS's view (int 10h 03h) and on what the display shows.
#include "screen/cursor.h"

#include <gtest/gtest.h>

#include "pc/video/video.h"
#include "screen_fixture.h"

namespace {

using screentest::ScreenMachine;

struct Hardware {
  int row, col;
  uint16_t shape;
  bool shown;
  bool operator==(const Hardware&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Hardware& h) {
  return out << "(" << h.row << "," << h.col << ") shape " << std::hex << h.shape
             << (h.shown ? " shown" : " hidden");
}

Hardware Read(ScreenMachine& screen) {
  pc::Regs regs;
  regs.ax = 0x0300;
  screen.machine().Int86(0x10, regs);
  const pc::DisplayState shown = screen.machine().video().Display();
  // The BIOS's record and the controller must agree on the position.
  EXPECT_EQ(shown.cursorRow, regs.dh());
  EXPECT_EQ(shown.cursorCol, regs.dl());
  return {regs.dh(), regs.dl(), regs.cx, shown.cursorVisible};
}

// Moves the hardware cursor behind the library's back, to see whether a call moves it again.
void BiosMove(ScreenMachine& screen, int row, int col) {
  pc::Regs regs;
  regs.ax = 0x0200;
  regs.dx = uint16_t(row << 8 | col);
  screen.machine().Int86(0x10, regs);
}

void BiosShape(ScreenMachine& screen, uint16_t shape) {
  pc::Regs regs;
  regs.ax = 0x0100;
  regs.cx = shape;
  screen.machine().Int86(0x10, regs);
}

TEST(Cursor, StartsShownAsAnUnderline) {
  ScreenMachine screen;
  EXPECT_TRUE(IsCursorOn());
  EXPECT_EQ(GetCursorShape(), 0x0607);
  SetCursorPos(3, 4);
  EXPECT_EQ(Read(screen), (Hardware{3, 4, 0x0607, true}));
}

TEST(Cursor, AHiddenCursorOnlyRemembersItsPositionUntilShown) {
  ScreenMachine screen;
  SetCursorPos(2, 2);
  CursorOff();
  EXPECT_FALSE(IsCursorOn());
  EXPECT_EQ(Read(screen), (Hardware{0, 0, 0x0F00, false}));
  SetCursorPos(5, 10);
  EXPECT_EQ(Read(screen), (Hardware{0, 0, 0x0F00, false}));
  CursorOn();
  EXPECT_TRUE(IsCursorOn());
  EXPECT_EQ(Read(screen), (Hardware{5, 10, 0x0607, true}));
}

TEST(Cursor, OffTwiceMovesOnceButHidesAgain) {
  ScreenMachine screen;
  SetCursorPos(7, 7);
  CursorOff();
  BiosMove(screen, 9, 9);
  BiosShape(screen, 0x0607);
  CursorOff();
  EXPECT_EQ(Read(screen), (Hardware{9, 9, 0x0F00, false}));
}

TEST(Cursor, ShapeTakesEffectAtTheNextCursorOnWhichSetsItEvenWhenShown) {
  ScreenMachine screen;
  SetCursorPos(4, 40);
  SetCursorShape(0x0205);
  EXPECT_EQ(GetCursorShape(), 0x0205);
  EXPECT_EQ(Read(screen), (Hardware{4, 40, 0x0607, true}));
  // Already shown: the position is left where it is, the shape is set.
  BiosMove(screen, 1, 1);
  CursorOn();
  EXPECT_EQ(Read(screen), (Hardware{1, 1, 0x0205, true}));
}

TEST(Cursor, RestoreBringsBackTheSavedShapeAndState) {
  ScreenMachine screen;
  SetCursorShape(0x0B0C);
  CursorOff();
  SaveCursor();
  SetCursorShape(0x0607);
  SetCursorPos(6, 6);
  CursorOn();
  RestoreCursor();
  EXPECT_FALSE(IsCursorOn());
  EXPECT_EQ(GetCursorShape(), 0x0B0C);
  EXPECT_EQ(Read(screen), (Hardware{0, 0, 0x0F00, false}));

  // Saved while shown: restoring shows it at the remembered position with the saved shape.
  SetCursorShape(0x0007);
  CursorOn();
  SaveCursor();
  SetCursorShape(0x0102);
  CursorOff();
  RestoreCursor();
  EXPECT_TRUE(IsCursorOn());
  EXPECT_EQ(Read(screen), (Hardware{6, 6, 0x0007, true}));
}

TEST(Cursor, StateIsFreshOnEveryMachine) {
  {
    ScreenMachine first;
    SetCursorShape(0x0105);
    CursorOff();
  }
  ScreenMachine screen;
  EXPECT_TRUE(IsCursorOn());
  EXPECT_EQ(GetCursorShape(), 0x0607);
}

}  // namespace
