#include "installer/installer_utils.h"

#include <cstring>

#include "crt/module_state.h"
#include "crt/program_data.h"
#include "dialogs/dialog_model.h"
#include "dialogs/dialog_stack.h"
#include "dialogs/message_box.h"
#include "dosutil/disk_services.h"
#include "dosutil/system_services.h"
#include "installer/installer_settings.h"
#include "pc/interface/dos_functions.h"
#include "pc/interface/dos_layout.h"
#include "screen/input.h"
#include "screen/key_codes.h"

namespace {

// Ordinary files are always found; this adds the read-only ones.
constexpr uint16_t kFindReadOnly = 0x01;
constexpr const char* kCurrentTaskTitle = "Current Task";
// The window is the text and two columns on either side, one row of text, centred in 76 columns.
constexpr int16_t kCurrentTaskMargin = 4;
constexpr int16_t kCurrentTaskSpan = 76;
constexpr int16_t kCurrentTaskLongest = kCurrentTaskSpan - kCurrentTaskMargin;
constexpr uint8_t kCurrentTaskRow = 1;
constexpr uint8_t kCurrentTaskHeight = 2;
constexpr int16_t kCurrentTaskTextRow = 1;
constexpr uint16_t kCurrentTaskTextSlot = 0;
constexpr uint16_t kCurrentTaskTextSlots = 1;

// DOS direct console input hands out an extended key as 0 followed by its scan code.
constexpr uint16_t kExtendedKeyLead = 0;

struct UtilsState {
  pc::FarPtr searchArea = crt::ReserveProgramData(pc::kDtaLength);
  int16_t currentTask = kNoDialog;  // the Current Task window's dialog
};

UtilsState& State() {
  return crt::ModuleState<UtilsState>();
}

}  // namespace

void CenterText(int16_t dialog, int16_t slot, int16_t width, int16_t row, const char* text) {
  const int16_t length = int16_t(std::strlen(text));
  const int16_t column = length < width ? int16_t((width - length + 1) / 2) : int16_t(0);
  DialogSetText(dialog, uint16_t(slot), uint8_t(column), uint8_t(row), text);
}

void OpenCurrentTask(const char* text) {
  CloseCurrentTask();
  // A text too long for the screen keeps the window on it; the window cuts the text.
  int16_t length = int16_t(std::strlen(text));
  if (length > kCurrentTaskLongest) length = kCurrentTaskLongest;
  const int16_t width = int16_t(length + kCurrentTaskMargin);
  int16_t dialog = kNoDialog;
  if (DialogCreate(&dialog, kCurrentTaskTitle, uint8_t((kCurrentTaskSpan - length) / 2),
                   kCurrentTaskRow, kCurrentTaskHeight, uint8_t(width), 0, kInstallerDialogColour,
                   nullptr, kCurrentTaskTextSlots, 0) != kDialogOk)
    return;
  CenterText(dialog, kCurrentTaskTextSlot, width, kCurrentTaskTextRow, text);
  DialogOpen(dialog, nullptr);
  State().currentTask = dialog;
}

void CloseCurrentTask() {
  UtilsState& state = State();
  if (state.currentTask == kNoDialog) return;
  DialogDestroy(state.currentTask);
  state.currentTask = kNoDialog;
}

int16_t ShowInfo(const char* const* lines) {
  MessageBoxOk(lines, kInstallerMessageColour, kInfoStyle);
  return 0;
}

int16_t AskOkCancel(const char* const* lines) {
  return AskOkCancelStyled(kAskStyle, lines);
}

int16_t AskOkCancelStyled(uint16_t style, const char* const* lines) {
  return MessageBoxOkCancel(lines, kInstallerMessageColour, style) == kButtonOk ? 1 : 0;
}

std::string PadRight(std::string_view text, int16_t width) {
  if (width <= 0) return std::string();
  std::string padded(text.substr(0, size_t(width)));
  padded.resize(size_t(width), ' ');
  return padded;
}

int16_t EscapePressed() {
  if (KeyReady() == 0) return 0;
  const uint16_t key = GetKeyDos();
  // The rest of an extended key goes with it, so that it never reads as a key of its own later.
  if (key == kExtendedKeyLead) {
    GetKeyDos();
    return 0;
  }
  return key == kKeyEsc ? 1 : 0;
}

int16_t FileFound(const char* path) {
  const pc::FarPtr name = crt::PathToFar(path);
  if (name.IsNull()) return 0;
  // The search answers in a transfer area of its own, so the caller's is never disturbed.
  pc::Regs regs;
  regs.setAh(pc::kDosFindFirst);
  regs.cx = kFindReadOnly;
  regs.ds = name.seg;
  regs.dx = name.off;
  CallWithDta(State().searchArea, &regs);
  return regs.carry() ? 0 : 1;
}
