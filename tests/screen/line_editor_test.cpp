// The line editor on a booted machine: what each key does to the text, the cells of the field and
// the hardware cursor, how the field scrolls, and how an edit starts and ends.
#include "screen/line_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "pc/video/video.h"
#include "screen/cursor.h"
#include "screen/direct_output.h"
#include "screen/key_codes.h"
#include "screen_fixture.h"

namespace {

using screentest::ScreenMachine;

constexpr int16_t kRow = 5;
constexpr int16_t kCol = 10;
constexpr uint8_t kEditAttr = 0x1F;
constexpr uint8_t kDoneAttr = 0x70;
constexpr uint16_t kBiosShape = 0x0B0C;

struct Notified {
  int16_t code;
  int16_t value;
  bool operator==(const Notified&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Notified& n) {
  return out << "(" << n.code << "," << n.value << ")";
}

// Callbacks are plain function pointers, so the recording notify keeps its log and its answers
// here; the fixture empties both for every test.
std::vector<Notified> notified;
std::function<int16_t(int16_t code, int16_t value)> answer;

int16_t RecordingNotify(int16_t code, int16_t value) {
  notified.push_back({code, value});
  return answer ? answer(code, value) : 0;
}

struct Params {
  const char* text = "";
  int16_t length = 11;
  int16_t width = 10;
  int16_t insert = 1;
  int16_t cursor = 0;
  uint16_t tabStep = 0;
  int16_t scroll = 0;
  EditNotifyFunc notify = nullptr;
  EditAcceptFunc accept = nullptr;
  EditKeyHookFunc keyHook = nullptr;
  EditTranslateFunc translate = nullptr;
};

int16_t Start(const Params& s) {
  return EditStart(kRow, kCol, s.width, s.text, s.accept, s.keyHook, s.translate, s.insert,
                   s.cursor, s.notify, s.length, kDoneAttr, kEditAttr, s.tabStep, s.scroll);
}

// The buffer up to its terminator without the padding blanks.
std::string Text() {
  std::string text = EditBuffer();
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

class LineEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    notified.clear();
    answer = nullptr;
    screen_.FillPattern();
  }

  // The characters of the width cells of the field on the screen.
  std::string Shown(int width) const { return screen_.Row(kRow).substr(kCol, width); }

  // Every cell of the field has attr, and the cells either side of it were never written.
  void ExpectField(int width, uint8_t attr) const {
    for (int col = kCol; col < kCol + width; ++col) EXPECT_EQ(screen_.Attr(kRow, col), attr) << col;
    EXPECT_EQ(screen_.Cell(kRow, kCol - 1), ScreenMachine::PatternCell(kRow, kCol - 1));
    EXPECT_EQ(screen_.Cell(kRow, kCol + width), ScreenMachine::PatternCell(kRow, kCol + width));
  }

  void ExpectCursorAt(int col, uint16_t shape = kInsertCursorShape) {
    const pc::DisplayState shown = screen_.machine().video().Display();
    EXPECT_TRUE(shown.cursorVisible);
    EXPECT_EQ(shown.cursorRow, kRow);
    EXPECT_EQ(shown.cursorCol, col);
    EXPECT_EQ(uint16_t(shown.cursorStart << 8 | shown.cursorEnd), shape);
    int16_t row = 0, writeCol = 0;
    GetPos(&row, &writeCol);
    EXPECT_EQ(row, kRow);
    EXPECT_EQ(writeCol, col);
  }

  static void Keys(const std::vector<KeyCode>& keys) {
    for (KeyCode key : keys) ASSERT_EQ(EditKey(key), kEditGoesOn) << key;
  }

