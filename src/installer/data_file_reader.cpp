// The data file as a whole: its header, the statements and the keys with a single value.
#include "installer/data_file_reader.h"

#include <cstring>
#include <new>
#include <string>

#include "crt/format.h"
#include "crt/streams.h"
#include "dialogs/message_box.h"
#include "installer/data_file_reader_state.h"
#include "installer/data_file_reader_text.h"
#include "installer/install_data.h"
#include "installer/installer_settings.h"
#include "installer/run_ends.h"

namespace {

constexpr const char* kLoadingLine = "Loading Program...";
constexpr char kAssignment = '=';
constexpr char kHardDiskMark = 'H';
constexpr char kDriveColon = ':';
// The standard tokenizer's separators of the display map numbers.
constexpr const char* kDisplayMapDelimiters = " \n\t,";

constexpr const char* kNotFoundFormat = "The install program's data file, \"%s\" cannot be found.";
constexpr const char* kUnreadableFormat = "The install program's data file, \"%s\" cannot be read.";
constexpr const char* kWrongHeaderLine1 =
    "The installation data file is invalid, or is the wrong version.";
constexpr const char* kExpectedFormat = "Expected: '%s'";
constexpr const char* kFoundFormat = "Found:    '%s'";
constexpr const char* kSyntaxLine1 =
    "Syntax error in installation data file (Proper syntax 'Data Type=Data'):";
constexpr const char* kMissingAssignmentFormat = "Assignment character '%c' missing (line %d).";
constexpr const char* kUnknownKeyFormat = "Unknown data type on line %d of the installation";
constexpr const char* kKeyValueFormat = "%s = %s";
constexpr const char* kFileErrorLine1 = "Error in installation data file.";
constexpr const char* kVolumeBeforeDisketteLine2 = "First volume label assignment precedes first";
constexpr const char* kFilesBeforeDisketteLine2 = "First file list assignment precedes first";
constexpr const char* kBeforeDisketteLine3 = "Diskette name assignment.";
constexpr const char* kValueErrorFormat = "Installation data file error, line %d.";
constexpr const char* kTooFewMapValuesLine2 = "Too few Display map values.";
constexpr const char* kMapCountFormat = "%d choices read, %d expected.";
constexpr const char* kDriveLetterLine2 = "A drive letter (A to Z) is expected:";
constexpr const char* kProgramNameTooLongFormat = "The program name is longer than %d characters:";
constexpr const char* kKeyEqualsValueFormat = "%s=%s";
constexpr const char* kInitMemoryLine1 =
    "Out of memory error during initialization of installation";
constexpr const char* kInitMemoryLine2 = "program.";
constexpr const char* kInitMemoryLine3 = "(In InitGetData())";
constexpr const char* kListMemoryLine2 = "Unable to malloc list space";

using DriveText = char[kDriveWidth + 1];

void StoreDrive(DriveText& drive, char letter) {
  drive[0] = letter;
  drive[1] = kDriveColon;
  drive[kDriveWidth] = '\0';
}

DisketteInfo& CurrentDisketteInfo() {
  return GetInstallData().Diskettes[size_t(Reader().CurrentDiskette)];
}

// The standard decimal conversion of a 32-bit long: leading white space, a sign, digits; a value
// out of range gives the nearest limit, no digits give 0.
int32_t ToLong(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  int64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    if (value > int64_t(INT32_MAX) + 1) value = int64_t(INT32_MAX) + 1;
  }
  if (negative) value = -value;
  return value > INT32_MAX ? INT32_MAX : int32_t(value);
}

// A drive key's value: its first letter, upper-cased, becomes the letter of drive.
void SetDriveLetter(DriveText& drive, const char* key, const char* value) {
  const char letter = UpperCase(value[0]);
  if (letter < 'A' || letter > 'Z') {
    FatalError(crt::Format(kValueErrorFormat, Reader().LineNumber), kDriveLetterLine2,
               crt::Format(kKeyEqualsValueFormat, key, value));
  }
  StoreDrive(drive, letter);
}

void ReadDisplayMap(char* value) {
  int16_t* map = GetInstallData().DisplayMap;
  int read = 0;
  char* p = value;
  while (read < kDisplayMapValues) {
    p += std::strspn(p, kDisplayMapDelimiters);
    if (*p == '\0') {
      FatalError(crt::Format(kValueErrorFormat, Reader().LineNumber), kTooFewMapValuesLine2,
                 crt::Format(kMapCountFormat, read, kDisplayMapValues));
    }
    char* end = p + std::strcspn(p, kDisplayMapDelimiters);
    const bool more = *end != '\0';
    *end = '\0';
    map[++read] = int16_t(uint16_t(uint32_t(ToLong(p))));
    p = more ? end + 1 : end;
  }
}

