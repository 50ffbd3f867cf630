#include "copying/copy_task.h"

#include <string>
#include <vector>

#include "copying/file_copier.h"
#include "crt/format.h"
#include "dialogs/dialog_model.h"
#include "dialogs/dialog_stack.h"
#include "installer/data_file_reader_text.h"
#include "installer/install_data.h"
#include "installer/installer_utils.h"

namespace {

constexpr const char* kTaskTitle = "Copying Program Files";

constexpr const char* kReinstallLines[] = {
    "If you copy these files again, you SHOULD reinstall",
    "device drivers that have already been installed if",
    "you are installing a different version of the program.",
    "Press 'Enter' to go ahead with the copying, or press 'Esc'",
    "to cancel, and return to the Main Menu.",
    nullptr};
constexpr const char* kDiskErrorLines[] = {"Disk error encountered, or required file not",
                                           "present on distribution diskette.", nullptr};
constexpr const char* kHaltedLines[] = {"Copying halted at your request.", nullptr};
constexpr const char* kNoSpaceFormat = "There is insufficent space on drive %s";
constexpr const char* kNoSpaceLine2 = "to complete the installation.";

// The File Copying Status panel: a dialog without items, redrawn slot by slot while files move.
constexpr const char* kStatusTitle = "File Copying Status";
constexpr uint8_t kStatusLeft = 16;
constexpr uint8_t kStatusTop = 9;
constexpr uint8_t kStatusHeight = 9;
constexpr uint8_t kStatusWidth = 48;
constexpr uint8_t kStatusColour = 13;
constexpr uint8_t kStatusItems = 0;
constexpr uint16_t kStatusFlags = 0;

enum StatusSlot : uint16_t {
  kCurrentLabelSlot,
  kCurrentNameSlot,
  kCountLabelSlot,
  kCountSlot,
  kRemainingLabelSlot,
  kRemainingSlot,
  kEscHintSlot,
  kStatusSlots
};

struct StatusText {
  uint16_t slot;
  uint8_t column, row;
  const char* text;
};

constexpr StatusText kStatusLabels[] = {
    {kCurrentLabelSlot, 3, 2, "Currently copying:"},
    {kCountLabelSlot, 3, 4, "Files on this diskette:"},
    {kRemainingLabelSlot, 3, 6, "Remaining files to copy:"},
};
constexpr uint8_t kCurrentNameColumn = 22;
constexpr uint8_t kCurrentNameRow = 2;
constexpr uint8_t kCountColumn = 27;
constexpr uint8_t kCountRow = 4;
constexpr uint8_t kRemainingColumn = 28;
constexpr uint8_t kRemainingRow = 6;
constexpr int16_t kEscHintRow = 8;
constexpr const char* kEscHint = "Press the 'Esc' key to Cancel Copying.";

// Each new text fully covers the one before: names are padded to the width, the remaining count
// carries two blanks for the digits a smaller number loses.
constexpr int16_t kShownNameWidth = 25;
constexpr const char* kCountFormat = "%d";
constexpr const char* kRemainingFormat = "%d  ";
constexpr size_t kNumberTextBytes = 16;

int16_t CopyRequiredFiles(const DisketteInfo& diskette) {
  std::vector<const char*> sources, destinations;
  for (const FileEntry& entry : diskette.RequiredFiles) {
    sources.push_back(entry.SourceName.c_str());
    destinations.push_back(entry.DestName.empty() ? nullptr : entry.DestName.c_str());
  }
  return CopyDisketteFiles(sources.data(), destinations.data(), diskette.RequiredCount());
}

}  // namespace

