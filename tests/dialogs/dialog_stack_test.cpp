// The dialog stack and the modal loop with buttons: opening and its refusals, actions and their
// values, Esc and hot keys, silent refusals, stacked dialogs closing from the top down with the
// screen put back, close handlers and the re-entrant close, destroying a shown dialog, focus,
// and the help-key hook the stack borrows.
#include "dialogs/dialog_stack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/choice_group.h"
#include "dialogs/choice_group_table.h"
#include "dialogs/dialog_fixture.h"
#include "dialogs/dialog_model.h"
#include "screen/colours.h"
#include "screen/cursor.h"

namespace {

using dialogtest::CharKey;
using dialogtest::DialogMachine;
using dialogtest::kKeyWordDown;
using dialogtest::kKeyWordEnter;
using dialogtest::kKeyWordEsc;
using dialogtest::kKeyWordF2;
using dialogtest::kKeyWordLeft;
using dialogtest::kKeyWordRight;
using dialogtest::kKeyWordTab;
using dialogtest::kKeyWordUp;

constexpr uint8_t kColour = kDialogColourSet;

// What the actions and close handlers did, in order.
std::vector<std::string> calls;
int16_t okValue = kDialogAccepted;
int16_t lowerDialog = kNoDialog;
int16_t upperDialog = kNoDialog;

int16_t OkAction() {
  calls.push_back("ok");
  return okValue;
}
int16_t CancelAction() {
  calls.push_back("cancel");
  return DialogCancelAction();
}
int16_t OpenUpperAction() {
  calls.push_back("open upper");
  EXPECT_EQ(DialogOpen(upperDialog, nullptr), kDialogOk);
  return 0;
}
int16_t LowerClosed() {
  calls.push_back("lower closed");
  return 7;
}
int16_t UpperClosed() {
  calls.push_back("upper closed");
  return 8;
}
// Closing again from inside the close meets the dialog that is closing and stops there.
int16_t UpperClosesAgain() {
  calls.push_back("upper closes again");
  EXPECT_EQ(DialogClose(upperDialog), kDialogOk);
  EXPECT_EQ(DialogClose(lowerDialog), kDialogOk);
  return 9;
}

class DialogStackTest : public ::testing::Test {
 protected:
  DialogStackTest() {
    SetStatusLine(0, 24, 0, 0);
    calls.clear();
    okValue = kDialogAccepted;
    m.FillPattern();
    before = m.Cells();
  }

  // " Options " over rows 3-11 with " OK " and "Cancel"; the actions are given.
  int16_t Buttons(const char* title, uint8_t left, uint8_t top, DialogAction ok,
                  DialogAction cancel, DialogCloseHandler closed = nullptr) {
    int16_t d = kNoDialog;
    EXPECT_EQ(DialogCreate(&d, title, left, top, 8, 40, 2, kColour, closed, 0, 0), kDialogOk);
    EXPECT_EQ(DialogAddButton(d, " OK ", 6, 4, ok, 0), kDialogOk);
    EXPECT_EQ(DialogAddButton(d, "Cancel", 24, 4, cancel, 0), kDialogOk);
    return d;
  }

  int16_t CurrentItem(int16_t d) {
    int16_t current = kNoCurrentChoice;
    ChoiceGroupGetCurrent(UsedDialog(d)->group, &current);
    return current;
  }

  // Columns left..right of rows top..bottom, each row ended by "\n".
  std::string Block(int top, int bottom, int left, int right) const {
    std::string text;
    for (int row = top; row <= bottom; ++row) text += m.Text(row, left, right) + "\n";
    return text;
  }

  // The loop is still serving a dialog when the typed keys run out.
  void RunUntilKeysRunOut() { EXPECT_THROW(DialogRun(), pc::KeyboardExhausted); }

