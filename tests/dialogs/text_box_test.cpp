// The installer's one-line prompt box in a running dialog: entered at once through the focus,
// edited in overwrite mode, left with Enter or Esc with the action checking the text and sending
// the user back, keys that keep editing, Esc that cancels the line, help, and dialogs opened,
// closed or destroyed over a box being edited.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dialogs/choice_group.h"
#include "dialogs/dialog_fixture.h"
#include "dialogs/dialog_model.h"
#include "dialogs/dialog_stack.h"
#include "dialogs/text_box.h"
#include "screen/colours.h"
#include "screen/line_editor.h"

namespace {

using dialogtest::CharKey;
using dialogtest::DialogMachine;
using dialogtest::kKeyWordCtrlPgDn;
using dialogtest::kKeyWordCtrlPgUp;
using dialogtest::kKeyWordDown;
using dialogtest::kKeyWordEnter;
using dialogtest::kKeyWordEsc;
using dialogtest::kKeyWordF1;
using dialogtest::kKeyWordLineFeed;
using dialogtest::kKeyWordPgDn;
using dialogtest::kKeyWordPgUp;
using dialogtest::kKeyWordRight;
using dialogtest::kKeyWordUp;

constexpr uint16_t kKeyWordCtrlK = 0x250B;
constexpr const char* kBox = "Directory";
constexpr int16_t kLineLength = 40;

char directory[kLineLength + 1];
char* lines[] = {directory};
int16_t prompt = kNoDialog;

// What the action saw each time: the text and the Esc flag.
struct Seen {
  std::string text;
  int16_t escapeUsed;
  bool operator==(const Seen&) const = default;
};
std::vector<Seen> seen;
std::vector<std::string> topics;

// The installer's check of a typed value: an empty one sends the user back into the box.
int16_t CheckDirectory() {
  seen.push_back({directory, DialogEscapeUsed()});
  if (DialogEscapeUsed()) return kDialogCancelled;
  if (directory[0] == '\0') {
    DialogSetFocus(prompt, kBox, 1);
    return 0;
  }
  return kDialogAccepted;
}

int16_t Help(const char* topic) {
  topics.emplace_back(topic ? topic : "(none)");
  return 0;
}

class PromptBoxTest : public ::testing::Test {
 protected:
  PromptBoxTest() {
    SetStatusLine(0, 24, 0, 0);
    seen.clear();
    topics.clear();
    snprintf(directory, sizeof directory, "%s", "C:\\ZOLT");
    m.FillPattern();
    before = m.Cells();
  }

  // The destination prompt: a text over a one-line box at rows 9-11, columns 12-54, and an OK
  // button; the box is entered as soon as the dialog is open.
  void Open(uint16_t flags = kTextBoxPromptFlags, char** boxLines = lines, int16_t count = 1) {
    ASSERT_EQ(
        DialogCreate(&prompt, " Destination ", 10, 6, 8, 58, 2, kDialogColourSet, nullptr, 1, 0),
        kDialogOk);
    ASSERT_EQ(DialogSetText(prompt, 0, 2, 1, "Enter the destination directory:"), kDialogOk);
    ASSERT_EQ(DialogAddTextBox(prompt, kBox, 2, 3, 2, 42, CheckDirectory, boxLines, count,
                               kLineLength, flags),
              kDialogOk);
    ASSERT_EQ(DialogAddButton(prompt, " OK ", 48, 3, DialogAcceptAction, 0), kDialogOk);
    ASSERT_EQ(DialogOpen(prompt, kBox), kDialogOk);
    ASSERT_EQ(DialogSetFocus(prompt, kBox, 1), kDialogOk);
  }

  void RunUntilKeysRunOut() { EXPECT_THROW(DialogRun(), pc::KeyboardExhausted); }