  ScreenMachine screen_;
};

std::vector<KeyCode> Repeat(KeyCode key, int times, std::vector<KeyCode> before = {}) {
  before.insert(before.end(), size_t(times), key);
  return before;
}

TEST_F(LineEditor, KeysChangeTextCursorAndScreen) {
  struct Case {
    const char* name;
    Params params;
    std::vector<KeyCode> keys;
    const char* text;
    int16_t cursor;
    const char* shown;
    int column;
  } cases[] = {
      {"End after the text", {.text = "abcdef"}, {kKeyEnd}, "abcdef", 6, "abcdef    ", 16},
      {"Home", {.text = "abc"}, {kKeyEnd, kKeyHome}, "abc", 0, "abc       ", 10},
      {"Right", {.text = "abc"}, {kKeyRight, kKeyRight}, "abc", 2, "abc       ", 12},
      {"Right stops at L",
       {.text = "abc"},
       Repeat(kKeyRight, 8, {kKeyEnd}),
       "abc",
       10,
       "bc        ",
       19},
      {"Left at the start", {.text = "abc"}, {kKeyLeft}, "abc", 0, "abc       ", 10},
      {"overwrite", {.text = "abc", .insert = 0}, {'x'}, "xbc", 1, "xbc       ", 11},
      {"insert", {.text = "abc"}, {'x'}, "xabc", 1, "xabc      ", 11},
      {"insert a blank", {.text = "abc"}, {kKeyRight, ' '}, "a bc", 2, "a bc      ", 12},
      {"overwrite past the text",
       {.text = "ab", .insert = 0},
       {kKeyEnd, kKeyRight, kKeyRight, 'x'},
       "ab  x",
       5,
       "ab  x     ",
       15},
      {"insert into a full field drops the last character",
       {.text = "abcde", .length = 6, .width = 5},
       {'x'},
       "xabcd",
       1,
       "xabcd",
       11},
      {"a width beyond the length",
       {.text = "ab", .length = 4, .width = 10},
       {},
       "ab",
       0,
       "ab  ",
       10},
      {"a text longer than the field is cut",
       {.text = "abcdefghij", .length = 6, .width = 5},
       {kKeyEnd},
       "abcde",
       5,
       "bcde ",
       14},
      {"typing stops at L", {.length = 4, .width = 3}, {'a', 'b', 'c', 'd'}, "abc", 3, "bc ", 12},
      {"keys that are not printable",
       {.text = "abc"},
       {kKeyUp, 1, kKeyF1},
       "abc",
       0,
       "abc       ",
       10},
      {"only the low byte of a key", {.text = "abc"}, {0x0161}, "aabc", 1, "aabc      ", 11},
      {"Backspace at the start", {.text = "abc"}, {kKeyBackspace}, "abc", 0, "abc       ", 10},
      {"Backspace closes up in insert mode",
       {.text = "abcdef"},
       {kKeyRight, kKeyRight, kKeyRight, kKeyBackspace},
       "abdef",
       2,
       "abdef     ",
       12},
      {"Backspace blanks in overwrite mode",
       {.text = "abcdef", .insert = 0},
       {kKeyRight, kKeyRight, kKeyRight, kKeyBackspace},
       "ab def",
       2,
       "ab def    ",
       12},
      {"Backspace past the text moves back",
       {.text = "ab"},
       {kKeyEnd, kKeyRight, kKeyRight, kKeyBackspace},
       "ab",
       3,
       "ab        ",
       13},
      {"Backspace from L blanks the last character",
       {.text = "abcdefghij"},
       {kKeyEnd, kKeyBackspace},
       "abcdefghi",
       9,
       "bcdefghi  ",
       18},
      {"Backspace at the visible width of a long field closes up",
       {.text = "abcdefghijklmno", .length = 31},
       Repeat(kKeyBackspace, 1, Repeat(kKeyRight, 10)),
       "abcdefghiklmno",
       9,
       "bcdefghikl",
       18},
      {"Del closes up", {.text = "abcdef"}, {kKeyRight, kKeyDel}, "acdef", 1, "acdef     ", 11},
      {"Del closes up in overwrite mode",
       {.text = "abcdef", .insert = 0},
       {kKeyRight, kKeyDel},
       "acdef",
       1,
       "acdef     ",
       11},
      {"Del at the end", {.text = "abc"}, {kKeyEnd, kKeyDel}, "abc", 3, "abc       ", 13},
      {"Ctrl-K blanks the field",
       {.text = "abc"},
       {kKeyEnd, kEditClearKey},
       "",
       0,
       "          ",
       10},
      {"Ctrl-End blanks from the cursor",
       {.text = "abcdef"},
       {kKeyRight, kKeyRight, kKeyCtrlEnd},
       "ab",
       2,
       "ab        ",
       12},
      {"Ctrl-U brings back the initial text",
       {.text = "abc"},
       {'x', 'y', kEditRestoreKey},
       "abc",
       2,
       "abc       ",
       12},
      {"Tab to the next stop",
       {.length = 21, .width = 20, .tabStep = 8},
       {kKeyRight, kKeyRight, kKeyRight, kKeyTab},
       "",
       8,
       "                    ",
       18},
      {"Tab stops before the end",
       {.length = 21, .width = 20, .tabStep = 8},
       {kKeyTab, kKeyTab, kKeyTab},
       "",
       19,
       "                    ",
       29},
      {"Shift-Tab from a stop", {.tabStep = 8}, {kKeyTab, kKeyShiftTab}, "", 0, "          ", 10},
      {"Shift-Tab between stops",
       {.tabStep = 4},
       Repeat(kKeyShiftTab, 1, Repeat(kKeyRight, 6)),
       "",
       4,
       "          ",
       14},
      {"Shift-Tab at the start", {.tabStep = 4}, {kKeyShiftTab}, "", 0, "          ", 10},
      {"Tab without a step", {.text = "abc"}, {kKeyTab, kKeyShiftTab}, "abc", 0, "abc       ", 10},
      {"Ctrl-Left moves five characters",
       {.text = "abcdefghij"},
       {kKeyEnd, kKeyCtrlLeft},
       "abcdefghij",
       5,
       "bcdefghij ",
       14},
      {"Ctrl-Left stops at the start",
       {.text = "abcdefghij"},
       {kKeyRight, kKeyCtrlLeft},
       "abcdefghij",
       0,
       "abcdefghij",
       10},
      {"Ctrl-Right moves five characters",
       {.text = "abcdefghij"},
       {kKeyCtrlRight},
       "abcdefghij",
       5,
       "abcdefghij",
       15},
      {"Ctrl-Right stops at the last position",
       {.text = "abcdefghij"},
       {kKeyCtrlRight, kKeyCtrlRight},
       "abcdefghij",
       9,
       "abcdefghij",
       19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen_.FillPattern();
    ASSERT_EQ(Start(c.params), kEditGoesOn);
    Keys(c.keys);
    EXPECT_EQ(Text(), c.text);
    EXPECT_EQ(EditCursor(), c.cursor);
    EXPECT_EQ(Shown(std::min(c.params.width, c.params.length)), c.shown);
    ExpectField(std::min(c.params.width, c.params.length), kEditAttr);
    ExpectCursorAt(c.column, c.params.insert ? kInsertCursorShape : kOverwriteCursorShape);
    EXPECT_EQ(EditResult(), nullptr);
    EditKey(kKeyEsc);
  }
}

TEST_F(LineEditor, ScrollsALongFieldToKeepTheCursorShown) {
  ASSERT_EQ(Start({.length = 31, .notify = RecordingNotify}), kEditGoesOn);
  for (char c : std::string("abcdefghijklmno")) Keys({KeyCode(c)});
  EXPECT_EQ(notified, std::vector<Notified>(6, {kNotifyScrolled, 1}));
  EXPECT_EQ(Shown(10), "ghijklmno ");
  ExpectCursorAt(kCol + 9);

  notified.clear();
  Keys({kKeyHome});
  EXPECT_EQ(Shown(10), "abcdefghij");
  ExpectCursorAt(kCol);
  Keys({kKeyEnd});
  EXPECT_EQ(notified, (std::vector<Notified>{{kNotifyScrolled, -6}, {kNotifyScrolled, 6}}));
  ExpectField(10, kEditAttr);
}

TEST_F(LineEditor, StartsAtTheGivenCursorAndScroll) {
  struct Case {
    int16_t cursor, scroll;
    int16_t wantCursor;
    std::vector<Notified> scrolled;
    const char* shown;
    int column;
  } cases[] = {
      {20, 0, 20, {{kNotifyScrolled, 11}}, "lmnopqrstu", kCol + 9},
      {0, 30, 0, {{kNotifyScrolled, -21}}, "abcdefghij", kCol},
      {15, 8, 15, {}, "ijklmnopqr", kCol + 7},
      {200, 0, 30, {{kNotifyScrolled, 21}}, "vwxyz     ", kCol + 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cursor);
    notified.clear();
    ASSERT_EQ(Start({.text = "abcdefghijklmnopqrstuvwxyz",
                     .length = 31,
                     .cursor = c.cursor,
                     .scroll = c.scroll,
                     .notify = RecordingNotify}),
              kEditGoesOn);
    EXPECT_EQ(EditCursor(), c.wantCursor);
    EXPECT_EQ(notified, c.scrolled);
    EXPECT_EQ(Shown(10), c.shown);
    ExpectCursorAt(c.column);
  }
}

TEST_F(LineEditor, RefusesBadSizesAndKeepsTheRunningEdit) {
  ASSERT_EQ(Start({.text = "abc"}), kEditGoesOn);
  Keys({'x'});
  const std::vector<uint16_t> before = screen_.Cells();
  for (auto [width, length] : {std::pair{0, 11}, {81, 100}, {10, 1}, {10, 256}, {-1, 11}}) {
    EXPECT_EQ(Start({.text = "zzz", .length = int16_t(length), .width = int16_t(width)}),
              kEditRefused)
        << width << " " << length;
  }
  EXPECT_EQ(screen_.Cells(), before);
  Keys({'y'});
  EXPECT_EQ(Text(), "xyabc");
  EXPECT_EQ(Start({.length = kEditMaxLength, .width = kScreenColumns}), kEditGoesOn);
}

TEST_F(LineEditor, WithoutAnEditKeysAreRefused) {
  EXPECT_EQ(EditKey('a'), kEditRefused);
  EXPECT_STREQ(EditResult(), "");
  ASSERT_EQ(Start({.text = "abc"}), kEditGoesOn);
  const std::vector<uint16_t> before = screen_.Cells();
  EXPECT_EQ(EditKey(0), kEditGoesOn);
  EXPECT_EQ(EditKey(0x1E00), kEditGoesOn);
  EXPECT_EQ(screen_.Cells(), before);
  EXPECT_EQ(Text(), "abc");
}

TEST_F(LineEditor, EnterAcceptsTheTrimmedTextAndRestoresTheCursor) {
  SetCursorShape(kBiosShape);
  CursorOn();
  ASSERT_EQ(Start({.text = "abcdef"}), kEditGoesOn);
  ExpectCursorAt(kCol);
  Keys({kKeyEnd});
  EXPECT_EQ(EditKey(kKeyEnter), kEditAccepted);

  EXPECT_EQ(EditResult(), EditBuffer());
  EXPECT_EQ(std::string(EditBuffer(), 7), std::string("abcdef\0", 7));
  EXPECT_EQ(Shown(10), "abcdef    ");
  ExpectField(10, kDoneAttr);
  EXPECT_EQ(GetCursorShape(), kBiosShape);
  const pc::DisplayState shown = screen_.machine().video().Display();
  EXPECT_TRUE(shown.cursorVisible);
  EXPECT_EQ(uint16_t(shown.cursorStart << 8 | shown.cursorEnd), kBiosShape);
  EXPECT_EQ(EditKey('a'), kEditRefused);
}

TEST_F(LineEditor, EscRestoresTheInitialTextAndAHiddenCursor) {
  CursorOff();
  ASSERT_EQ(Start({.text = "abc  "}), kEditGoesOn);
  EXPECT_TRUE(IsCursorOn());
  Keys({'x', 'y', kKeyRight, kKeyDel, kEditClearKey, 'q', kKeyRight, kKeyRight});
  EXPECT_EQ(EditKey(kKeyEsc), kEditCancelled);

  EXPECT_EQ(std::string(EditBuffer(), 4), std::string("abc\0", 4));
  EXPECT_EQ(EditCursor(), 3);
  EXPECT_EQ(Shown(10), "abc       ");
  ExpectField(10, kDoneAttr);
  EXPECT_FALSE(IsCursorOn());
  EXPECT_FALSE(screen_.machine().video().Display().cursorVisible);
}

TEST_F(LineEditor, ANewEditCancelsTheRunningOne) {
  ASSERT_EQ(Start({.text = "abc"}), kEditGoesOn);
  Keys({'x'});
  ASSERT_EQ(EditStart(kRow + 2, kCol, 5, "new", nullptr, nullptr, nullptr, 1, 0, nullptr, 6,
                      kDoneAttr, kEditAttr, 0, 0),
            kEditGoesOn);
  EXPECT_EQ(Shown(10), "abc       ");
  ExpectField(10, kDoneAttr);
  EXPECT_EQ(screen_.Row(kRow + 2).substr(kCol, 5), "new  ");
  EXPECT_EQ(screen_.Attr(kRow + 2, kCol), kEditAttr);
  Keys({'z'});
  EXPECT_EQ(Text(), "znew");
}

TEST_F(LineEditor, InsShowsTheModeInTheCursorShape) {
  ASSERT_EQ(Start({.text = "abc"}), kEditGoesOn);
  EXPECT_EQ(EditInsertMode(), 1);
  ExpectCursorAt(kCol, kInsertCursorShape);
  Keys({kKeyIns, 'x'});
  EXPECT_EQ(EditInsertMode(), 0);
  EXPECT_EQ(Text(), "xbc");
  ExpectCursorAt(kCol + 1, kOverwriteCursorShape);
  Keys({kKeyIns, 'y'});
  EXPECT_EQ(EditInsertMode(), 1);
  EXPECT_EQ(Text(), "xybc");
  ExpectCursorAt(kCol + 2, kInsertCursorShape);

  ASSERT_EQ(Start({.insert = 0}), kEditGoesOn);
  EXPECT_EQ(EditInsertMode(), 0);
  ExpectCursorAt(kCol, kOverwriteCursorShape);
}

// Each move past an end asks notify; its answer accepts, cancels, ends with its own value or
// does nothing. Every trigger starts from "abc" edited into "xabc" (L = 4).
TEST_F(LineEditor, BoundaryAnswersOfNotify) {
  struct Trigger {
    const char* name;
    std::vector<KeyCode> keys;
    KeyCode key;
    Notified asked;
  } triggers[] = {
      {"Left", {'x', kKeyLeft}, kKeyLeft, {kNotifyBeforeStart, kKeyLeft}},
      {"Backspace", {'x', kKeyHome}, kKeyBackspace, {kNotifyBeforeStart, kKeyBackspace}},
      {"Right", {'x', kKeyEnd}, kKeyRight, {kNotifyPastEnd, kKeyRight}},
      {"a typed key", {'x', kKeyEnd}, 'z', {kNotifyPastEnd, 'z'}},
  };
  struct Answer {
    int16_t answer;
    int16_t result;
    bool ended;
    const char* text;
  } answers[] = {
      {0, kEditGoesOn, false, "xabc"},
      {kEditAccepted, kEditAccepted, true, "xabc"},
      {7, 7, true, "xabc"},
      {kEditCancelled, kEditCancelled, true, "abc"},
      {kEditRefused, kEditRefused, false, "xabc"},
      {-9, -9, false, "xabc"},
  };
  for (const Trigger& t : triggers) {
    for (const Answer& a : answers) {
      SCOPED_TRACE(std::string(t.name) + " answered " + std::to_string(a.answer));
      ASSERT_EQ(Start({.text = "abc", .length = 5, .width = 5, .notify = RecordingNotify}),
                kEditGoesOn);
      Keys(t.keys);
      notified.clear();
      answer = [&](int16_t, int16_t) { return a.answer; };
      EXPECT_EQ(EditKey(t.key), a.result);
      answer = nullptr;
      EXPECT_EQ(notified, std::vector<Notified>{t.asked});
      EXPECT_EQ(EditResult() != nullptr, a.ended);
      EXPECT_EQ(Text(), a.text);
      ExpectField(5, a.ended ? kDoneAttr : kEditAttr);
    }
  }
}

// L = 17: a step that reaches L - 1 or beyond stops there and asks notify, which alone can accept.
TEST_F(LineEditor, TabStepsAskAtTheEnds) {
  const std::vector<Notified> none;
  const std::vector<Notified> pastEnd{{kNotifyPastEnd, kKeyTab}};
  const std::vector<Notified> beforeStart{{kNotifyBeforeStart, kKeyShiftTab}};
  struct Case {
    KeyCode key;
    int16_t startCursor;
    int16_t answer;
    int16_t result;
    const std::vector<Notified>& asked;
    int16_t cursor;
  } cases[] = {
      {kKeyTab, 9, kEditAccepted, kEditAccepted, pastEnd, 16},
      {kKeyTab, 12, 7, kEditGoesOn, pastEnd, 16},
      {kKeyTab, 17, 0, kEditGoesOn, pastEnd, 16},
      {kKeyTab, 1, kEditAccepted, kEditGoesOn, none, 8},
      {kKeyShiftTab, 0, kEditAccepted, kEditAccepted, beforeStart, 0},
      {kKeyShiftTab, 0, kEditCancelled, kEditGoesOn, beforeStart, 0},
      {kKeyShiftTab, 8, kEditAccepted, kEditGoesOn, none, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.key) + " from " + std::to_string(c.startCursor) + " answered " +
                 std::to_string(c.answer));
    ASSERT_EQ(Start({.text = "abc",
                     .length = 18,
                     .width = 18,
                     .cursor = c.startCursor,
                     .tabStep = 8,
                     .notify = RecordingNotify}),
              kEditGoesOn);
    notified.clear();
    answer = [&](int16_t, int16_t) { return c.answer; };
    EXPECT_EQ(EditKey(c.key), c.result);
    answer = nullptr;
    EXPECT_EQ(notified, c.asked);
    EXPECT_EQ(EditCursor(), c.cursor);
    EXPECT_EQ(EditResult() != nullptr, c.result == kEditAccepted);
    EXPECT_EQ(Text(), "abc");
    if (c.result == kEditGoesOn) ExpectCursorAt(kCol + c.cursor);
  }
}

// A notify that never stops word motion: at the ends of the field the caller decides, and when
// it lets the edit go on the motion stops there.
TEST_F(LineEditor, WordMotionEndsAtTheEndsOfTheField) {
  struct Case {
    KeyCode key;
    int16_t boundaryAnswer;
    int16_t result;
    int16_t cursor;
    Notified asked;
  } cases[] = {
      {kKeyCtrlLeft, 0, kEditGoesOn, 0, {kNotifyBeforeStart, kKeyCtrlLeft}},
      {kKeyCtrlLeft, kEditAccepted, kEditEndedByWordMotion, 0, {kNotifyBeforeStart, kKeyCtrlLeft}},
      {kKeyCtrlRight, 0, kEditGoesOn, 9, {kNotifyPastEnd, kKeyCtrlRight}},
      {kKeyCtrlRight, 3, kEditEndedByWordMotion, 9, {kNotifyPastEnd, kKeyCtrlRight}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.key) + " answered " + std::to_string(c.boundaryAnswer));
    ASSERT_EQ(Start({.text = "ab cd", .cursor = 3, .notify = RecordingNotify}), kEditGoesOn);
    notified.clear();
    answer = [&](int16_t code, int16_t) -> int16_t {
      if (code == kNotifyWordLeft || code == kNotifyWordRight) return 1;
      return c.boundaryAnswer;
    };
    EXPECT_EQ(EditKey(c.key), c.result);
    answer = nullptr;
    EXPECT_EQ(EditCursor(), c.cursor);
    EXPECT_EQ(notified.back(), c.asked);
    EXPECT_EQ(EditResult() != nullptr, c.result != kEditGoesOn);
  }
}

