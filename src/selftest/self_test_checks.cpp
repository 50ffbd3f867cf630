#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "copying/copy_task.h"
#include "copying/copy_task_names.h"
#include "copying/file_copier.h"
#include "crt/handles.h"
#include "crt/module_state.h"
#include "dosutil/disk_services.h"
#include "dosutil/paths.h"
#include "dosutil/system_services.h"
#include "installer/data_file_reader_text.h"
#include "installer/install_data.h"
#include "installer/installer_utils.h"
#include "installer/run_ends.h"
#include "selftest/self_test.h"
#include "selftest/self_test_log.h"

namespace {

// Distribution files lie in the diskette's root directory.
constexpr const char* kRootDir = "\\";
constexpr const char* kAnyName = "*";
constexpr const char* kAnyExt = "*";
// Neither the installer nor its data file needs to be listed.
constexpr const char* kUnlistedExemptions[] = {"instmenu.exe", "install.dat"};

constexpr const char* kDriverListDelimiter = "+";
constexpr int kDriverListContext = 0;
constexpr const char* kNoDriverFiles = "NUL";

constexpr const char* kHaltedLine1 = "Installation test program halted at your request.";
constexpr const char* kHaltedCountsFormat = "(%d Errors, %d Warnings so far)";
constexpr const char* kHaltedLine3 = "See error file for details.";

constexpr const char* kMissingRequiredFormat = "Error: Required File '%s' not found on disk '%s'\n";
constexpr const char* kMissingOptionalFormat = "Error: Optional File '%s' not found on disk '%s'\n";
constexpr const char* kUnreadableRequiredFormat =
    "Error: Required File '%s' not readable on disk '%s'\n";
constexpr const char* kUnreadableOptionalFormat =
    "Error: Optional File '%s' not readable on disk '%s'\n";
constexpr const char* kUnlistedFormat =
    "Warning: File '%s' present on disk '%s' but not referenced in install data file.\n";
constexpr const char* kUnknownDriverFormat =
    "Error: Device Driver File '%s' not found in required or optional list.\n";
constexpr const char* kUnusedOptionalFormat =
    "Warning: Optional file '%s' not referenced as device driver.\n";

const DisketteInfo& Diskette(int16_t index) {
  return GetInstallData().Diskettes[size_t(index)];
}

// The path of a distribution file in the root directory of the source drive.
std::string RootPath(const FileEntry& entry) {
  char path[kMaxPath];
  MakePath(path, GetInstallData().SourceDrive, kRootDir, entry.SourceName.c_str(), nullptr);
  return path;
}

// Whether the whole file can be read, to the size its directory entry gives: a file that is
// present on a damaged diskette is as useless to an installation as a missing one. piece holds
// kCopyPieceBytes.
bool ReadsToItsEnd(const char* path, char* piece) {
  bool whole = false;
  const int handle = crt::Open(path, crt::kO_RDONLY | crt::kO_BINARY);
  if (handle >= 0) {
    const int32_t size = FileLength(handle);
    int64_t total = 0;
    int got = 0;
    while ((got = crt::Read(handle, piece, kCopyPieceBytes)) > 0) total += got;
    crt::Close(handle);
    whole = got == 0 && size >= 0 && total == size;
  }
  // The critical error of a damaged disk is expected here: it is taken now, so that no later
  // query reports error 83 for a failure of its own.
  DosErrorCode();
  ClearDosError();
  return whole;
}

// One listed file: present, and readable to its end.
void CheckListedFile(const FileEntry& entry, const DisketteInfo& diskette, const char* missing,
                     const char* unreadable, char* piece) {
  const std::string path = RootPath(entry);
  if (!FileFound(path.c_str()))
    LogError(missing, path, diskette.Name);
  else if (!ReadsToItsEnd(path.c_str(), piece))
    LogError(unreadable, path, diskette.Name);
}

// The root paths of a diskette's listed files, in lower case.
std::unordered_set<std::string> ListedPaths(const DisketteInfo& diskette) {
  std::unordered_set<std::string> paths;
  for (const auto* list : {&diskette.RequiredFiles, &diskette.OptionalFiles})
    for (const FileEntry& entry : *list) paths.insert(LowerCaseName(RootPath(entry)));
  return paths;
}

void CheckFoundFile(const char* path, int32_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t) {
  const std::string lower = LowerCaseName(path);
  for (const char* exempt : kUnlistedExemptions)
    if (lower.find(exempt) != std::string::npos) return;
  const SelfTestState& state = TestState();
  if (lower == state.logPath) return;
  if (!state.listed.contains(lower))
    LogWarning(kUnlistedFormat, lower, Diskette(state.diskette).Name);
}

bool UsedByADevice(const std::string& lowerName) {
  for (const std::vector<DeviceEntry>& list : GetInstallData().DeviceLists) {
    for (const DeviceEntry& device : list)
      if (LowerCaseName(device.Files).find(lowerName) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

SelfTestState& TestState() {
  return crt::ModuleState<SelfTestState>();
}

int16_t SelfTestErrorCount() {
  return TestState().errors;
}

int16_t SelfTestWarningCount() {
  return TestState().warnings;
}

void CheckDiskettes() {
  const InstallData& data = GetInstallData();
  for (int16_t i = 0; i < int16_t(data.Diskettes.size()); ++i) {
    if (PromptForDiskette(data.SourceDrive, i) == kCopyCancelled) {
      const SelfTestState& state = TestState();
      FatalError(kHaltedLine1, crt::Format(kHaltedCountsFormat, state.errors, state.warnings),
                 kHaltedLine3);
    }
    CheckListedFiles(i);
    CheckUnlistedFiles(i);
  }
}

void CheckListedFiles(int16_t diskette) {
  const DisketteInfo& info = Diskette(diskette);
  // One piece for all the files: only read into, so never cleared first.
  const std::unique_ptr<char[]> piece(new char[kCopyPieceBytes]);
  for (const FileEntry& entry : info.RequiredFiles)
    CheckListedFile(entry, info, kMissingRequiredFormat, kUnreadableRequiredFormat, piece.get());
  for (const FileEntry& entry : info.OptionalFiles)
    CheckListedFile(entry, info, kMissingOptionalFormat, kUnreadableOptionalFormat, piece.get());
}

void CheckUnlistedFiles(int16_t diskette) {
  SelfTestState& state = TestState();
  state.diskette = diskette;
  state.listed = ListedPaths(Diskette(diskette));
  ForEachPlainFile(CheckFoundFile, GetInstallData().SourceDrive, kRootDir, kAnyName, kAnyExt);
  state.listed.clear();
}

void CheckDriverFiles() {
  for (const std::vector<DeviceEntry>& list : GetInstallData().DeviceLists) {
    for (const DeviceEntry& device : list) {
      if (device.Files.empty() || SameName(device.Files, kNoDriverFiles)) continue;
      std::string files = device.Files;
      for (char* name = NextToken(files.data(), kDriverListDelimiter, kDriverListContext);
           name != nullptr; name = NextToken(nullptr, kDriverListDelimiter, kDriverListContext)) {
        if (FindDistributionFile(name) == kNoDisketteFound) LogError(kUnknownDriverFormat, name);
      }
    }
  }
}

void CheckOptionalFilesUsed() {
  for (const DisketteInfo& diskette : GetInstallData().Diskettes) {
    for (const FileEntry& entry : diskette.OptionalFiles) {
      const std::string name = LowerCaseName(entry.SourceName);
      if (!UsedByADevice(name)) LogWarning(kUnusedOptionalFormat, name);
    }
  }
}
