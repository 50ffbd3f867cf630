#include "installer/run_ends.h"

#include <cstring>
#include <string>

#include "crt/format.h"
#include "crt/interrupts.h"
#include "crt/module_state.h"
#include "crt/process.h"
#include "crt/streams.h"
#include "dialogs/choice_group.h"
#include "dialogs/message_box.h"
#include "dosutil/disk_services.h"
#include "dosutil/paths.h"
#include "dosutil/system_services.h"
#include "installer/completion_file.h"
#include "installer/install_data.h"
#include "installer/installer_settings.h"
#include "pc/interface/interrupts.h"
#include "pc/interface/video_bios.h"
#include "screen/cursor.h"
#include "screen/direct_output.h"
#include "screen/display.h"

const char* const kProductNotice = INSTMENU_PRODUCT_NOTICE;

namespace {

constexpr uint8_t kDisplayPage = 0;

constexpr int16_t kNoticeRow = kScreenRows - 1;
// Choice help texts get a status line of no width, so nothing is ever written over the notice.
constexpr int16_t kStatusLineColumn = 0;
constexpr int16_t kStatusLineWidth = 0;
constexpr uint8_t kStatusLineColour = 0;
// Where RestoreScreen leaves the write position.
constexpr int16_t kRestoredRow = 1;
constexpr int16_t kRestoredColumn = 1;

constexpr int kNormalExitStatus = 0;
constexpr int kFatalExitStatus = 1;

constexpr const char* kFatalFormat = "\n\n\n     %s\n     %s\n     %s\n\n";
constexpr const char* kInsertDiskLine = "Please insert the Installation Disk";
constexpr const char* kInsertDiskDriveFormat = "into drive %s.";

struct ScreenState {
  // The attribute of the DOS prompt's screen; until SetUpScreen has read it, the BIOS's own.
  uint8_t savedAttr = kDefaultAttr;
};

ScreenState& State() {
  return crt::ModuleState<ScreenState>();
}

uint8_t AttrUnderCursor() {
  pc::Regs regs;
  regs.setAh(pc::kReadCharAttrFunction);
  regs.setBh(kDisplayPage);
  crt::Int86(pc::kVideoInterrupt, regs);
  return regs.ah();
}

}  // namespace

void SetUpScreen() {
  SetStatusLine(kStatusLineColumn, kNoticeRow, kStatusLineWidth, kStatusLineColour);
  State().savedAttr = AttrUnderCursor();
  SetAdapterCode(DetectDisplay());
  SetBlink(false);
  SetAttr(kInstallerScreenAttr);
  ClearScreen();
  SetPos(kNoticeRow, int16_t((kScreenColumns - int16_t(std::strlen(kProductNotice))) / 2));
  PutStr(kProductNotice);
  CursorOff();
}

void RestoreScreen() {
  SetBlink(true);
  SetAttr(State().savedAttr);
  ClearScreen();
  CursorOn();
  SetPos(kRestoredRow, kRestoredColumn);
}

void RequestInstallationDisk() {
  const InstallData& data = GetInstallData();
  char path[kMaxPath];
  MakePath(path, data.SourceDrive, nullptr, kProgramFileName, nullptr);
  const std::string driveLine = crt::Format(kInsertDiskDriveFormat, data.SourceDrive);
  const char* const lines[] = {kInsertDiskLine, driveLine.c_str(), nullptr};
  while (!FileExists(path)) {
    if (MessageBoxOkCancel(lines, kInstallerMessageColour, kTitleInformation) == kButtonCancel)
      return;
  }
}

void PrintExitMessages() {
  const InstallData& data = GetInstallData();
  crt::File* out = crt::Stdout();
  // Written as they stand: the messages are texts, not formats.
  crt::FPuts("\n", out);
  crt::FPuts(AllMainTasksDone() ? data.AllDoneMessage.c_str() : data.NotDoneMessage.c_str(), out);
  if (data.FirstTime) {
    crt::FPuts("\n", out);
    crt::FPuts(data.FirstTimeMessage.c_str(), out);
  }
  if (data.ConfigSysModified) {
    crt::FPuts("\n", out);
    crt::FPuts(data.ConfigSysMessage.c_str(), out);
  }
  crt::FPuts("\n\n", out);
}

void ExitInstaller() {
  InstallData& data = GetInstallData();
  if (data.CompletionFileEnabled) WriteCompletionFile();
  PrintExitMessages();
  ReleaseInstallData();
  char path[kMaxPath];
  MakePath(path, data.DestDrive, data.DestDir, nullptr, nullptr);
  // A destination that does not exist leaves the current directory as it was.
  ChangeDriveDir(path);
  crt::Exit(kNormalExitStatus);
}

void ShutDownInstaller() {
  ClearDosError();
  RequestInstallationDisk();
  HookCriticalError(0);
  RestoreScreen();
  ExitInstaller();
}

void FatalError(std::string_view line1, std::string_view line2, std::string_view line3) {
  ClearDosError();
  RequestInstallationDisk();
  HookCriticalError(0);
  RestoreScreen();
  crt::Printf(kFatalFormat, line1, line2, line3);
  // An earlier run's record that has not been read yet would be replaced by flags that know
  // nothing of it; it stays for the next run.
  if (GetInstallData().CompletionFileEnabled && !CompletionFileUnread()) WriteCompletionFile();
  ReleaseInstallData();
  crt::Exit(kFatalExitStatus);
}