void RunCopyTask(uint8_t* enabled) {
  InstallData& data = GetInstallData();
  const bool driversInstalled = data.TaskDone[kTaskPointingDevice] ||
                                data.TaskDone[kTaskDisplayDriver] ||
                                data.TaskDone[kTaskHardcopyDriver];
  if (driversInstalled && DestinationFileExists(data.IniFileName) && !AskOkCancel(kReinstallLines))
    return;

  OpenCurrentTask(kTaskTitle);
  const int16_t result = CopyProgramFiles();
  switch (result) {
    case kCopyDone:
      data.TaskDone[kTaskCopyFiles] = 1;
      for (int task : {kTaskPointingDevice, kTaskDisplayDriver, kTaskHardcopyDriver}) {
        data.TaskDone[task] = 0;
        enabled[task] = 1;
      }
      break;
    case kCopySourceMissing:
      data.TaskDone[kTaskCopyFiles] = 0;
      ShowInfo(kDiskErrorLines);
      break;
    case kCopyHalted:
      data.TaskDone[kTaskCopyFiles] = 0;
      ShowInfo(kHaltedLines);
      break;
    case kCopyDiskFull: {
      data.TaskDone[kTaskCopyFiles] = 0;
      const std::string line1 = crt::Format(kNoSpaceFormat, data.DestDrive);
      const char* const lines[] = {line1.c_str(), kNoSpaceLine2, nullptr};
      ShowInfo(lines);
      break;
    }
    default:
      // Cancelled at a prompt or between files: the user knows, and nothing has changed.
      break;
  }
  CloseCurrentTask();
}

int16_t CopyProgramFiles() {
  const InstallData& data = GetInstallData();
  int16_t result = kCopyDone;
  for (int16_t i = 0; i < int16_t(data.Diskettes.size()) && result == kCopyDone; ++i) {
    if (data.Diskettes[size_t(i)].RequiredFiles.empty()) continue;
    result = PromptForDiskette(data.SourceDrive, i);
    if (result == kDisketteReady) result = CopyRequiredFiles(data.Diskettes[size_t(i)]);
  }
  return result;
}

int16_t CopyDisketteFiles(const char* const* sources, const char* const* destinations,
                          int16_t count) {
  const InstallData& data = GetInstallData();
  int16_t dialog = kNoDialog;
  DialogCreate(&dialog, kStatusTitle, kStatusLeft, kStatusTop, kStatusHeight, kStatusWidth,
               kStatusItems, kStatusColour, nullptr, kStatusSlots, kStatusFlags);
  // The dialog keeps pointers to these texts, so they live as long as it does.
  char name[kShownNameWidth + 1] = "";
  char countText[kNumberTextBytes];
  char remaining[kNumberTextBytes] = "";
  crt::SNPrintf(countText, sizeof countText, kCountFormat, count);
  for (const StatusText& label : kStatusLabels)
    DialogSetText(dialog, label.slot, label.column, label.row, label.text);
  DialogSetText(dialog, kCurrentNameSlot, kCurrentNameColumn, kCurrentNameRow, name);
  DialogSetText(dialog, kCountSlot, kCountColumn, kCountRow, countText);
  DialogSetText(dialog, kRemainingSlot, kRemainingColumn, kRemainingRow, remaining);
  CenterText(dialog, kEscHintSlot, kStatusWidth, kEscHintRow, kEscHint);

  int16_t result = kCopyDone;
  for (int16_t i = 0; i < count && result == kCopyDone; ++i) {
    CopyBounded(name, PadRight(sources[i], kShownNameWidth));
    crt::SNPrintf(remaining, sizeof remaining, kRemainingFormat, count - i);
    if (i == 0) {
      DialogOpen(dialog, nullptr);
    } else {
      DialogDrawText(dialog, kCurrentNameSlot);
      DialogDrawText(dialog, kRemainingSlot);
    }
    if (EscapePressed()) {
      result = kCopyCancelled;
    } else {
      const char* destination = destinations[i] ? destinations[i] : sources[i];
      result = InstFileCopy(data.SourceDrive, sources[i], data.DestDrive, data.DestDir, destination,
                            data.HardDiskDestination);
    }
  }
  DialogDestroy(dialog);
  return result;
}
