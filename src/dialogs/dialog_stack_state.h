// The state the dialog stack, its loop and the text box share. Only the dialog library's own
// sources include this.
#pragma once

#include <cstdint>

#include "dialogs/choice_group.h"
#include "dialogs/dialog_model.h"
#include "dialogs/dialog_stack.h"
#include "dialogs/pick_list.h"

// Topics are built in a buffer of this size, terminator included.
constexpr int kHelpTopicSize = 80;
// What the saved top row holds while no pick list is active.
constexpr int16_t kNoActiveList = -1;

struct ActiveList {
  int16_t list = kNoPickList;
  int16_t dialog = kNoDialog;
  int16_t item = kNoItem;
  int16_t group = kNoChoiceGroup;
  int16_t savedCurrent = 0;
  int16_t savedTop = kNoActiveList;  // 0 or more while a list is active
};

struct DialogStackModule {
  int16_t top = kNoDialog;
  bool busy = false;  // while DialogOpen or DialogClose end an edit
  uint8_t escapeUsed = 0;
  HelpKeyHook savedHelpHook = nullptr;  // the hook in place when the first dialog opened
  DialogHelpHandler helpHandler = nullptr;
  ActiveList activeList;
  char typeAhead[kTypeAheadSize] = {};
};

DialogStackModule& DialogStack();

inline bool ListIsActive(const DialogStackModule& st) {
  return st.activeList.savedTop >= 0;
}

void SetDialogEscapeUsed(uint8_t used);

// The topic of the item of a dialog: the title up to its first " - " or ";", then ": ", then the
// item's name up to its first ".." or ";", each trimmed of blanks at both ends. A topic that
// would not fit kHelpTopicSize is cut there.
void BuildHelpTopic(const char* title, const char* name, char topic[kHelpTopicSize]);
// Asks the help handler about an item of a dialog: the topic, then the title alone, then null,
// until it answers 0. The help-key hook is off meanwhile and the help dispatcher afterwards.
void DialogHelpFor(int16_t dialog, int16_t item);
// The help-key hook while dialogs are open: help for the top dialog's current item. Its
// arguments are ignored; it answers 0, so F1 has no other effect.
int16_t DialogHelpDispatcher(int16_t kind, int16_t number, int16_t current);

// The choice group of a dialog in use, kNoChoiceGroup otherwise.
int16_t DialogGroupOf(int16_t dialog);

// Leaves the active pick list, as with Esc (the saved rows come back) or keeping the selection,
// and answers its item's action (0 without one), stored as its dialog's result.
int16_t LeaveActiveList(bool escaped);