// The usual word notify: go on until the first non-blank after a blank.
bool sawBlank = false;
int16_t WordNotify(int16_t code, int16_t value) {
  if (code != kNotifyWordLeft && code != kNotifyWordRight) return 0;
  if (value == 0) {
    sawBlank = false;
    return 0;
  }
  if (value == ' ') sawBlank = true;
  return sawBlank && value != ' ' ? 0 : 1;
}

TEST_F(LineEditor, WordMotionFollowsTheCallersWords) {
  ASSERT_EQ(Start({.text = "ab  cd ef", .notify = WordNotify}), kEditGoesOn);
  Keys({kKeyCtrlRight});
  EXPECT_EQ(EditCursor(), 4);
  ExpectCursorAt(kCol + 4);
  Keys({kKeyCtrlRight});
  EXPECT_EQ(EditCursor(), 7);
  Keys({kKeyCtrlLeft});
  EXPECT_EQ(EditCursor(), 5);
}

TEST_F(LineEditor, DelAtTheEndLetsTheCallerJoinText) {
  ASSERT_EQ(Start({.text = "abc", .notify = RecordingNotify}), kEditGoesOn);
  Keys({kKeyEnd, kKeyDel});
  EXPECT_EQ(notified, (std::vector<Notified>{{kNotifyDeleteAtEnd, 7}}));
  EXPECT_EQ(Text(), "abc");

  answer = [](int16_t code, int16_t) -> int16_t {
    if (code != kNotifyDeleteAtEnd) return 0;
    EditPutText("XY");
    return 1;
  };
  Keys({kKeyRight, kKeyDel});
  EXPECT_EQ(Text(), "abc XY");
  EXPECT_EQ(EditCursor(), 4);
  EXPECT_EQ(Shown(10), "abc XY    ");
  ExpectCursorAt(kCol + 4);
  // The joined text is real text now: Del closes up over it.
  Keys({kKeyDel});
  EXPECT_EQ(Text(), "abc Y");
}

