#include "installer/main_menu.h"

#include <array>
#include <string>

#include "copying/copy_task.h"
#include "crt/format.h"
#include "devices/device_install.h"
#include "installer/install_data.h"
#include "installer/installer_utils.h"
#include "installer/menu_prompt.h"
#include "installer/summary.h"

namespace {

constexpr const char* kTitle = "Main Menu";
constexpr const char* kHeader1 = "Select the desired installation task.";
constexpr const char* kHeader2Format = "If you are installing %s for the first time, the highlight";
constexpr const char* kHeader3 = "bar will automatically advance as each task is completed.";

// Indexed by the TaskDone index; the leading blank is replaced by the task's mark.
constexpr std::array<const char*, kTaskCount> kItemTexts = {
    "  Copy Program Files",           "  Install Pointing Device Driver",
    "  Install Display Driver",       "  Install Hardcopy Device Driver",
    "  Display Installation Summary", "  Return to DOS",
};

constexpr const char* kExitQuestion = "Exit the installation program now?";
constexpr const char* kNotCompleteLine = "(Installation is not complete)";

// The device installed by the tasks between the copy and the summary.
int16_t DeviceKindOfTask(int16_t task) {
  return int16_t(task - kTaskPointingDevice + kPointingDevice);
}

// The task to highlight: the first one not done, or the last when all are.
int16_t FirstTaskToDo(const InstallData& data) {
  for (int16_t i = 0; i < kTaskCount; ++i)
    if (!data.TaskDone[i]) return i;
  return kTaskCount - 1;
}

bool LeavingConfirmed() {
  const char* const complete[] = {kExitQuestion, nullptr};
  const char* const incomplete[] = {kExitQuestion, kNotCompleteLine, nullptr};
  return AskOkCancel(AllMainTasksDone() ? complete : incomplete) != 0;
}

}  // namespace

void MainMenu() {
  InstallData& data = GetInstallData();
  uint8_t enabled[kTaskCount];
  for (uint8_t& flag : enabled) flag = 1;
  // The device tasks write into the configuration file, so they wait for it.
  if (!DestinationFileExists(data.IniFileName)) {
    for (int16_t task = kTaskPointingDevice; task <= kTaskHardcopyDriver; ++task) enabled[task] = 0;
  }
  const std::string header2 = crt::Format(kHeader2Format, data.ProgramName);
  const char* const headers[] = {kHeader1, header2.c_str(), kHeader3, nullptr};
  std::array<std::string, kTaskCount> texts;
  const char* items[kTaskCount + 1] = {};

  for (;;) {
    for (int16_t i = 0; i < kTaskCount; ++i) {
      texts[i] = kItemTexts[i];
      texts[i][0] = data.TaskDone[i] ? char(kCheckMark) : kNotDoneMark;
      items[i] = texts[i].c_str();
    }
    const int16_t chosen = MenuPrompt(kTitle, headers, items, FirstTaskToDo(data), enabled);
    switch (chosen) {
      case kTaskCopyFiles:
        RunCopyTask(enabled);
        break;
      case kTaskPointingDevice:
      case kTaskDisplayDriver:
      case kTaskHardcopyDriver:
        if (InstallDeviceType(DeviceKindOfTask(chosen)) == 0) data.TaskDone[chosen] = 1;
        break;
      case kTaskSummary:
        ShowSummary();
        data.TaskDone[kTaskSummary] = 1;
        break;
      default:  // "Return to DOS", or Esc
        if (LeavingConfirmed()) return;
        break;
    }
  }
}
