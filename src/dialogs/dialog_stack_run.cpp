// The modal loop: each key goes to the edit in progress, the active pick list or the top dialog's
// choice group; chosen items are activated, and negative values close the top dialog.
#include <cstring>

#include "dialogs/choice_group.h"
#include "dialogs/dialog_model.h"
#include "dialogs/dialog_stack.h"
#include "dialogs/dialog_stack_state.h"
#include "dialogs/pick_list.h"
#include "dialogs/text_box.h"
#include "screen/input.h"
#include "screen/line_editor.h"

namespace {

const DialogItem* ItemOf(int16_t dialog, int16_t item) {
  const Dialog* d = UsedDialog(dialog);
  return (d && item >= 0 && item < d->itemCount) ? &d->items[item] : nullptr;
}

// How the choice group answers keys while its dialog is on top: no beeps, the dialog has none.
constexpr uint16_t kDialogKeyMode = kModeSilent;

int16_t CallAction(int16_t dialog, int16_t item) {
  const DialogItem* it = ItemOf(dialog, item);
  const int16_t value = (it && it->action) ? it->action() : int16_t(0);
  // The action may have destroyed the dialog; its slot then holds no result to keep.
  if (Dialog* after = UsedDialog(dialog)) after->result = value;
  return value;
}

void CloseTopWhenNegative(int16_t value) {
  if (value < 0 && DialogIsOpen()) DialogClose(DialogTop());
}

void EnterList(int16_t dialog, int16_t item, int16_t list) {
  DialogStackModule& st = DialogStack();
  int16_t current = 0;
  int16_t top = 0;
  uint16_t mode = 0;
  PickListGetState(list, &current, &top, &mode);
  st.activeList = {list, dialog, item, DialogGroupOf(dialog), current, top};
  if ((mode & kListViewOnly) == 0)
    PickListSetState(list, current, top, uint16_t(mode & ~kListUnfocused));
  PickListRedraw(list, 0);
}

// A list's mode is set through its state, which refuses a current row that has become
// unavailable meanwhile; the mode is then put in place directly.
void SetListMode(int16_t list, uint16_t mode) {
  int16_t current = 0;
  int16_t top = 0;
  PickListGetState(list, &current, &top, nullptr);
  if (PickListSetState(list, current, top, mode) != kPickListOk) {
    if (PickList* l = UsedPickList(list)) l->flags = mode;
  }
}

int16_t ListKey(KeyCode key) {
  DialogStackModule& st = DialogStack();
  const int16_t answer = PickListKey(st.activeList.list, key, st.typeAhead, 0);
  if (answer == kPickListChosen) return LeaveActiveList(false);
  if (answer == kPickListEscaped) return LeaveActiveList(true);
  return 0;
}

// The text box whose edit has ended: its action is called and its value becomes the result.
int16_t LeaveTextBox() {
  int16_t dialog = -1;
  int16_t item = -1;
  if (!TextBoxTakeLeft(&dialog, &item)) return 0;
  return CallAction(dialog, item);
}

int16_t Activate(int16_t dialog, int16_t item) {
  const DialogItem* it = ItemOf(dialog, item);
  if (it == nullptr) return 0;
  switch (it->kind) {
    case kItemList:
      EnterList(dialog, item, it->list);
      return 0;
    case kItemTextBox:
      if (it->textBox) TextBoxEnter(*it->textBox);
      return 0;
    default:
      return CallAction(dialog, item);
  }
}

// After a move the group has drawn the two choices, also when the move stayed where it was (Home
// on the first item, a refused link); a list's scroll arrows lie on the frame that has just been
// drawn over, so its contents come again.
void RedrawList(int16_t dialog, int16_t item) {
  const DialogItem* it = ItemOf(dialog, item);
  if (it && it->kind == kItemList) DialogDrawItem(dialog, item);
}

void Dispatch() {
  const KeyCode key = GetEventKey();
  if (key == 0) return;
  if (EditFieldActive()) {
    EditFieldKey(kEditGoesOn);
    if (!EditFieldActive()) CloseTopWhenNegative(LeaveTextBox());
    return;
  }
  DialogStackModule& st = DialogStack();
  if (ListIsActive(st)) {
    CloseTopWhenNegative(ListKey(key));
    return;
  }
  const int16_t top = st.top;
  const int16_t group = DialogGroupOf(top);
  int16_t before = kNoCurrentChoice;
  ChoiceGroupGetCurrent(group, &before);
  const int16_t answer = ChoiceGroupKey(group, key, kDialogKeyMode);
  int16_t now = kNoCurrentChoice;
  ChoiceGroupGetCurrent(group, &now);
  if (answer == kNavMoved || (answer == kNavChosen && before != now)) {
    if (before != now) RedrawList(top, before);
    RedrawList(top, now);
  }
  if (answer == kNavChosen) CloseTopWhenNegative(Activate(top, now));
}

}  // namespace

int16_t LeaveActiveList(bool escaped) {
  DialogStackModule& st = DialogStack();
  const ActiveList active = st.activeList;
  if (escaped) {
    uint16_t mode = 0;
    PickListGetState(active.list, nullptr, nullptr, &mode);
    PickListSetState(active.list, active.savedCurrent, active.savedTop, mode);
  }
  uint16_t mode = 0;
  PickListGetState(active.list, nullptr, nullptr, &mode);
  SetListMode(active.list, uint16_t(mode | kListUnfocused));
  if (const PickList* l = UsedPickList(active.list)) {
    PickListEraseScrollBar(l->textTop, l->textRight, l->textBottom, l->colour);
  }
  st.escapeUsed = escaped ? 1 : 0;
  ChoiceDraw(active.group, active.item, 0);
  PickListRedraw(active.list, kRedrawArrowsOnly);
  st.activeList = ActiveList{};
  memset(st.typeAhead, 0, sizeof st.typeAhead);
  return CallAction(active.dialog, active.item);
}

void DialogRun() {
  // Nothing to serve: the loop would only swallow a key meant for whoever called it.
  while (DialogIsOpen()) {
    if (PollEvent()) Dispatch();
  }
}

uint16_t DialogSetFocus(int16_t dialog, const char* name, int16_t enter) {
  Dialog* d = nullptr;
  if (const uint16_t status = CheckDialog(dialog, &d); status != kDialogOk) return status;
  const int16_t item = DialogFindItem(*d, name);
  if (item == kNoItem) return kDialogNoSuchItem;
  if (ChoiceIsUnavailable(d->group, item)) return kDialogItemUnavailable;

  int16_t current = kNoCurrentChoice;
  int16_t first = 0;
  int16_t last = 0;
  uint16_t style = 0;
  ChoiceGroupGetState(d->group, &current, &first, &last, &style);
  if (current != item) {
    ChoiceGroupSetCurrent(d->group, item, first, last, style);
    if (d->state == kDialogShown) {
      if (current >= 0 && current < d->itemCount) DialogDrawItem(dialog, current);
      DialogDrawItem(dialog, item);
    }
  }
  if (enter == 1 && d->state == kDialogShown && !DialogStack().busy) Activate(dialog, item);
  return kDialogOk;
}
