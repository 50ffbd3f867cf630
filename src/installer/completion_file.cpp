#include "installer/completion_file.h"

#include <cstring>
#include <string>

#include "crt/file_ops.h"
#include "crt/module_state.h"
#include "crt/streams.h"
#include "dosutil/paths.h"
#include "installer/data_file_reader_text.h"
#include "installer/install_data.h"
#include "installer/installer_settings.h"
#include "installer/run_ends.h"

namespace {

// The longest line kept when reading; the rest of a longer line is skipped.
constexpr size_t kMaxLineKept = 1023;

constexpr const char* kHeaderLineFormat = "%s\n";
constexpr const char* kTaskLineFormat = "%s-Option %d\n";
constexpr const char* kConfigSysLineDone = "T-config.sys mods\n";
constexpr const char* kConfigSysLineNotDone = "F-config.sys mods\n";
constexpr const char* kPointingKey = "Pointing:";
constexpr const char* kDisplayKey = "Display:";
constexpr const char* kHardcopyKey = "Hardcopy:";
constexpr const char* kPointingLineFormat = "Pointing: %s\n";
constexpr const char* kDisplayLineFormat = "Display:  %s\n";
constexpr const char* kHardcopyLineFormat = "Hardcopy: %s\n";
constexpr char kFlagSet = 'T';

constexpr const char* kWrongVersionLine1 =
    "Incorrect version number in file:whatdone. Expected/Read:";
constexpr const char* kUnknownKindLine1 = "Unknown DeviceType in";
constexpr const char* kUnknownKindLine2 = "UpdateCompleted()";

// The new copy of a text file that is being replaced, in the file's directory.
constexpr const char* kNewCopyName = "tempfile";

struct CompletionFileState {
  // ReadCompletionFile has looked at the destination's file (or found none).
  bool looked = false;
};

CompletionFileState& State() {
  return crt::ModuleState<CompletionFileState>();
}

std::string DestinationPath(const char* name) {
  const InstallData& data = GetInstallData();
  char path[kMaxPath];
  MakePath(path, data.DestDrive, data.DestDir, name, nullptr);
  return path;
}

std::string CompletionFilePath() {
  return DestinationPath(kCompletionFileName);
}

// One whole line with its newline (none on a last line without one), of which at most
// kMaxLineKept characters are kept; false at the end of the file.
bool ReadLine(crt::File* file, std::string& line) {
  line.clear();
  int c = crt::FGetc(file);
  if (c == crt::kEOF) return false;
  for (; c != crt::kEOF; c = crt::FGetc(file)) {
    if (line.size() < kMaxLineKept) line += char(c);
    if (c == '\n') break;
  }
  return true;
}

bool FlagLine(crt::File* file) {
  std::string line;
  return ReadLine(file, line) && !line.empty() && line[0] == kFlagSet;
}

// The name of a line "key", white space, name; false when the line has another form.
bool NamedLine(const std::string& line, const char* key, std::string_view& name) {
  const size_t keyLength = std::strlen(key);
  if (line.compare(0, keyLength, key) != 0) return false;
  std::string_view rest(line);
  rest.remove_prefix(keyLength);
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  if (!rest.empty() && rest.back() == '\n') rest.remove_suffix(1);
  name = rest;
  return true;
}

void ReadName(crt::File* file, const char* key, char (&field)[kDeviceNameWidth + 1]) {
  std::string line;
  std::string_view name;
  if (ReadLine(file, line) && NamedLine(line, key, name)) CopyBounded(field, name);
}

}  // namespace

