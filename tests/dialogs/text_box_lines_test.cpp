// A text box of several lines, driven by keys in a running dialog: moves between lines at the
// ends of a line and with the arrows, the kept or clamped column, splitting and joining lines,
// paging, refused keys, word motion, the insert switch carried over, sideways scrolling shared by
// all lines, and the box drawn with its scroll bar while it is edited.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "dialogs/choice_group.h"
#include "dialogs/dialog_fixture.h"
#include "dialogs/dialog_model.h"
#include "dialogs/dialog_stack.h"
#include "dialogs/text_box.h"
#include "screen/colours.h"

namespace {

using dialogtest::CharKey;
using dialogtest::DialogMachine;
using dialogtest::kKeyWordBackspace;
using dialogtest::kKeyWordCtrlLeft;
using dialogtest::kKeyWordCtrlPgDn;
using dialogtest::kKeyWordCtrlPgUp;
using dialogtest::kKeyWordDel;
using dialogtest::kKeyWordDown;
using dialogtest::kKeyWordEnd;
using dialogtest::kKeyWordEnter;
using dialogtest::kKeyWordIns;
using dialogtest::kKeyWordLineFeed;
using dialogtest::kKeyWordPgDn;
using dialogtest::kKeyWordPgUp;
using dialogtest::kKeyWordRight;
using dialogtest::kKeyWordUp;

constexpr const char* kBox = "Notes";
// Typed where the cursor is just before the box is left, so that the lines show where it was.
const uint16_t kMark = CharKey('#');

int leaves = 0;
int16_t LeaveAction() {
  ++leaves;
  return 0;
}

// The caller's line buffers and the dialog that edits them: a box at column 12, row 4 of the
// screen, `rows` text rows high and 19 columns wide, with an OK button beside it.
class NotesDialog {
 public:
  NotesDialog(const std::vector<std::string>& lines, int16_t lineLength, uint16_t flags,
              uint8_t rows = 3, uint8_t width = 20) {
    buffers_.resize(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      snprintf(buffers_[i].data(), buffers_[i].size(), "%s", lines[i].c_str());
      pointers_.push_back(buffers_[i].data());
    }
    EXPECT_EQ(DialogCreate(&dialog, " Editor ", 10, 3, 12, 40, 2, kDialogColourSet, nullptr, 0, 0),
              kDialogOk);
    EXPECT_EQ(DialogAddTextBox(dialog, kBox, 2, 1, uint8_t(rows + 1), width, LeaveAction,
                               pointers_.data(), int16_t(lines.size()), lineLength, flags),
              kDialogOk);
    EXPECT_EQ(DialogAddButton(dialog, " OK ", 30, 1, DialogAcceptAction, 0), kDialogOk);
  }

  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const auto& buffer : buffers_) lines.emplace_back(buffer.data());
    return lines;
  }
  const TextBoxControl& Control() const { return *UsedDialog(dialog)->items[0].textBox; }

  int16_t dialog = kNoDialog;

 private:
  std::vector<std::array<char, 32>> buffers_;
  std::vector<char*> pointers_;
};

struct Case {
  const char* what;
  std::vector<std::string> lines;
  std::vector<uint16_t> keys;  // then line feed leaves the box
  std::vector<std::string> after;
  int16_t current;
  int16_t top = 0;
  int beeps = 0;
  uint16_t flags = 0;
  int16_t lineLength = 8;  // seven editable positions
};

const std::vector<std::string> kThree = {"one", "two", "three"};
const std::vector<std::string> kEight = {"l0", "l1", "l2", "l3", "l4", "l5", "l6", "l7"};

// Columns left..right of rows top..bottom, each row ended by "\n".
std::string Block(const DialogMachine& m, int top, int bottom, int left, int right) {
  std::string text;
  for (int row = top; row <= bottom; ++row) text += m.Text(row, left, right) + "\n";
  return text;
}

std::vector<std::string> Marked(std::vector<std::string> lines, size_t line, size_t at) {
  lines[line].insert(at, "#");
  return lines;
}

void Check(const Case& c) {
  SCOPED_TRACE(c.what);
  DialogMachine m;
  SetStatusLine(0, 24, 0, 0);
  leaves = 0;
  NotesDialog notes(c.lines, c.lineLength, c.flags);
  ASSERT_EQ(DialogOpen(notes.dialog, kBox), kDialogOk);
  ASSERT_EQ(DialogSetFocus(notes.dialog, kBox, 1), kDialogOk);
  for (uint16_t key : c.keys) m.Press({key});
  m.Press({kKeyWordLineFeed});
  EXPECT_THROW(DialogRun(), pc::KeyboardExhausted);
  EXPECT_EQ(leaves, 1) << "the box was left by the line feed alone";
  EXPECT_EQ(notes.Lines(), c.after);
  EXPECT_EQ(DialogGetValue(notes.dialog, kBox), c.current);
  EXPECT_EQ(notes.Control().top, c.top);
  EXPECT_EQ(m.ErrorBeeps(), c.beeps);
}

