#include <string>
#include <vector>

#include "copying/copy_task.h"
#include "copying/copy_task_names.h"
#include "copying/file_copier.h"
#include "crt/format.h"
#include "dialogs/message_box.h"
#include "dosutil/paths.h"
#include "installer/data_file_reader_text.h"
#include "installer/install_data.h"
#include "installer/installer_settings.h"
#include "installer/installer_utils.h"
#include "installer/run_ends.h"

namespace {

constexpr const char* kListDelimiter = "+";
constexpr int kSourceContext = 0;
constexpr int kDestinationContext = 1;
// The name that stands for "no file" on either side.
constexpr const char* kNoFileName = "nul";

constexpr const char* kCopyingFormat = "Copying: %s";
constexpr const char* kNotListedLine1 = "Installation data file error: Filename:";
constexpr const char* kNotListedLine3 = "not found in list of optional files.";

// The names of a "+" list. All of them are taken before anything is copied: the copier's own
// parsing may tokenize in the same contexts.
std::vector<std::string> ListNames(const char* list, int context) {
  std::vector<std::string> names;
  std::string text = list ? list : "";
  for (char* token = NextToken(text.data(), kListDelimiter, context); token != nullptr;
       token = NextToken(nullptr, kListDelimiter, context)) {
    names.emplace_back(token);
  }
  return names;
}

}  // namespace

int16_t CopyOptionalFiles(const char* sources, const char* destinations,
                          DistributionFileCopier copier) {
  const std::vector<std::string> sourceNames = ListNames(sources, kSourceContext);
  const std::vector<std::string> destNames = ListNames(destinations, kDestinationContext);
  int16_t result = kCopyDone;
  for (size_t i = 0; i < sourceNames.size() && result == kCopyDone; ++i) {
    // An empty name between two "+" is as missing as one past the end of the list.
    const bool hasDest = i < destNames.size() && !destNames[i].empty();
    const std::string& dest = hasDest ? destNames[i] : sourceNames[i];
    result = CopyOptionalFile(sourceNames[i].c_str(), dest.c_str(), copier);
  }
  return result;
}

int16_t CopyOptionalFile(const char* source, const char* destination,
                         DistributionFileCopier copier) {
  if (SameName(destination, kNoFileName) || SameName(source, kNoFileName)) return kCopyDone;
  const int16_t diskette = FindDistributionFile(source);
  if (diskette == kNoDisketteFound) FatalError(kNotListedLine1, source, kNotListedLine3);
  const InstallData& data = GetInstallData();
  const int16_t ready = PromptForDiskette(data.SourceDrive, diskette);
  if (ready != kDisketteReady) return ready;
  const std::string line = crt::Format(kCopyingFormat, source);
  const char* const lines[] = {line.c_str(), nullptr};
  MessageWindowOpen(lines, kInstallerDialogColour, kTitlePleaseWait);
  const int16_t result =
      (copier ? copier : InstFileCopy)(data.SourceDrive, source, data.DestDrive, data.DestDir,
                                       destination, data.HardDiskDestination);
  MessageWindowClose();
  return result;
}

int16_t DestinationFileExists(const char* name) {
  const InstallData& data = GetInstallData();
  char path[kMaxPath];
  MakePath(path, data.DestDrive, data.DestDir, name, nullptr);
  // A path too long for DOS is no file; an empty one would search the current directory.
  if (path[0] == '\0') return 0;
  return FileFound(path);
}