void RequireDiskette(const char* line2) {
  if (Reader().CurrentDiskette == kNoDiskette)
    FatalError(kFileErrorLine1, line2, kBeforeDisketteLine3);
}

enum class Key {
  DisketteName,
  DefaultSource,
  DefaultDestination,
  DefaultDestinationType,
  DefaultDirectory,
  DisplayDevices,
  DisplayMap,
  HardcopyDevices,
  IniFile,
  MessageAllDone,
  MessageNotDone,
  MessageConfigSys,
  MessageFirstTime,
  OptionalFiles,
  ProgramName,
  PointingDevices,
  RequiredFiles,
  VolumeLabel,
};

struct KeyName {
  const char* name;
  Key key;
};

constexpr KeyName kKeys[] = {
    {"diskette name", Key::DisketteName},
    {"default source", Key::DefaultSource},
    {"default destination", Key::DefaultDestination},
    {"default destination type", Key::DefaultDestinationType},
    {"default directory", Key::DefaultDirectory},
    {"display devices", Key::DisplayDevices},
    {"display map", Key::DisplayMap},
    {"hardcopy devices", Key::HardcopyDevices},
    {"ini file", Key::IniFile},
    {"message all done", Key::MessageAllDone},
    {"message not done", Key::MessageNotDone},
    {"message autoexec mod", Key::MessageConfigSys},
    {"message first time", Key::MessageFirstTime},
    {"optional files", Key::OptionalFiles},
    {"program name", Key::ProgramName},
    {"pointing devices", Key::PointingDevices},
    {"required files", Key::RequiredFiles},
    {"volume label", Key::VolumeLabel},
};

void StartDiskette(const char* name) {
  InstallData& data = GetInstallData();
  ReaderState& reader = Reader();
  ++reader.CurrentDiskette;
  // A "diskette name" line that follows a message's "}" on the same line escaped the count.
  if (reader.CurrentDiskette >= data.DisketteCount) {
    if (data.DisketteCount == kMaxListEntries) FatalInitStorage();
    try {
      data.Diskettes.emplace_back();
    } catch (const std::bad_alloc&) {
      FatalInitStorage();
    }
    ++data.DisketteCount;
  }
  DisketteInfo& diskette = CurrentDisketteInfo();
  CopyBounded(diskette.Name, name);
  diskette.VolumeLabel[0] = '\0';
}

void SetProgramName(const char* name) {
  // Shown in sentences of the dialogs, so a longer name is refused rather than cut.
  if (std::strlen(name) > size_t(kProgramNameWidth)) {
    FatalError(crt::Format(kValueErrorFormat, Reader().LineNumber),
               crt::Format(kProgramNameTooLongFormat, kProgramNameWidth), name);
  }
  CopyBounded(GetInstallData().ProgramName, name);
}

void ReadMessage(crt::File* file, std::string* message) {
  ExpectBlockStart(file);
  ReadMessageBlock(file, message);
}

void ReadDeviceList(crt::File* file, int16_t kind) {
  ExpectBlockStart(file);
  ReadDeviceListBlock(file, kind);
}

void ReadFileList(crt::File* file, bool required) {
  RequireDiskette(kFilesBeforeDisketteLine2);
  ExpectBlockStart(file);
  ReadFileListBlock(file, required);
}

