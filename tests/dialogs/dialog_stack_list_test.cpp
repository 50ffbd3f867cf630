// Pick lists in a running dialog: entering a list with Enter, its hot key or the focus, moving in
// it, leaving with Enter, line feed or Esc (which puts the rows back), the action and the Esc flag
// it sees, keys that stay in the list, the type-ahead emptied on leaving, the scroll arrows kept
// on the frame, and a dialog opened over an active list.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dialogs/choice_group.h"
#include "dialogs/dialog_fixture.h"
#include "dialogs/dialog_model.h"
#include "dialogs/dialog_stack.h"
#include "dialogs/pick_list.h"
#include "screen/colours.h"

namespace {

using dialogtest::CharKey;
using dialogtest::DialogMachine;
using dialogtest::kKeyWordDown;
using dialogtest::kKeyWordEnd;
using dialogtest::kKeyWordEnter;
using dialogtest::kKeyWordEsc;
using dialogtest::kKeyWordLineFeed;
using dialogtest::kKeyWordRight;
using dialogtest::kKeyWordTab;
using dialogtest::kKeyWordUp;

const char* const kTasks[] = {
    "Copy Program Files",      "Install Pointing Device", "Install Display Driver",
    "Install Hardcopy Driver", "Installation Summary",    "Check the Diskettes",
    "Read the Release Notes",  "Return to DOS",           nullptr};
const char kList[] = " Tasks ";

// What the list's action saw each time it ran: the list's row and the Esc flag.
struct Seen {
  int16_t row;
  int16_t escapeUsed;
  bool operator==(const Seen&) const = default;
};
std::vector<Seen> seen;
std::vector<std::string> calls;
int16_t menu = kNoDialog;
int16_t listValue = 0;
const char* focusFromAction = nullptr;

int16_t ListAction() {
  seen.push_back({int16_t(DialogGetValue(menu, kList)), DialogEscapeUsed()});
  if (focusFromAction) DialogSetFocus(menu, focusFromAction, 1);
  return listValue;
}
int16_t CancelAction() {
  calls.push_back("cancel");
  return kDialogCancelled;
}

class DialogLoopList : public ::testing::Test {
 protected:
  DialogLoopList() {
    SetStatusLine(0, 24, 0, 0);
    seen.clear();
    calls.clear();
    listValue = 0;
    focusFromAction = nullptr;
    EXPECT_EQ(DialogCreate(&menu, " Main Menu ", 10, 3, 12, 50, 3, kDialogColourSet, nullptr, 0, 0),
              kDialogOk);
    // Rows 4-10 and columns 12-42: five rows of text, the arrows on column 42.
    EXPECT_EQ(DialogAddList(menu, kList, 2, 1, 6, 30, ListAction, kTasks, 0), kDialogOk);
    EXPECT_EQ(DialogAddButton(menu, " OK ", 36, 2, DialogAcceptAction, 0), kDialogOk);
    EXPECT_EQ(DialogAddButton(menu, "Cancel", 36, 6, CancelAction, 0), kDialogOk);
  }

  void RunUntilKeysRunOut() { EXPECT_THROW(DialogRun(), pc::KeyboardExhausted); }

  int16_t Top() {
    int16_t top = 0;
    PickListGetState(UsedDialog(menu)->items[0].list, nullptr, &top, nullptr);
    return top;
  }