void ReadCompletionFile() {
  InstallData& data = GetInstallData();
  for (uint8_t& done : data.TaskDone) done = 0;
  // From here on the file is this run's to write: read, or known to be of another version.
  State().looked = true;
  crt::File* file = crt::FOpen(CompletionFilePath().c_str(), "rt");
  if (file == nullptr) return;

  const std::string expected = std::string(kCompletionFileHeader) + "\n";
  std::string header;
  if (!ReadLine(file, header) || header != expected) {
    // Closed first: the fatal end writes a new completion file over this one.
    crt::FClose(file);
    FatalError(kWrongVersionLine1, expected, header);
  }
  for (uint8_t& done : data.TaskDone) done = FlagLine(file) ? 1 : 0;
  data.ConfigSysHandled = FlagLine(file) ? 1 : 0;
  ReadName(file, kPointingKey, data.PointingDeviceName);
  ReadName(file, kDisplayKey, data.DisplayDeviceName);

  data.HardcopyCount = 0;
  std::string line;
  std::string_view name;
  while (data.HardcopyCount < kMaxHardcopyNames && ReadLine(file, line) &&
         NamedLine(line, kHardcopyKey, name)) {
    CopyBounded(data.HardcopyNames[data.HardcopyCount], name);
    ++data.HardcopyCount;
  }
  crt::FClose(file);
}

// The file is written whole or not at all: a file cut short by a full disk would make every later
// run end at its header, so the new state goes to a new copy first, which replaces the old file
// only when it is complete. Otherwise the old file stays as it was.
void WriteCompletionFile() {
  const InstallData& data = GetInstallData();
  const std::string path = CompletionFilePath();
  const std::string newCopy = DestinationPath(kNewCopyName);
  // A new copy left by an edit whose rename failed may be the only copy of that file's content.
  if (crt::Access(newCopy.c_str(), crt::kF_OK) == 0) return;
  crt::File* file = crt::FOpen(newCopy.c_str(), "wt");
  if (file == nullptr) return;
  crt::FPrintf(file, kHeaderLineFormat, kCompletionFileHeader);
  for (int task = 0; task < kTaskCount; ++task)
    crt::FPrintf(file, kTaskLineFormat, data.TaskDone[task] ? "T" : "F", task);
  crt::FPuts(data.ConfigSysHandled ? kConfigSysLineDone : kConfigSysLineNotDone, file);
  crt::FPrintf(file, kPointingLineFormat, data.PointingDeviceName);
  crt::FPrintf(file, kDisplayLineFormat, data.DisplayDeviceName);
  for (int16_t i = 0; i < data.HardcopyCount && i < kMaxHardcopyNames; ++i)
    crt::FPrintf(file, kHardcopyLineFormat, data.HardcopyNames[i]);
  // Closing writes what is still buffered, so a full disk may only show there.
  bool written = crt::FFlush(file) == 0 && crt::FError(file) == 0;
  written = crt::FClose(file) == 0 && written;
  // DOS renames only to a free name; an old file that cannot be deleted (read-only) stays.
  if (!written || (crt::Access(path.c_str(), crt::kF_OK) == 0 && crt::Unlink(path.c_str()) != 0)) {
    crt::Unlink(newCopy.c_str());
    return;
  }
  crt::Rename(newCopy.c_str(), path.c_str());
}

bool CompletionFileUnread() {
  return !State().looked && crt::Access(CompletionFilePath().c_str(), crt::kF_OK) == 0;
}

void UpdateCompleted(int16_t kind, std::string_view name) {
  InstallData& data = GetInstallData();
  switch (kind) {
    case kPointingDevice:
      CopyBounded(data.PointingDeviceName, name);
      return;
    case kDisplayDevice:
      CopyBounded(data.DisplayDeviceName, name);
      return;
    case kHardcopyDevice:
      break;
    default:
      FatalError(kUnknownKindLine1, kUnknownKindLine2, "");
  }
  if (data.HardcopyCount >= kMaxHardcopyNames) return;
  if (data.HardcopyCount == kMaxHardcopyNames - 1) {
    CopyBounded(data.HardcopyNames[data.HardcopyCount], kOtherHardcopyDevices);
    ++data.HardcopyCount;
    return;
  }
  const std::string_view recorded = name.substr(0, kDeviceNameWidth);
  for (int16_t i = 0; i < data.HardcopyCount; ++i)
    if (recorded == data.HardcopyNames[i]) return;
  CopyBounded(data.HardcopyNames[data.HardcopyCount], recorded);
  ++data.HardcopyCount;
}