  DialogMachine m;
  std::vector<uint16_t> before;
};

TEST_F(PromptBoxTest, GoldenTheBoxIsEditedAtOnceAndEnterAcceptsTheLine) {
  Open();
  std::string shown;
  for (int row = 6; row <= 14; ++row) shown += m.Text(row, 10, 68) + "\n";
  EXPECT_EQ(shown,
            "╔══════════════════════ Destination ══════════════════════╗\n"
            "║ Enter the destination directory:                        ║\n"
            "║                                                         ║\n"
            "║ ╔═════════════════════════════════════════╗   ┌────╖    ║\n"
            "║ ║C:\\ZOLT                                  ║   │ OK ║    ║\n"
            "║ ╚═════════════════════════════════════════╝   ╘════╝    ║\n"
            "║                                                         ║\n"
            "║                                                         ║\n"
            "╚═════════════════════════════════════════════════════════╝\n");
  EXPECT_EQ(m.AttrMap(10, 12, 54, {{0x70, 'n'}, {0x7E, 'c'}}), "c" + std::string(41, 'c') + "c");
  pc::DisplayState display = m.machine().video().Display();
  EXPECT_TRUE(display.cursorVisible);
  EXPECT_EQ(display.cursorRow, 10);
  EXPECT_EQ(display.cursorCol, 13);
  EXPECT_EQ(uint16_t(display.cursorStart << 8 | display.cursorEnd), kOverwriteCursorShape);

  m.Type("D:\\APPS");
  RunUntilKeysRunOut();
  display = m.machine().video().Display();
  EXPECT_EQ(display.cursorCol, 20);
  EXPECT_EQ(m.Text(10, 13, 20), "D:\\APPS ");

  m.Press({kKeyWordEnter});
  DialogRun();
  EXPECT_EQ(seen, (std::vector<Seen>{{"D:\\APPS", 0}}));
  EXPECT_EQ(DialogResult(prompt), kDialogAccepted);
  EXPECT_EQ(m.Cells(), before);
  EXPECT_EQ(m.ErrorBeeps(), 0);
}

TEST_F(PromptBoxTest, LeavingWithEnterOrEscRunsTheActionEachTime) {
  struct Case {
    const char* what;
    uint16_t flags;
    std::vector<uint16_t> keys;
    Seen after;
    int16_t result;
  };
  const Case cases[] = {
      {"moves keep editing on the line, Enter leaves",
       kTextBoxPromptFlags,
       {CharKey('D'), kKeyWordUp, kKeyWordDown, kKeyWordPgUp, kKeyWordPgDn, CharKey('X'),
        kKeyWordEnter},
       {"DX\\ZOLT", 0},
       kDialogAccepted},
      {"Esc leaves with the typed text",
       kTextBoxPromptFlags,
       {CharKey('D'), kKeyWordEsc},
       {"D:\\ZOLT", 1},
       kDialogCancelled},
      {"line feed leaves as Enter does",
       kTextBoxPromptFlags,
       {CharKey('D'), kKeyWordLineFeed},
       {"D:\\ZOLT", 0},
       kDialogAccepted},
      {"Ctrl-PgDn and Ctrl-PgUp go back to the start of the line",
       kTextBoxPromptFlags,
       {CharKey('D'), kKeyWordCtrlPgDn, CharKey('E'), kKeyWordRight, kKeyWordCtrlPgUp, CharKey('F'),
        kKeyWordEnter},
       {"F:\\ZOLT", 0},
       kDialogAccepted},
      {"a box whose Esc goes to the editor cancels the line",
       kTextBoxPromptFlags | kTextBoxEscKeepsEditing,
       {CharKey('D'), kKeyWordEsc},
       {"C:\\ZOLT", 1},
       kDialogCancelled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DialogMachine fresh;
    SetStatusLine(0, 24, 0, 0);
    seen.clear();
    snprintf(directory, sizeof directory, "%s", "C:\\ZOLT");
    Open(c.flags);
    for (uint16_t key : c.keys) fresh.Press({key});
    DialogRun();
    EXPECT_EQ(seen, std::vector<Seen>{c.after});
    EXPECT_EQ(DialogResult(prompt), c.result);
    EXPECT_EQ(fresh.ErrorBeeps(), 0);
  }
}

TEST_F(PromptBoxTest, AnActionSendsTheUserBackIntoTheBox) {
  Open();
  m.Press({kKeyWordCtrlK, kKeyWordEnter});
  RunUntilKeysRunOut();
  EXPECT_EQ(seen, (std::vector<Seen>{{"", 0}}));
  EXPECT_EQ(DialogTop(), prompt);
  EXPECT_EQ(EditFieldActive(), 1);

  m.Type("A:");
  m.Press({kKeyWordEnter});
  DialogRun();
  EXPECT_EQ(seen, (std::vector<Seen>{{"", 0}, {"A:", 0}}));
  EXPECT_EQ(DialogResult(prompt), kDialogAccepted);
}

TEST_F(PromptBoxTest, HelpKeepsTheLineAndTheCursor) {
  SetHelpHandler(Help);
  Open();
  m.Type("D");
  m.Press({kKeyWordF1});
  m.Type("X");
  m.Press({kKeyWordEnter});
  DialogRun();
  EXPECT_EQ(topics, std::vector<std::string>{"Destination: Directory"});
  EXPECT_EQ(seen, (std::vector<Seen>{{"DX\\ZOLT", 0}}));
}

TEST_F(PromptBoxTest, ADialogOpenedOverTheBoxEndsItsEditAsAccepted) {
  Open();
  m.Type("D");
  RunUntilKeysRunOut();
  int16_t other = kNoDialog;
  ASSERT_EQ(DialogCreate(&other, " Other ", 20, 16, 5, 20, 1, kDialogColourSet, nullptr, 0, 0),
            kDialogOk);
  ASSERT_EQ(DialogAddButton(other, " OK ", 2, 1, DialogAcceptAction, 0), kDialogOk);
  ASSERT_EQ(DialogOpen(other, nullptr), kDialogOk);
  EXPECT_EQ(EditFieldActive(), 0);
  EXPECT_STREQ(directory, "D:\\ZOLT");
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(m.machine().video().Display().cursorVisible);
  EXPECT_EQ(m.AttrMap(10, 13, 20, {{0x70, 'n'}}), std::string(8, 'n'));

  // Back on the prompt, keys go to its group until the box is chosen again.
  m.Press({kKeyWordEnter, kKeyWordRight, CharKey('D'), CharKey('E'), kKeyWordEnter});
  DialogRun();
  EXPECT_EQ(seen, (std::vector<Seen>{{"E:\\ZOLT", 0}}));
}

TEST_F(PromptBoxTest, ClosingOrDestroyingTheDialogEndsTheEdit) {
  Open();
  m.Type("D");
  RunUntilKeysRunOut();
  EXPECT_EQ(DialogClose(prompt), kDialogOk);
  EXPECT_EQ(EditFieldActive(), 0);
  EXPECT_EQ(m.Cells(), before);
  EXPECT_STREQ(directory, "D:\\ZOLT");

  ASSERT_EQ(DialogOpen(prompt, nullptr), kDialogOk);
  ASSERT_EQ(DialogSetFocus(prompt, kBox, 1), kDialogOk);
  EXPECT_EQ(DialogDestroy(prompt), kDialogOk);
  EXPECT_EQ(EditFieldActive(), 0);
  EXPECT_EQ(DialogIsOpen(), 0);
  EXPECT_EQ(m.Cells(), before);
  EXPECT_TRUE(seen.empty());
  m.Press({kKeyWordEnter});
  DialogRun();
  EXPECT_EQ(m.KeysLeft(), 1u);
}

TEST_F(PromptBoxTest, ABoxWithoutLinesCannotBeEntered) {
  char* missing[] = {directory, nullptr};
  {
    DialogMachine fresh;
    Open(kTextBoxPromptFlags, missing, 2);
    EXPECT_EQ(fresh.ErrorBeeps(), 1);
    EXPECT_EQ(EditFieldActive(), 0);
  }
  Open(kTextBoxPromptFlags, nullptr, 0);
  EXPECT_EQ(m.ErrorBeeps(), 1);
  EXPECT_EQ(EditFieldActive(), 0);
  m.Press({kKeyWordEnter, kKeyWordRight, kKeyWordEnter});
  DialogRun();
  EXPECT_EQ(m.ErrorBeeps(), 2);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(DialogResult(prompt), kDialogAccepted);
}

}  // namespace