// A blank inserted into the middle lengthens the text; the next insert must see the field full.
TEST_F(LineEditor, AFullFieldAsksBeforeDroppingItsLastCharacter) {
  ASSERT_EQ(Start({.text = "abcd", .length = 6, .width = 5, .notify = RecordingNotify}),
            kEditGoesOn);
  answer = [](int16_t code, int16_t) -> int16_t { return code == kNotifyFull ? 1 : 0; };
  Keys({kKeyRight, ' '});
  EXPECT_EQ(Text(), "a bcd");
  EXPECT_TRUE(notified.empty());
  Keys({'x'});
  EXPECT_EQ(notified, (std::vector<Notified>{{kNotifyFull, 'd'}}));
  EXPECT_EQ(Text(), "a bcd");
  EXPECT_EQ(EditCursor(), 2);

  answer = nullptr;
  Keys({'x'});
  EXPECT_EQ(Text(), "a xbc");
  EXPECT_EQ(EditCursor(), 3);
}

KeyCode UpperCase(KeyCode key) {
  return key >= 'a' && key <= 'z' ? KeyCode(key - 'a' + 'A') : key;
}
KeyCode LineFeedIsEnter(KeyCode key) {
  return key == kKeyLineFeed ? kKeyEnter : key;
}
int16_t DigitsOnly(KeyCode key) {
  return key >= '0' && key <= '9';
}
constexpr int16_t kHelpEnd = 99;
int16_t EndOnF1(KeyCode key) {
  return key == kKeyF1 ? kHelpEnd : 0;
}

