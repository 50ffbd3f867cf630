#include "installer/installer_utils.h"

#include "crt/dos_functions.h"
#include "crt/module_state.h"
#include "crt/program_data.h"
#include "dialogs/message_box.h"
#include "dosutil/system_services.h"
#include "installer/installer_settings.h"
#include "pc/dos/file_search.h"
#include "screen/input.h"
#include "screen/key_codes.h"

namespace {

// Ordinary files are always found; this adds the read-only ones.
constexpr uint16_t kFindReadOnly = 0x01;
// DOS direct console input hands out an extended key as 0 followed by its scan code.
constexpr uint16_t kExtendedKeyLead = 0;

struct UtilsState {
  pc::FarPtr searchArea = crt::ReserveProgramData(pc::kDtaLength);
};

UtilsState& State() {
  return crt::ModuleState<UtilsState>();
}

pc::FarPtr CurrentDta() {
  pc::Regs regs;
  regs.setAh(crt::kDosGetDta);
  DosCall(&regs, &regs);
  return pc::FarPtr{regs.es, regs.bx};
}

void SetDta(pc::FarPtr area) {
  pc::Regs regs;
  regs.setAh(crt::kDosSetDta);
  regs.ds = area.seg;
  regs.dx = area.off;
  DosCall(&regs, &regs);
}

}  // namespace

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
  const pc::FarPtr previous = CurrentDta();
  SetDta(State().searchArea);
  pc::Regs regs;
  regs.setAh(crt::kDosFindFirst);
  regs.cx = kFindReadOnly;
  regs.ds = name.seg;
  regs.dx = name.off;
  DosCall(&regs, &regs);
  SetDta(previous);
  return regs.carry() ? 0 : 1;
}