void ApplyStatement(crt::File* file, const char* name, char* value) {
  const KeyName* found = nullptr;
  for (const KeyName& entry : kKeys)
    if (std::strcmp(name, entry.name) == 0) found = &entry;
  if (found == nullptr) {
    FatalError(crt::Format(kUnknownKeyFormat, Reader().LineNumber),
               crt::Format(kKeyValueFormat, name, value), "");
  }
  InstallData& data = GetInstallData();
  switch (found->key) {
    case Key::DisketteName:
      return StartDiskette(value);
    case Key::DefaultSource:
      return SetDriveLetter(data.SourceDrive, name, value);
    case Key::DefaultDestination:
      return SetDriveLetter(data.DestDrive, name, value);
    case Key::DefaultDestinationType:
      if (UpperCase(value[0]) == kHardDiskMark) data.HardDiskDestination = 1;
      return;
    case Key::DefaultDirectory:
      UpperCaseText(value);
      CopyBounded(data.DestDir, value);
      return;
    case Key::DisplayMap:
      return ReadDisplayMap(value);
    case Key::IniFile:
      CopyBounded(data.IniFileName, value);
      return;
    case Key::ProgramName:
      return SetProgramName(value);
    case Key::VolumeLabel:
      RequireDiskette(kVolumeBeforeDisketteLine2);
      CopyBounded(CurrentDisketteInfo().VolumeLabel, value);
      return;
    case Key::RequiredFiles:
      return ReadFileList(file, true);
    case Key::OptionalFiles:
      return ReadFileList(file, false);
    case Key::PointingDevices:
      return ReadDeviceList(file, kPointingDevice);
    case Key::DisplayDevices:
      return ReadDeviceList(file, kDisplayDevice);
    case Key::HardcopyDevices:
      return ReadDeviceList(file, kHardcopyDevice);
    case Key::MessageAllDone:
      return ReadMessage(file, &data.AllDoneMessage);
    case Key::MessageNotDone:
      return ReadMessage(file, &data.NotDoneMessage);
    case Key::MessageConfigSys:
      return ReadMessage(file, &data.ConfigSysMessage);
    case Key::MessageFirstTime:
      return ReadMessage(file, &data.FirstTimeMessage);
  }
}

// One logical line "key=value"; the key is compared in lower case, blanks and all.
void ReadStatement(crt::File* file, char* line) {
  char* assignment = std::strchr(line, kAssignment);
  if (assignment == nullptr) {
    FatalError(kSyntaxLine1,
               crt::Format(kMissingAssignmentFormat, int(kAssignment), Reader().LineNumber), line);
  }
  std::string key(line, assignment);
  LowerCaseText(key.data());
  ApplyStatement(file, key.c_str(), assignment + 1);
}

}  // namespace

void FatalInitStorage() {
  FatalError(kInitMemoryLine1, kInitMemoryLine2, kInitMemoryLine3);
}

void FatalListStorage() {
  FatalError(kReaderMemoryLine1, kListMemoryLine2, "");
}

int ReadDataChar(crt::File* file) {
  const int c = crt::FGetc(file);
  if (c == crt::kEOF && crt::FError(file))
    FatalError(crt::Format(kUnreadableFormat, Reader().path), "", "");
  return c;
}

void LoadInstallData(const char* drive, const char* fileName) {
  const char* const loadingLines[] = {kLoadingLine, nullptr};
  MessageWindowOpen(loadingLines, kInstallerDialogColour, kTitlePleaseWait);

  InstallData& data = GetInstallData();
  ReaderState& reader = Reader();
  reader.LineNumber = 0;
  reader.CurrentDiskette = kNoDiskette;
  reader.path = std::string(drive) + fileName;
  CopyBounded(data.SourceDrive, drive);

  crt::File* file = crt::FOpen(reader.path.c_str(), "rt");
  if (file == nullptr) FatalError(crt::Format(kNotFoundFormat, reader.path), "", "");
  const char* header = ReadLogicalLine(file);
  if (header == nullptr || std::strcmp(header, kDataFileHeader) != 0) {
    FatalError(kWrongHeaderLine1, crt::Format(kExpectedFormat, kDataFileHeader),
               crt::Format(kFoundFormat, header ? header : ""));
  }
  data.DisketteCount = CountDiskettes(file);
  InitGetData();
  for (char* line = ReadLogicalLine(file); line != nullptr; line = ReadLogicalLine(file))
    ReadStatement(file, line);

  crt::FClose(file);
  MessageWindowClose();
}

void InitGetData() {
  InstallData& data = GetInstallData();
  CopyBounded(data.ProgramName, kDefaultProgramName);
  CopyBounded(data.IniFileName, kDefaultIniFileName);
  CopyBounded(data.DestDrive, kDefaultDestDrive);
  CopyBounded(data.DestDir, kDefaultDestDir);
  data.HardDiskDestination = 1;
  data.ResetMessages();

  // Only A: and B: are diskette drives; anything else (a hard disk, no drive) reads from A:.
  const char letter = UpperCase(data.SourceDrive[0]);
  StoreDrive(data.SourceDrive, letter == 'A' || letter == 'B' ? letter : kFallbackSourceDrive[0]);

  if (data.DisketteCount < 0) FatalInitStorage();
  try {
    std::vector<DisketteInfo>(size_t(data.DisketteCount)).swap(data.Diskettes);
  } catch (const std::bad_alloc&) {
    FatalInitStorage();
  }
}