TEST_F(LineEditor, CallbacksTranslateFilterAndEndKeys) {
  ASSERT_EQ(Start({.translate = UpperCase}), kEditGoesOn);
  // translate sees only the low byte of a key.
  Keys({'a', 'b', '1', 0x1E61});
  EXPECT_EQ(Text(), "AB1A");

  ASSERT_EQ(Start({.accept = DigitsOnly}), kEditGoesOn);
  Keys({'a', '5', 'b', '7'});
  EXPECT_EQ(Text(), "57");
  EXPECT_EQ(EditCursor(), 2);

  ASSERT_EQ(Start({.translate = LineFeedIsEnter}), kEditGoesOn);
  Keys({'q'});
  EXPECT_EQ(EditKey(kKeyLineFeed), kEditAccepted);
  EXPECT_STREQ(EditResult(), "q");

  ASSERT_EQ(Start({.text = "ab", .keyHook = EndOnF1}), kEditGoesOn);
  Keys({kKeyEnd, 'c'});
  EXPECT_EQ(EditKey(kKeyF1), kHelpEnd);
  EXPECT_STREQ(EditResult(), "abc");
  ExpectField(10, kDoneAttr);
}

TEST_F(LineEditor, PutTextWritesAtTheMarkWithinTheField) {
  ASSERT_EQ(Start({.text = "abcdef"}), kEditGoesOn);
  Keys({kKeyRight, kKeyRight});
  EditPutText("XYZ");
  EXPECT_EQ(Text(), "abXYZf");
  EXPECT_EQ(EditCursor(), 2);
  EXPECT_EQ(Shown(10), "abXYZf    ");
  ExpectCursorAt(kCol + 2);
  EditPutText(nullptr);
  EditPutText("");
  EXPECT_EQ(Text(), "abXYZf");

  ASSERT_EQ(Start({.text = "abc", .length = 6, .width = 5}), kEditGoesOn);
  Keys({kKeyEnd});
  EditPutText("123456");
  EXPECT_EQ(Text(), "abc12");
  EXPECT_EQ(EditBuffer()[6], '\0');
  EXPECT_EQ(EditKey(kKeyEnter), kEditAccepted);
  const std::vector<uint16_t> before = screen_.Cells();
  EditPutText("zz");
  EXPECT_STREQ(EditResult(), "abc12");
  EXPECT_EQ(screen_.Cells(), before);
}

TEST_F(LineEditor, SetCursorStaysInTheFieldWithoutDrawing) {
  ASSERT_EQ(Start({.text = "abc"}), kEditGoesOn);
  for (auto [index, want] : {std::pair{-5, 0}, {4, 4}, {9, 9}, {10, 9}, {300, 9}}) {
    EditSetCursor(int16_t(index));
    EXPECT_EQ(EditCursor(), want) << index;
  }
  ExpectCursorAt(kCol);
  Keys({'x'});
  EXPECT_EQ(Text(), "abc      x");
}

}  // namespace