  DialogMachine m;
};

TEST_F(DialogLoopList, GoldenAnEnteredListShowsItsScrollBarAndCurrentRow) {
  ASSERT_EQ(DialogOpen(menu, nullptr), kDialogOk);
  EXPECT_EQ(m.Text(3, 15),
            "          ╔═══════════════════ Main Menu ═══════════════════╗\n"
            "          ║ ╔ Tasks ══════════════════════╗                 ║\n"
            "          ║ ║►Copy Program Files          ║   ┌────╖        ║\n"
            "          ║ ║ Install Pointing Device     ║   │ OK ║        ║\n"
            "          ║ ║ Install Display Driver      ║   ╘════╝        ║\n"
            "          ║ ║ Install Hardcopy Driver     ║                 ║\n"
            "          ║ ║ Installation Summary        ║   ┌──────╖      ║\n"
            "          ║ ╚═════════════════════════════▼   │Cancel║      ║\n"
            "          ║                                   ╘══════╝      ║\n"
            "          ║                                                 ║\n"
            "          ║                                                 ║\n"
            "          ║                                                 ║\n"
            "          ╚═════════════════════════════════════════════════╝\n");

  m.Press({kKeyWordEnter, kKeyWordEnd, kKeyWordUp});
  RunUntilKeysRunOut();
  EXPECT_EQ(m.Text(4, 11),
            "          ║ ╔ Tasks ══════════════════════▲                 ║\n"
            "          ║ ║ Install Hardcopy Driver     ▒   ┌────╖        ║\n"
            "          ║ ║ Installation Summary        ▒   │ OK ║        ║\n"
            "          ║ ║ Check the Diskettes         ▒   ╘════╝        ║\n"
            "          ║ ║►Read the Release Notes      █                 ║\n"
            "          ║ ║ Return to DOS               ▒   ┌──────╖      ║\n"
            "          ║ ╚═════════════════════════════↓   │Cancel║      ║\n"
            "          ║                                   ╘══════╝      ║\n");
  // The current row and the thumb in the current role, the other rows and the track in the
  // normal one.
  const std::map<uint8_t, char> roles = {{0x70, 'n'}, {0x7E, 'c'}};
  EXPECT_EQ(m.AttrMap(8, 13, 42, roles), std::string(30, 'c'));
  EXPECT_EQ(m.AttrMap(7, 13, 42, roles), std::string(30, 'n'));
  EXPECT_EQ(m.AttrMap(9, 42, 42, roles), "n");
  EXPECT_EQ(m.AttrMap(8, 42, 42, roles), "c");
}

TEST_F(DialogLoopList, LeavingKeepsOrPutsBackTheRowsAndCallsTheAction) {
  struct Case {
    const char* what;
    uint16_t leave;
    Seen after;
    int16_t top;
  };
  const Case cases[] = {
      {"Enter keeps the row", kKeyWordEnter, {6, 0}, 2},
      {"line feed keeps the row", kKeyWordLineFeed, {6, 0}, 2},
      {"Esc puts back row and top", kKeyWordEsc, {1, 1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DialogMachine fresh;
    SetStatusLine(0, 24, 0, 0);
    seen.clear();
    ASSERT_EQ(DialogCreate(&menu, " Main Menu ", 10, 3, 12, 50, 3, kDialogColourSet, nullptr, 0, 0),
              kDialogOk);
    ASSERT_EQ(DialogAddList(menu, kList, 2, 1, 6, 30, ListAction, kTasks, 0), kDialogOk);
    ASSERT_EQ(DialogSetListRow(menu, kList, 1), kDialogOk);
    ASSERT_EQ(DialogOpen(menu, nullptr), kDialogOk);
    fresh.Press({kKeyWordEnter});
    for (int i = 0; i < 5; ++i) fresh.Press({kKeyWordDown});
    fresh.Press({c.leave});
    EXPECT_THROW(DialogRun(), pc::KeyboardExhausted);
    EXPECT_EQ(seen, std::vector<Seen>{c.after});
    EXPECT_EQ(DialogEscapeUsed(), c.after.escapeUsed);
    int16_t top = -1;
    PickListGetState(UsedDialog(menu)->items[0].list, nullptr, &top, nullptr);
    EXPECT_EQ(top, c.top);
    // Left, the list is unfocused again: no highlight, arrows only on the frame line.
    const int16_t row = int16_t(4 + 1 + c.after.row - c.top);
    EXPECT_EQ(fresh.AttrMap(row, 14, 41, {{0x70, 'n'}}), std::string(28, 'n'));
    EXPECT_EQ(fresh.Text(row, 42, 42), "║");
    EXPECT_EQ(fresh.ErrorBeeps(), 0);
  }
}

TEST_F(DialogLoopList, AListEnteredThroughTheFocusTakesTheKeysAtOnce) {
  ASSERT_EQ(DialogOpen(menu, "Cancel"), kDialogOk);
  ASSERT_EQ(DialogSetFocus(menu, kList, 1), kDialogOk);
  m.Press({kKeyWordDown, kKeyWordDown, kKeyWordUp});
  RunUntilKeysRunOut();
  EXPECT_EQ(DialogGetValue(menu, kList), 1);
  EXPECT_TRUE(seen.empty());

  m.Press({kKeyWordEsc});
  RunUntilKeysRunOut();
  EXPECT_EQ(seen, (std::vector<Seen>{{0, 1}}));
  EXPECT_EQ(DialogGetValue(menu, kList), 0);
}

TEST_F(DialogLoopList, KeysThatDoNotMoveStayInTheListAndBeep) {
  ASSERT_EQ(DialogOpen(menu, nullptr), kDialogOk);
  m.Press({kKeyWordEnter, kKeyWordTab, kKeyWordRight, kKeyWordUp, CharKey('x')});
  RunUntilKeysRunOut();
  EXPECT_EQ(m.ErrorBeeps(), 4);
  EXPECT_TRUE(seen.empty());
  // Still in the list: Enter leaves it rather than choosing the next item.
  m.Press({kKeyWordEnter});
  RunUntilKeysRunOut();
  EXPECT_EQ(seen, (std::vector<Seen>{{0, 0}}));
  EXPECT_TRUE(calls.empty());
}

TEST_F(DialogLoopList, TypedLettersAreForgottenWhenTheListIsLeft) {
  ASSERT_EQ(DialogOpen(menu, nullptr), kDialogOk);
  // "in" finds the first Install entry; left and entered again, "r" starts afresh.
  m.Press({kKeyWordEnter});
  m.Type("in");
  m.Press({kKeyWordEnter, kKeyWordEnter});
  m.Type("r");
  m.Press({kKeyWordEnter});
  RunUntilKeysRunOut();
  EXPECT_EQ(seen, (std::vector<Seen>{{1, 0}, {6, 0}}));
  EXPECT_EQ(m.ErrorBeeps(), 0);
}

TEST_F(DialogLoopList, MovingBetweenItemsKeepsTheListsArrowsOnItsFrame) {
  ASSERT_EQ(DialogSetListRow(menu, kList, 7), kDialogOk);
  ASSERT_EQ(DialogOpen(menu, nullptr), kDialogOk);
  EXPECT_EQ(m.Text(4, 42, 42), "▲");
  m.Press({kKeyWordRight});
  RunUntilKeysRunOut();
  EXPECT_EQ(m.Text(4, 12, 42), "┌ Tasks ──────────────────────▲");
  m.Press({kKeyWordDown, kKeyWordDown});
  RunUntilKeysRunOut();
  EXPECT_EQ(m.Text(4, 12, 42), "╔ Tasks ══════════════════════▲");
}

// A move that ends on the list it started from repaints the list's frame all the same, so the
// arrows come again with it.
TEST_F(DialogLoopList, AMoveThatStaysOnTheListKeepsItsArrows) {
  // Up leads nowhere, Right back to the list itself.
  DialogSetItemKeys(menu, kList, nullptr, "no such item", nullptr, nullptr, kList);
  // Row 5 shows rows 1 to 5: more above and more below.
  ASSERT_EQ(DialogSetListRow(menu, kList, 5), kDialogOk);
  ASSERT_EQ(DialogOpen(menu, nullptr), kDialogOk);
  const struct {
    const char* what;
    uint16_t key;
  } cases[] = {
      {"Home on the first item", dialogtest::kKeyWordHome},
      {"a refused link", kKeyWordUp},
      {"a link back to the list itself", kKeyWordRight},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(DialogDrawItem(menu, 0), kDialogOk);
    ASSERT_EQ(m.Text(4, 42, 42), "▲");
    m.Press({c.key});
    RunUntilKeysRunOut();
    EXPECT_EQ(m.Text(4, 12, 42), "╔ Tasks ══════════════════════▲");
    EXPECT_EQ(m.Text(10, 12, 42), "╚═════════════════════════════▼");
    int16_t current = kNoCurrentChoice;
    ChoiceGroupGetCurrent(UsedDialog(menu)->group, &current);
    EXPECT_EQ(current, 0);
  }
  EXPECT_EQ(m.ErrorBeeps(), 0);
}

TEST_F(DialogLoopList, AnActionsNegativeValueClosesTheDialog) {
  listValue = kDialogAccepted;
  ASSERT_EQ(DialogOpen(menu, nullptr), kDialogOk);
  m.Press({kKeyWordEnter, kKeyWordDown, kKeyWordEnter});
  DialogRun();
  EXPECT_EQ(DialogResult(menu), kDialogAccepted);
  EXPECT_EQ(DialogIsOpen(), 0);
}

TEST_F(DialogLoopList, AnActionSendsTheUserOnUnlessADialogIsOpening) {
  focusFromAction = "Cancel";
  ASSERT_EQ(DialogOpen(menu, nullptr), kDialogOk);
  m.Press({kKeyWordEnter, kKeyWordEnter});
  RunUntilKeysRunOut();
  EXPECT_EQ(calls, std::vector<std::string>{"cancel"});

  // Opening another dialog over the entered list leaves it as with Esc; the action runs, but
  // nothing is entered while the dialog opens.
  calls.clear();
  seen.clear();
  ASSERT_EQ(DialogSetFocus(menu, kList, 1), kDialogOk);
  m.Press({kKeyWordDown, kKeyWordDown});
  RunUntilKeysRunOut();
  int16_t other = kNoDialog;
  ASSERT_EQ(DialogCreate(&other, " Other ", 20, 15, 5, 20, 1, kDialogColourSet, nullptr, 0, 0),
            kDialogOk);
  ASSERT_EQ(DialogAddButton(other, " OK ", 2, 1, DialogAcceptAction, 0), kDialogOk);
  ASSERT_EQ(DialogOpen(other, nullptr), kDialogOk);
  EXPECT_EQ(seen, (std::vector<Seen>{{0, 1}}));
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(DialogTop(), other);
  m.Press({kKeyWordEnter});
  RunUntilKeysRunOut();
  EXPECT_EQ(DialogTop(), menu);
}

}  // namespace