TEST(TextBoxLines, MovesAtTheEndsOfALine) {
  const Case cases[] = {
      {"Right at the last position goes to the start of the next line",
       {"abcdefg", "two", "three"},
       {kKeyWordEnd, kKeyWordRight, kMark},
       {"abcdefg", "#two", "three"},
       1},
      {"Backspace at the start of a line goes after the text of the one above",
       kThree,
       {kKeyWordDown, kKeyWordBackspace, kMark},
       Marked(kThree, 0, 3),
       0},
      {"Ctrl-Left at the start of a line does the same",
       kThree,
       {kKeyWordDown, kKeyWordCtrlLeft, kMark},
       Marked(kThree, 0, 3),
       0},
      {"Backspace at the start of the first line stays",
       kThree,
       {kKeyWordBackspace, kMark},
       Marked(kThree, 0, 0),
       0},
      {"Right at the end of the last line stays",
       {"one", "two", "abcdefg"},
       {kKeyWordDown, kKeyWordDown, kKeyWordEnd, kKeyWordRight, kKeyWordBackspace, kMark},
       {"one", "two", "abcdef#"},
       2},
  };
  for (const Case& c : cases) Check(c);
}

TEST(TextBoxLines, ArrowsAndPages) {
  const Case cases[] = {
      {"Down on the last line stays",
       kThree,
       {kKeyWordDown, kKeyWordDown, kKeyWordDown, kMark},
       Marked(kThree, 2, 0),
       2},
      {"Up on the first line stays", kThree, {kKeyWordUp, kMark}, Marked(kThree, 0, 0), 0},
      {"the column is kept on the next line",
       {"abcde", "ab", "x"},
       {kKeyWordEnd, kKeyWordDown, kMark},
       {"abcde", "ab   #", "x"},
       1},
      {"or clamped to its text",
       {"abcde", "ab", "x"},
       {kKeyWordEnd, kKeyWordDown, kMark},
       {"abcde", "ab#", "x"},
       1,
       0,
       0,
       kTextBoxClampColumn},
      {"Down past the last row scrolls the view",
       kEight,
       {kKeyWordDown, kKeyWordDown, kKeyWordDown, kKeyWordDown},
       kEight,
       4,
       2},
      {"PgDn moves a page", kEight, {kKeyWordPgDn}, kEight, 3, 1},
      {"and to the last line near the end", kEight, {kKeyWordPgDn, kKeyWordPgDn}, kEight, 7, 5},
      {"PgUp moves a page back", kEight, {kKeyWordCtrlPgDn, kKeyWordPgUp}, kEight, 4, 4},
      {"and to the first line near the top",
       kEight,
       {kKeyWordCtrlPgDn, kKeyWordPgUp, kKeyWordPgUp, kKeyWordPgUp},
       kEight,
       0,
       0},
      {"Ctrl-PgDn goes to the start of the last line",
       kEight,
       {kKeyWordEnd, kKeyWordCtrlPgDn, kMark},
       Marked(kEight, 7, 0),
       7,
       5},
      {"Ctrl-PgUp to the start of the first",
       kEight,
       {kKeyWordCtrlPgDn, kKeyWordEnd, kKeyWordCtrlPgUp, kMark},
       Marked(kEight, 0, 0),
       0,
       0},
  };
  for (const Case& c : cases) Check(c);
}

TEST(TextBoxLines, SplitsAndJoins) {
  const std::vector<std::string> freeLast = {"one", "two", "three", ""};
  const Case cases[] = {
      {"Enter splits at the cursor when the last line is free",
       freeLast,
       {kKeyWordRight, kKeyWordEnter, kMark},
       {"o", "#ne", "two", "three"},
       1},
      {"a blank last line is free too",
       {"one", "two", "   "},
       {kKeyWordEnd, kKeyWordEnter, kMark},
       {"one", "#", "two"},
       1},
      {"without a free last line Enter beeps and moves down",
       kThree,
       {kKeyWordRight, kKeyWordEnter, kMark},
       Marked(kThree, 1, 0),
       1,
       0,
       1},
      {"Enter on the last line beeps and stays",
       kThree,
       {kKeyWordDown, kKeyWordDown, kKeyWordRight, kKeyWordEnter, kMark},
       {"one", "two", "t#hree"},
       2,
       0,
       1},
      {"Del at the end of the text pulls the next line up",
       kThree,
       {kKeyWordEnd, kKeyWordDel, kMark},
       {"one#two", "three", ""},
       0},
      {"a next line longer than the room keeps the rest",
       {"abcdef", "xyz", ""},
       {kKeyWordEnd, kKeyWordDel},
       {"abcdefx", "yz", ""},
       0},
      {"Del at the end of the last line changes nothing",
       kThree,
       {kKeyWordDown, kKeyWordDown, kKeyWordEnd, kKeyWordDel, kMark},
       {"one", "two", "three#"},
       2},
  };
  for (const Case& c : cases) Check(c);
}

