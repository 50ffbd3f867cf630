#include "installer/menu_prompt.h"

#include <algorithm>
#include <cstring>

#include "crt/module_state.h"
#include "dialogs/dialog_model.h"
#include "dialogs/dialog_stack.h"
#include "installer/installer_settings.h"
#include "installer/installer_utils.h"

namespace {

constexpr uint8_t kMenuLeftColumn = 3;
constexpr uint8_t kMenuWidth = 72;
constexpr uint8_t kItemCapacity = 2;
constexpr uint16_t kDialogFlags = 0;
// The dialog is centred in the rows above the product notice.
constexpr int16_t kRowsAboveNotice = 24;
// Rows besides the header lines and the list's rows: the frame, the list's frame and the help.
constexpr int16_t kFixedRows = 8;
// The list is centred in the dialog's inside; its box adds a pointer column, a frame on each
// side and a column for the scroll bar.
constexpr int16_t kListArea = 70;
constexpr int16_t kListExtraColumns = 4;
constexpr int16_t kListRowBelowHeaders = 3;
constexpr uint16_t kListFlags = 2;

constexpr uint16_t kArrowsHelpSlot = 0;
constexpr uint16_t kEscHelpSlot = 1;
constexpr uint16_t kFirstHeaderSlot = 2;
constexpr int16_t kFirstHeaderRow = 2;

constexpr const char* kListName = "Menu";
// DialogSetFocus enters the list at once, as if the user had chosen it.
constexpr int16_t kEnterList = 1;
constexpr const char* kArrowsHelp =
    "Use the arrow keys to highlight the desired option and press 'Enter'.";
constexpr const char* kEscHelp = "Press the 'Esc' key to exit this menu.";

struct MenuPromptState {
  int16_t dialog = kNoDialog;
};

MenuPromptState& State() {
  return crt::ModuleState<MenuPromptState>();
}

int16_t CountLines(const char* const* lines) {
  int16_t n = 0;
  while (lines && lines[n]) ++n;
  return n;
}

int16_t ListAction() {
  return DialogEscapeUsed() ? DialogCancelAction() : DialogAcceptAction();
}

}  // namespace

int16_t MenuPrompt(const char* title, const char* const* headers, const char* const* items,
                   int16_t initial, const uint8_t* enabled) {
  const int16_t n = CountLines(headers);
  const int16_t k = CountLines(items);
  int16_t longest = 0;
  for (int16_t i = 0; i < k; ++i) longest = std::max(longest, int16_t(std::strlen(items[i])));
  const int16_t rows = std::min(k, kMenuVisibleRows);
  const int16_t height = int16_t(rows + n + kFixedRows);
  const int16_t top = int16_t((kRowsAboveNotice - height) / 2);

  int16_t& d = State().dialog;
  // Without a dialog there is nothing to choose: as if the user had left.
  if (DialogCreate(&d, title, kMenuLeftColumn, uint8_t(top), uint8_t(height), kMenuWidth,
                   kItemCapacity, kInstallerDialogColour, nullptr, uint16_t(n + kFirstHeaderSlot),
                   kDialogFlags) != kDialogOk)
    return kMenuLeft;
  DialogAddList(d, kListName, uint8_t((kListArea - longest) / 2), uint8_t(n + kListRowBelowHeaders),
                uint8_t(rows + 1), uint8_t(longest + kListExtraColumns), ListAction, items,
                kListFlags);
  if (enabled) {
    for (int16_t i = 0; i < k; ++i)
      if (!enabled[i]) DialogDisableListRow(d, kListName, i);
  }
  CenterText(d, kArrowsHelpSlot, kMenuWidth, int16_t(height - 2), kArrowsHelp);
  CenterText(d, kEscHelpSlot, kMenuWidth, int16_t(height - 1), kEscHelp);
  for (int16_t i = 0; i < n; ++i)
    CenterText(d, int16_t(kFirstHeaderSlot + i), kMenuWidth, int16_t(kFirstHeaderRow + i),
               headers[i]);

  DialogOpen(d, nullptr);
  DialogSetFocus(d, kListName, kEnterList);
  DialogSetListRow(d, kListName, initial);
  DialogRun();
  const int16_t chosen = int16_t(DialogGetValue(d, kListName));
  DialogDestroy(d);
  return DialogResult(d) == kDialogCancelled ? kMenuLeft : chosen;
}
