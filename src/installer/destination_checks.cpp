// The checks behind the destination questions, and the configuration file the main menu needs.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "crt/file_ops.h"
#include "crt/format.h"
#include "crt/streams.h"
#include "devices/config_file_editor.h"
#include "devices/config_file_editor_lines.h"
#include "dosutil/disk_services.h"
#include "dosutil/paths.h"
#include "installer/destination.h"
#include "installer/install_data.h"
#include "installer/installer_settings.h"
#include "installer/installer_utils.h"
#include "installer/run_ends.h"

namespace {

constexpr int16_t kRefuse = 0;
constexpr int16_t kAccept = 1;
constexpr char kBackslash = '\\';
constexpr const char* kAnyFile = "*.*";

constexpr const char* kBadDriveFormat = "\"%s\" is not a valid DOS drive.";
constexpr const char* kNoDirectoryFormat = "The directory \"%s\" does not exist.";
constexpr const char* kCreateQuestion = "Do you wish to create it?";
constexpr const char* kDirectoryFormat = "The directory \"%s\"";
constexpr const char* kCannotCreateLine = "cannot be created.  The drive specified is invalid, or";
constexpr const char* kIllegalNameLine = "there are illegal characters in the directory name.";
constexpr const char* kHasFilesLine = "already has files in it.";
constexpr const char* kInstallAnywayFormat = "Do you wish to install %s there anyway?";

constexpr const char* kIniHeaderLineFormat = "%s\n";
constexpr const char* kWriteErrorLine1 = "Error writing to the file:";
constexpr const char* kWriteErrorLine3 = "Possible cause: out of space on the destination disk.";

void UpperCaseText(char* text) {
  for (; *text; ++text) *text = char(std::toupper(static_cast<unsigned char>(*text)));
}

// The field text made absolute: a leading backslash is put in front when missing, and the text
// still fits the field.
void MakeAbsolute(char* dir) {
  if (dir[0] == kBackslash) return;
  const size_t length = std::min(std::strlen(dir), size_t(kDestDirFieldWidth - 1));
  std::memmove(dir + 1, dir, length);
  dir[0] = kBackslash;
  dir[length + 1] = '\0';
}

// Offers to create a directory that does not exist: 1 once it has been created.
int16_t OfferToCreate(const char* full) {
  const std::string missing = crt::Format(kNoDirectoryFormat, full);
  const char* const question[] = {missing.c_str(), kCreateQuestion, nullptr};
  if (!AskOkCancel(question)) return kRefuse;
  if (crt::MkDir(full) == 0) return kAccept;
  const std::string which = crt::Format(kDirectoryFormat, full);
  const char* const failure[] = {which.c_str(), kCannotCreateLine, kIllegalNameLine, nullptr};
  ShowInfo(failure);
  return kRefuse;
}

// Whether not a single line can be read from the file (no byte, or only an end-of-file mark).
bool HoldsNoLine(const char* path) {
  crt::File* file = crt::FOpen(path, "r");
  if (!file) return false;
  const bool none = crt::FGetc(file) == crt::kEOF && !crt::FError(file);
  crt::FClose(file);
  return none;
}

// A configuration file without a line is a new one that never got its header: the editors would
// take the first line they write for the header and refuse the file at the next edit. It gets the
// header through a new copy, so a full disk leaves it as it was. A read-only one stays as it is,
// for the first edit to report.
void GiveHeader(const char* path) {
  if (crt::Access(path, crt::kW_OK) != 0) return;
  const InstallData& data = GetInstallData();
  Rewrite rewrite;
  bool written = OpenNewCopy(path, data.DestDrive, data.DestDir, false, &rewrite) == kEditDone;
  if (written) {
    crt::FPrintf(rewrite.out, kIniHeaderLineFormat, kIniHeader);
    written = FinishRewrite(&rewrite) == RewriteEnd::Replaced;
  }
  if (!written) FatalError(kWriteErrorLine1, path, kWriteErrorLine3);
}

}  // namespace

int16_t ValidateDrive(char* text) {
  if (DriveExists(static_cast<unsigned char>(text[0]))) return kAccept;
  const std::string line = crt::Format(kBadDriveFormat, text);
  const char* const lines[] = {line.c_str(), nullptr};
  ShowInfo(lines);
  return kRefuse;
}

int16_t ValidateDirectory(char* dir) {
  InstallData& data = GetInstallData();
  UpperCaseText(dir);
  MakeAbsolute(dir);
  if (!IsDirectory(data.DestDrive, dir)) {
    const std::string full = std::string(data.DestDrive) + dir;
    return OfferToCreate(full.c_str());
  }
  char path[kMaxPath];
  MakePath(path, data.DestDrive, dir, kCompletionFileName, nullptr);
  if (FileFound(path)) {
    data.FirstTime = 0;
    return kAccept;
  }
  MakePath(path, data.DestDrive, dir, kAnyFile, nullptr);
  if (FileFound(path)) {
    const std::string which = crt::Format(kDirectoryFormat, dir);
    const std::string anyway = crt::Format(kInstallAnywayFormat, data.ProgramName);
    const char* const lines[] = {which.c_str(), kHasFilesLine, anyway.c_str(), nullptr};
    return AskOkCancel(lines);
  }
  return kAccept;
}

void EnsureIniFile() {
  const InstallData& data = GetInstallData();
  char path[kMaxPath];
  MakePath(path, data.DestDrive, data.DestDir, data.IniFileName, nullptr);
  if (FileFound(path)) {
    if (HoldsNoLine(path)) GiveHeader(path);
    return;
  }
  crt::File* file = crt::FOpen(path, "w");
  const bool created = file != nullptr;
  bool written = created;
  if (created) {
    written = crt::FPrintf(file, kIniHeaderLineFormat, kIniHeader) >= 0;
    // Closing writes what is still buffered, so a full disk may only show here.
    written = crt::FClose(file) == 0 && written;
  }
  if (!written) {
    // A file cut short would pass for the configuration file in every later run, and no edit
    // would ever accept its header.
    if (created) crt::Unlink(path);
    FatalError(kWriteErrorLine1, path, kWriteErrorLine3);
  }
}
