// The dialog stack: opening and closing dialogs, the library-wide flags, and help for the top
// dialog.
#include "dialogs/dialog_stack.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "crt/module_state.h"
#include "dialogs/choice_group.h"
#include "dialogs/dialog_model.h"
#include "dialogs/dialog_stack_state.h"
#include "dialogs/text_box.h"
#include "screen/cursor.h"

namespace {

// Sets busy for as long as it lives, putting back the value it found.
class BusyScope {
 public:
  BusyScope() : saved_(DialogStack().busy) { DialogStack().busy = true; }
  ~BusyScope() { DialogStack().busy = saved_; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool saved_;
};

std::string_view CutAt(std::string_view text, std::string_view mark) {
  const size_t at = text.find(mark);
  return at == std::string_view::npos ? text : text.substr(0, at);
}

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The dialog's current choice when it is one of its items; else its first item, if any.
int16_t KeptFocus(const Dialog& d) {
  int16_t focus = kNoCurrentChoice;
  ChoiceGroupGetCurrent(d.group, &focus);
  if (focus >= 0 && focus < d.itemCount) return focus;
  return d.itemCount > 0 ? int16_t(0) : kNoCurrentChoice;
}

bool IsStacked(const DialogStackModule& st, int16_t dialog) {
  int16_t t = st.top;
  // Every dialog is on the stack at most once, so the walk ends within the table's size.
  for (int steps = 0; t != kNoDialog && steps < kDialogSlots; ++steps) {
    if (t == dialog) return true;
    const Dialog* d = UsedDialog(t);
    if (d == nullptr) break;
    t = d->below;
  }
  return false;
}

}  // namespace

DialogStackModule& DialogStack() {
  return crt::ModuleState<DialogStackModule>();
}

void SetDialogEscapeUsed(uint8_t used) {
  DialogStack().escapeUsed = used;
}

int16_t DialogGroupOf(int16_t dialog) {
  const Dialog* d = UsedDialog(dialog);
  return d ? d->group : kNoChoiceGroup;
}

uint16_t DialogOpen(int16_t dialog, const char* focusName) {
  Dialog* d = nullptr;
  if (const uint16_t status = CheckDialog(dialog, &d); status != kDialogOk) return status;
  if (d->state != kDialogClosed) return kDialogAlreadyOpen;
  int16_t focus = KeptFocus(*d);
  if (focusName != nullptr) {
    focus = DialogFindItem(*d, focusName);
    if (focus == kNoItem) return kDialogNoSuchItem;
  }

  DialogStackModule& st = DialogStack();
  {
    const BusyScope busy;
    TextBoxEndEdit();
    CursorOff();
    if (ListIsActive(st)) LeaveActiveList(true);
  }
  // The list's action may have changed the dialog; it is opened only if it still can be.
  d = UsedDialog(dialog);
  if (d == nullptr) return kDialogNotInUse;
  if (d->state != kDialogClosed) return kDialogAlreadyOpen;

  SetDialogCloser(DialogClose);
  const bool first = st.top == kNoDialog;
  if (first) {
    st.savedHelpHook = GetHelpKeyHook();
    SetHelpKeyHook(DialogHelpDispatcher);
  }
  const uint16_t drawn = DialogShow(dialog, focus);
  if (d->state != kDialogShown) {
    // No window: the dialog stays closed and off the stack.
    if (first) SetHelpKeyHook(st.savedHelpHook);
    return drawn;
  }
  d->below = st.top;
  st.top = dialog;
  return drawn;
}

uint16_t DialogClose(int16_t dialog) {
  Dialog* d = nullptr;
  if (const uint16_t status = CheckDialog(dialog, &d); status != kDialogOk) return status;
  // A closed dialog's below is stale: following it would close dialogs it never covered.
  if (d->state == kDialogClosed) return kDialogOk;
  DialogStackModule& st = DialogStack();
  const int16_t below = d->below;
  {
    const BusyScope busy;
    TextBoxEndEdit();
    CursorOff();
  }
  // A dialog put on the screen without the stack covers none of the stacked ones.
  if (!IsStacked(st, dialog)) {
    DialogTakeDown(dialog);
    return kDialogOk;
  }
  while (st.top != below && st.top != kNoDialog) {
    const int16_t number = st.top;
    Dialog* t = UsedDialog(number);
    if (t == nullptr) {
      st.top = kNoDialog;
      break;
    }
    // A close handler that closes again meets its own dialog here, and it is not closed twice.
    if (t->state == kDialogClosing) break;
    if (ListIsActive(st) && st.activeList.dialog == number) st.activeList = ActiveList{};
    DialogTakeDown(number);
    st.top = t->below;
  }
  if (st.top == kNoDialog) SetHelpKeyHook(st.savedHelpHook);
  return kDialogOk;
}

int16_t DialogCancelAction() {
  return kDialogCancelled;
}

int16_t DialogAcceptAction() {
  return kDialogAccepted;
}

int16_t DialogEscapeUsed() {
  return DialogStack().escapeUsed;
}

int16_t DialogIsOpen() {
  return DialogStack().top != kNoDialog ? 1 : 0;
}

int16_t DialogTop() {
  return DialogStack().top;
}

void SetHelpHandler(DialogHelpHandler handler) {
  DialogStack().helpHandler = handler;
}

int16_t GetHelpHandler(DialogHelpHandler* handler) {
  const DialogHelpHandler installed = DialogStack().helpHandler;
  if (handler) *handler = installed;
  return installed ? 1 : 0;
}

void BuildHelpTopic(const char* title, const char* name, char topic[kHelpTopicSize]) {
  const std::string_view t = Trimmed(CutAt(CutAt(title ? title : "", " - "), ";"));
  const std::string_view n = Trimmed(CutAt(CutAt(name ? name : "", ".."), ";"));
  std::string text(t);
  text += ": ";
  text += n;
  text.resize(std::min(text.size(), size_t(kHelpTopicSize - 1)));
  memcpy(topic, text.c_str(), text.size() + 1);
}

void DialogHelpFor(int16_t dialog, int16_t item) {
  const Dialog* d = UsedDialog(dialog);
  const char* name = (d && item >= 0 && item < d->itemCount) ? d->items[item].name : nullptr;
  char topic[kHelpTopicSize];
  BuildHelpTopic(d ? d->title : nullptr, name, topic);

  SetHelpKeyHook(nullptr);
  if (const DialogHelpHandler handler = DialogStack().helpHandler) {
    if (handler(topic) != 0) {
      if (char* colon = strchr(topic, ':')) *colon = '\0';
      if (handler(topic) != 0) handler(nullptr);
    }
  }
  // The handler may have closed every dialog, and with the last one the saved hook came back.
  if (DialogIsOpen()) SetHelpKeyHook(DialogHelpDispatcher);
}

int16_t DialogHelpDispatcher(int16_t, int16_t, int16_t) {
  const int16_t top = DialogTop();
  int16_t current = kNoCurrentChoice;
  ChoiceGroupGetCurrent(DialogGroupOf(top), &current);
  DialogHelpFor(top, current);
  return 0;
}