TEST(TextBoxLines, KeysWithinALine) {
  const Case cases[] = {
      {"a full line refuses another character",
       {"abcdefg", "two"},
       {CharKey('x')},
       {"abcdefg", "two"},
       0,
       0,
       1},
      {"word motion stops after a blank",
       {"ab cd", "two"},
       {kKeyWordEnd, kKeyWordCtrlLeft, kKeyWordCtrlLeft, kMark},
       {"a#b cd", "two"},
       0},
      {"the insert switch carries over to the next line",
       kThree,
       {kKeyWordIns, kKeyWordDown, kMark},
       {"one", "#wo", "three"},
       1},
      {"a box may start in overwrite",
       kThree,
       {kKeyWordDown, kMark},
       {"one", "#wo", "three"},
       1,
       0,
       0,
       kTextBoxOverwrite},
  };
  for (const Case& c : cases) Check(c);
}

TEST(TextBoxLines, GoldenAnEditedBoxWithItsScrollBar) {
  DialogMachine m;
  SetStatusLine(0, 24, 0, 0);
  NotesDialog notes(kEight, 8, 0);
  ASSERT_EQ(DialogOpen(notes.dialog, nullptr), kDialogOk);
  m.Press({kKeyWordEnter, kKeyWordDown, kKeyWordDown, kKeyWordDown, kKeyWordDown});
  EXPECT_THROW(DialogRun(), pc::KeyboardExhausted);
  EXPECT_EQ(Block(m, 3, 9, 10, 50),
            "╔════════════════ Editor ═══════════════╗\n"
            "║ ╔Notes══════════════▲       ┌────╖    ║\n"
            "║ ║l2                 ▒       │ OK ║    ║\n"
            "║ ║l3                 █       ╘════╝    ║\n"
            "║ ║l4                 ▒                 ║\n"
            "║ ╚═══════════════════▼                 ║\n"
            "║                                       ║\n");
  // Every visible line in the current role while the box is edited; the cursor on line 4.
  for (int row = 5; row <= 7; ++row)
    EXPECT_EQ(m.AttrMap(row, 13, 31, {{0x7E, 'c'}}), std::string(19, 'c')) << row;
  const pc::DisplayState shown = m.machine().video().Display();
  EXPECT_EQ(shown.cursorRow, 7);
  EXPECT_EQ(shown.cursorCol, 13);

  // Left, the lines are in the normal role and the frame has no scroll bar.
  m.Press({kKeyWordLineFeed});
  EXPECT_THROW(DialogRun(), pc::KeyboardExhausted);
  EXPECT_EQ(Block(m, 4, 8, 12, 32),
            "╔Notes══════════════╗\n"
            "║l2                 ║\n"
            "║l3                 ║\n"
            "║l4                 ║\n"
            "╚═══════════════════╝\n");
  for (int row = 5; row <= 7; ++row)
    EXPECT_EQ(m.AttrMap(row, 13, 31, {{0x70, 'n'}}), std::string(19, 'n')) << row;
}

TEST(TextBoxLines, ALineScrolledSidewaysTakesTheOtherLinesAlong) {
  DialogMachine m;
  SetStatusLine(0, 24, 0, 0);
  // Five text columns over lines of up to 20 characters.
  NotesDialog notes({"abcdefgh", "12345678", "x"}, 21, 0, 3, 6);
  ASSERT_EQ(DialogOpen(notes.dialog, nullptr), kDialogOk);
  m.Press({kKeyWordEnter, kKeyWordEnd});
  EXPECT_THROW(DialogRun(), pc::KeyboardExhausted);
  // The cursor after the eighth character shows on the last column: four columns scrolled.
  EXPECT_EQ(m.Text(5, 13, 17), "efgh ");
  EXPECT_EQ(m.Text(6, 13, 17), "5678 ");
  EXPECT_EQ(m.Text(7, 13, 17), "     ");
  const pc::DisplayState shown = m.machine().video().Display();
  EXPECT_EQ(shown.cursorRow, 5);
  EXPECT_EQ(shown.cursorCol, 17);
}

}  // namespace