  DialogMachine m;
  std::vector<uint16_t> before;
};

TEST_F(DialogStackTest, EnterOnAnAcceptingButtonClosesTheDialogAndPutsTheScreenBack) {
  const int16_t d = Buttons(" Options ", 10, 3, OkAction, CancelAction);
  CursorOn();
  ASSERT_EQ(DialogOpen(d, nullptr), kDialogOk);
  EXPECT_FALSE(m.machine().video().Display().cursorVisible);
  EXPECT_EQ(DialogTop(), d);
  EXPECT_EQ(DialogIsOpen(), 1);
  EXPECT_EQ(Block(7, 9, 16, 41),
            "╔════╗            ┌──────╖\n"
            "║ OK ║            │Cancel║\n"
            "╚════╝            ╘══════╝\n");

  m.Press({kKeyWordEnter, kKeyWordF2});
  DialogRun();
  EXPECT_EQ(calls, std::vector<std::string>{"ok"});
  EXPECT_EQ(DialogResult(d), kDialogAccepted);
  EXPECT_EQ(DialogIsOpen(), 0);
  EXPECT_EQ(DialogTop(), kNoDialog);
  EXPECT_EQ(m.Cells(), before);
  EXPECT_EQ(m.KeysLeft(), 1u);
  EXPECT_EQ(DialogDestroy(d), kDialogOk);
  EXPECT_EQ(DialogResult(d), kDialogAccepted);
}

TEST_F(DialogStackTest, ValuesThatAreNotNegativeKeepTheDialogOpen) {
  const int16_t d = Buttons(" Options ", 10, 3, OkAction, nullptr);
  okValue = 3;
  ASSERT_EQ(DialogOpen(d, nullptr), kDialogOk);
  m.Press({kKeyWordEnter, kKeyWordEnter, kKeyWordRight, kKeyWordEnter});
  RunUntilKeysRunOut();
  // A button without an action answers 0.
  EXPECT_EQ(calls, (std::vector<std::string>{"ok", "ok"}));
  EXPECT_EQ(DialogResult(d), 0);
  EXPECT_EQ(DialogTop(), d);
  EXPECT_EQ(m.ErrorBeeps(), 0);
}

TEST_F(DialogStackTest, KeysMoveAroundTheRingAndHotKeysChoose) {
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"Right then Enter", {kKeyWordRight, kKeyWordEnter}, {"cancel"}},
      {"Tab twice comes back to OK", {kKeyWordTab, kKeyWordTab, kKeyWordEnter}, {"ok"}},
      {"Up from the first goes to the last", {kKeyWordUp, kKeyWordEnter}, {"cancel"}},
      {"the hot key in lower case", {CharKey('c')}, {"cancel"}},
      {"Esc is nobody's key", {kKeyWordEsc, kKeyWordLeft, kKeyWordEnter}, {"cancel"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DialogMachine fresh;
    SetStatusLine(0, 24, 0, 0);
    calls.clear();
    const int16_t d = Buttons(" Options ", 10, 3, OkAction, CancelAction);
    ASSERT_EQ(DialogOpen(d, nullptr), kDialogOk);
    for (uint16_t key : c.keys) fresh.Press({key});
    DialogRun();
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(fresh.ErrorBeeps(), 0);
  }
}

TEST_F(DialogStackTest, EscChoosesTheButtonThatHasItAmongItsKeys) {
  const int16_t d = Buttons(" Options ", 10, 3, OkAction, DialogCancelAction);
  DialogSetItemKeys(d, "Cancel", "cC\033", nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(DialogOpen(d, nullptr), kDialogOk);
  m.Press({kKeyWordEsc});
  DialogRun();
  EXPECT_EQ(DialogResult(d), kDialogCancelled);
  EXPECT_TRUE(calls.empty());
}

TEST_F(DialogStackTest, ADialogWithoutLinksOrMatchingKeysIgnoresKeysSilently) {
  const int16_t d = Buttons(" Options ", 10, 3, OkAction, CancelAction);
  for (const char* name : {" OK ", "Cancel"})
    DialogSetItemKeys(d, name, "", "none", "none", "none", "none");
  ASSERT_EQ(DialogOpen(d, " OK "), kDialogOk);
  const std::vector<uint16_t> shown = m.Cells();
  m.Press({kKeyWordUp, kKeyWordDown, kKeyWordLeft, kKeyWordRight, kKeyWordTab, CharKey('x'),
           kKeyWordEsc});
  RunUntilKeysRunOut();
  EXPECT_EQ(m.ErrorBeeps(), 0);
  EXPECT_EQ(CurrentItem(d), 0);
  EXPECT_EQ(m.Cells(), shown);
  EXPECT_TRUE(calls.empty());
}

TEST_F(DialogStackTest, OpeningIsRefusedWithoutDrawingAnything) {
  const int16_t d = Buttons(" Options ", 10, 3, OkAction, CancelAction);
  EXPECT_EQ(DialogOpen(d, "Ok"), kDialogNoSuchItem);
  EXPECT_EQ(DialogOpen(17, nullptr), kDialogBadNumber);
  EXPECT_EQ(DialogOpen(3, nullptr), kDialogNotInUse);
  EXPECT_EQ(m.Cells(), before);
  EXPECT_EQ(DialogIsOpen(), 0);

  ASSERT_EQ(DialogOpen(d, "Cancel"), kDialogOk);
  EXPECT_EQ(CurrentItem(d), 1);
  const std::vector<uint16_t> shown = m.Cells();
  EXPECT_EQ(DialogOpen(d, nullptr), kDialogAlreadyOpen);
  EXPECT_EQ(m.Cells(), shown);
  EXPECT_EQ(DialogTop(), d);
}

TEST_F(DialogStackTest, ClosingADialogClosesThoseAboveItFromTheTopDown) {
  lowerDialog = Buttons(" Lower ", 10, 3, OkAction, CancelAction, LowerClosed);
  ASSERT_EQ(DialogOpen(lowerDialog, nullptr), kDialogOk);
  const std::vector<uint16_t> lowerShown = m.Cells();
  upperDialog = Buttons(" Upper ", 20, 8, OkAction, CancelAction, UpperClosed);
  ASSERT_EQ(DialogOpen(upperDialog, nullptr), kDialogOk);
  EXPECT_EQ(DialogTop(), upperDialog);
  EXPECT_EQ(UsedDialog(upperDialog)->below, lowerDialog);

  EXPECT_EQ(DialogClose(lowerDialog), kDialogOk);
  EXPECT_EQ(calls, (std::vector<std::string>{"upper closed", "lower closed"}));
  EXPECT_EQ(DialogResult(upperDialog), 8);
  EXPECT_EQ(DialogResult(lowerDialog), 7);
  EXPECT_EQ(DialogTop(), kNoDialog);
  EXPECT_EQ(m.Cells(), before);

  // Reopened, the upper one alone goes and the lower one is as it was.
  ASSERT_EQ(DialogOpen(lowerDialog, nullptr), kDialogOk);
  ASSERT_EQ(DialogOpen(upperDialog, nullptr), kDialogOk);
  EXPECT_EQ(DialogClose(upperDialog), kDialogOk);
  EXPECT_EQ(DialogTop(), lowerDialog);
  EXPECT_EQ(m.Cells(), lowerShown);
}

TEST_F(DialogStackTest, ACloseThatClosesAgainDoesNotCloseTwice) {
  lowerDialog = Buttons(" Lower ", 10, 3, OkAction, CancelAction, LowerClosed);
  upperDialog = Buttons(" Upper ", 20, 8, OkAction, CancelAction, UpperClosesAgain);
  ASSERT_EQ(DialogOpen(lowerDialog, nullptr), kDialogOk);
  const std::vector<uint16_t> lowerShown = m.Cells();
  ASSERT_EQ(DialogOpen(upperDialog, nullptr), kDialogOk);

  EXPECT_EQ(DialogClose(upperDialog), kDialogOk);
  EXPECT_EQ(calls, std::vector<std::string>{"upper closes again"});
  EXPECT_EQ(DialogResult(upperDialog), 9);
  EXPECT_EQ(UsedDialog(upperDialog)->state, kDialogClosed);
  EXPECT_EQ(DialogTop(), lowerDialog);
  EXPECT_EQ(m.Cells(), lowerShown);
}

TEST_F(DialogStackTest, ClosingADialogThatIsNotOpenLeavesTheStackAlone) {
  lowerDialog = Buttons(" Lower ", 10, 3, OkAction, CancelAction, LowerClosed);
  upperDialog = Buttons(" Upper ", 20, 8, OkAction, CancelAction, UpperClosed);
  // Opened and closed once, the upper dialog remembers an empty stack below it.
  ASSERT_EQ(DialogOpen(upperDialog, nullptr), kDialogOk);
  EXPECT_EQ(DialogClose(upperDialog), kDialogOk);
  ASSERT_EQ(DialogOpen(lowerDialog, nullptr), kDialogOk);
  const std::vector<uint16_t> lowerShown = m.Cells();
  calls.clear();

  EXPECT_EQ(DialogClose(upperDialog), kDialogOk);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(DialogTop(), lowerDialog);
  EXPECT_EQ(m.Cells(), lowerShown);
}

TEST_F(DialogStackTest, AnActionOpensADialogThatTakesTheKeysUntilItCloses) {
  upperDialog = Buttons(" Upper ", 20, 8, OkAction, CancelAction);
  const int16_t d = Buttons(" Lower ", 10, 3, OpenUpperAction, CancelAction);
  ASSERT_EQ(DialogOpen(d, nullptr), kDialogOk);
  // Enter opens the upper dialog; its Cancel closes it; the lower OK opens it again, on the
  // button it was left with, and its OK closes it; then the lower Cancel closes the last one.
  m.Press({kKeyWordEnter, kKeyWordRight, kKeyWordEnter, kKeyWordEnter, kKeyWordLeft, kKeyWordEnter,
           kKeyWordRight, kKeyWordEnter});
  DialogRun();
  EXPECT_EQ(calls,
            (std::vector<std::string>{"open upper", "cancel", "open upper", "ok", "cancel"}));
  EXPECT_EQ(DialogResult(upperDialog), kDialogAccepted);
  EXPECT_EQ(DialogResult(d), kDialogCancelled);
  EXPECT_EQ(m.Cells(), before);
}

TEST_F(DialogStackTest, DestroyingAShownDialogTakesItOffTheStack) {
  lowerDialog = Buttons(" Lower ", 10, 3, OkAction, CancelAction);
  ASSERT_EQ(DialogOpen(lowerDialog, nullptr), kDialogOk);
  const std::vector<uint16_t> lowerShown = m.Cells();
  upperDialog = Buttons(" Upper ", 20, 8, OkAction, CancelAction);
  ASSERT_EQ(DialogOpen(upperDialog, nullptr), kDialogOk);

  EXPECT_EQ(DialogDestroy(upperDialog), kDialogOk);
  EXPECT_EQ(DialogResult(upperDialog), kDialogCancelled);
  EXPECT_EQ(DialogTop(), lowerDialog);
  EXPECT_EQ(m.Cells(), lowerShown);
  int16_t again = kNoDialog;
  EXPECT_EQ(DialogCreate(&again, "Again", 0, 0, 5, 20, 1, kColour, nullptr, 0, 0), kDialogOk);
  EXPECT_EQ(again, upperDialog);

  m.Press({kKeyWordEnter});
  DialogRun();
  EXPECT_EQ(DialogResult(lowerDialog), kDialogAccepted);
}

TEST_F(DialogStackTest, ADialogShownWithoutTheStackIsTakenDownAlone) {
  lowerDialog = Buttons(" Lower ", 10, 3, OkAction, CancelAction, LowerClosed);
  ASSERT_EQ(DialogOpen(lowerDialog, nullptr), kDialogOk);
  const std::vector<uint16_t> lowerShown = m.Cells();
  const int16_t panel = Buttons(" Panel ", 20, 12, OkAction, CancelAction, UpperClosed);
  ASSERT_EQ(DialogShow(panel, 0), kDialogOk);

  EXPECT_EQ(DialogDestroy(panel), kDialogOk);
  EXPECT_EQ(calls, std::vector<std::string>{"upper closed"});
  EXPECT_EQ(DialogTop(), lowerDialog);
  EXPECT_EQ(m.Cells(), lowerShown);
}

TEST_F(DialogStackTest, TheLoopTakesNoKeyWhileNoDialogIsOpen) {
  m.Press({kKeyWordEnter});
  DialogRun();
  EXPECT_EQ(m.KeysLeft(), 1u);
}

int16_t SomeHook(int16_t, int16_t, int16_t) {
  return 1;
}

TEST_F(DialogStackTest, TheHelpKeyHookIsBorrowedWhileDialogsAreOpen) {
  SetHelpKeyHook(SomeHook);
  lowerDialog = Buttons(" Lower ", 10, 3, OkAction, CancelAction);
  upperDialog = Buttons(" Upper ", 20, 8, OkAction, CancelAction);
  ASSERT_EQ(DialogOpen(lowerDialog, nullptr), kDialogOk);
  ASSERT_EQ(DialogOpen(upperDialog, nullptr), kDialogOk);
  EXPECT_NE(GetHelpKeyHook(), SomeHook);
  ASSERT_NE(GetHelpKeyHook(), nullptr);
  DialogClose(upperDialog);
  EXPECT_NE(GetHelpKeyHook(), SomeHook);
  DialogClose(lowerDialog);
  EXPECT_EQ(GetHelpKeyHook(), SomeHook);
}

TEST_F(DialogStackTest, FocusMovesToAnAvailableItemAndEntersItOnlyWhenShown) {
  const int16_t d = Buttons(" Options ", 10, 3, OkAction, CancelAction);
  EXPECT_EQ(DialogSetFocus(d, "Cancel", 1), kDialogOk);
  EXPECT_EQ(CurrentItem(d), 1);
  EXPECT_TRUE(calls.empty()) << "a closed dialog's item is not entered";
  EXPECT_EQ(m.Cells(), before);

  ASSERT_EQ(DialogOpen(d, nullptr), kDialogOk);
  EXPECT_EQ(CurrentItem(d), 1);
  EXPECT_EQ(DialogSetFocus(d, " OK ", 0), kDialogOk);
  EXPECT_EQ(Block(7, 9, 16, 41),
            "╔════╗            ┌──────╖\n"
            "║ OK ║            │Cancel║\n"
            "╚════╝            ╘══════╝\n");
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(DialogSetFocus(d, "Cancel", 1), kDialogOk);
  EXPECT_EQ(calls, std::vector<std::string>{"cancel"});
  EXPECT_EQ(DialogResult(d), kDialogCancelled);

  EXPECT_EQ(DialogSetFocus(d, "Nothing", 1), kDialogNoSuchItem);
  EXPECT_EQ(DialogSetFocus(9, " OK ", 1), kDialogNotInUse);
  UsedChoiceGroup(UsedDialog(d)->group)->choices[0].flags |= kChoiceUnavailable;
  EXPECT_EQ(DialogSetFocus(d, " OK ", 1), kDialogItemUnavailable);
  EXPECT_EQ(CurrentItem(d), 1);
  EXPECT_EQ(calls.size(), 1u);
}

}  // namespace
