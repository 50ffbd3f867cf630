#include <string>

#include "copying/copy_task.h"
#include "copying/copy_task_names.h"
#include "copying/file_copier.h"
#include "crt/format.h"
#include "crt/module_state.h"
#include "dialogs/message_box.h"
#include "dosutil/disk_services.h"
#include "dosutil/system_services.h"
#include "installer/install_data.h"
#include "installer/installer_settings.h"
#include "installer/installer_utils.h"

namespace {

constexpr const char* kCheckingLine = "Checking Disk ID";

constexpr const char* kInsertLine = "Please insert the disk labelled";
constexpr const char* kInsertNameFormat = "\"%s\"";
constexpr const char* kInsertDriveFormat = "into drive %s.";
constexpr const char* kInsertReadyLine = "Press 'Enter' when ready (or 'Esc' to cancel).";

constexpr const char* kNoLabelFormat = "Can't find volume label \"%s\"";
constexpr const char* kNoLabelNameFormat = "which should be on disk labeled \"%s.\"";
constexpr const char* kNoLabelGoAheadLine = "Press 'Enter' to try to copy files anyway";
constexpr const char* kNoLabelCancelLine = "(or 'Esc' to cancel).";

// DOS numbers drives from 1 for A: where 0 is the current drive.
constexpr int kFirstDriveNumber = 1;

struct DisketteState {
  int16_t identified = kFirstDiskette;
};

DisketteState& State() {
  return crt::ModuleState<DisketteState>();
}

const DisketteInfo& Diskette(int16_t index) {
  return GetInstallData().Diskettes[size_t(index)];
}

char DriveLetter(const char* drive) {
  const char letter = drive[0];
  return letter >= 'a' && letter <= 'z' ? char(letter - 'a' + 'A') : letter;
}

// 1 for Enter, 0 for Esc.
int16_t AskForDiskette(const char* drive, const DisketteInfo& diskette) {
  const std::string name = crt::Format(kInsertNameFormat, diskette.Name);
  const std::string where = crt::Format(kInsertDriveFormat, drive);
  const char* const lines[] = {kInsertLine, name.c_str(),     where.c_str(),
                               "",          kInsertReadyLine, nullptr};
  return AskOkCancelStyled(kTitleMakerNotice, lines);
}

// 1 when the user goes on with the diskette in the drive, 0 for Esc.
int16_t AskToGoOnWithoutLabel(const DisketteInfo& diskette) {
  const std::string label = crt::Format(kNoLabelFormat, diskette.VolumeLabel);
  const std::string name = crt::Format(kNoLabelNameFormat, diskette.Name);
  const char* const lines[] = {label.c_str(),       name.c_str(),       "",
                               kNoLabelGoAheadLine, kNoLabelCancelLine, nullptr};
  return AskOkCancelStyled(kTitleSystemError, lines);
}

// Clears the DOS error code for good: a critical error (an empty drive) is reported by the first
// query after it, however much later that comes, so it is taken here, where it is expected,
// rather than by some later caller that would see error 83 for a failure of its own.
void ForgetDosError() {
  DosErrorCode();
  ClearDosError();
}

}  // namespace

int16_t& IdentifiedDiskette() {
  return State().identified;
}

int16_t PromptForDiskette(const char* drive, int16_t index) {
  const DisketteInfo& diskette = Diskette(index);
  if (diskette.VolumeLabel[0] == '\0') return PromptForUnlabelledDiskette(drive, index);
  int tries = 0;
  int16_t result = kDisketteReady;
  do {
    if (tries >= kDisketteTries) {
      if (AskToGoOnWithoutLabel(diskette))
        IdentifiedDiskette() = index;
      else
        result = kCopyCancelled;
    } else if (IdentifiedDiskette() != index) {
      if (AskForDiskette(drive, diskette))
        IdentifyDiskette(drive);
      else
        result = kCopyCancelled;
    }
    ++tries;
  } while (IdentifiedDiskette() != index && result == kDisketteReady);
  return result;
}

int16_t PromptForUnlabelledDiskette(const char* drive, int16_t index) {
  const DisketteInfo& diskette = Diskette(index);
  const int driveNumber = DriveLetter(drive) - 'A' + kFirstDriveNumber;
  for (;;) {
    if (!AskForDiskette(drive, diskette)) return kCopyCancelled;
    // A full diskette has no free bytes either; only a failed query means the drive is unreadable,
    // so an error left over from an earlier call must not count.
    ForgetDosError();
    if (DiskFreeBytes(driveNumber) != 0 || DosErrorCode() == 0) break;
  }
  // The drive now holds this diskette, whatever was recognised in it before; a later request for
  // a labelled diskette must ask for it again.
  IdentifiedDiskette() = index;
  return kDisketteReady;
}

int16_t IdentifyDiskette(const char* drive) {
  const char* const lines[] = {kCheckingLine, nullptr};
  MessageWindowOpen(lines, kInstallerDialogColour, kTitlePleaseWait);
  char label[kVolumeLabelBytes];
  const bool found = ReadVolumeLabel(DriveLetter(drive), label) == kVolumeLabelFound;
  int16_t& identified = IdentifiedDiskette();
  identified = kNoDisketteFound;
  if (found) {
    const InstallData& data = GetInstallData();
    for (int16_t i = 0; i < int16_t(data.Diskettes.size()); ++i) {
      if (SameName(data.Diskettes[size_t(i)].VolumeLabel, label)) {
        identified = i;
        break;
      }
    }
  } else {
    ForgetDosError();
  }
  MessageWindowClose();
  return identified;
}

int16_t FindDistributionFile(const char* name) {
  const std::string_view file = WithoutSectionSuffix(name);
  const InstallData& data = GetInstallData();
  for (int16_t i = 0; i < int16_t(data.Diskettes.size()); ++i) {
    const DisketteInfo& diskette = data.Diskettes[size_t(i)];
    for (const auto* list : {&diskette.OptionalFiles, &diskette.RequiredFiles}) {
      for (const FileEntry& entry : *list)
        if (SameName(entry.SourceName, file)) return i;
    }
  }
  return kNoDisketteFound;
}
