// The installer's one description of the installation: what the data file says about the product
// (names, diskettes and their files, device drivers, default drives and directory, closing
// messages) and what the run has done so far (tasks, installed devices, CONFIG.SYS state).
//
// Fixed-width texts are character arrays of their width plus the terminator, so a text can never
// outgrow its field; texts and lists read from the data file are owned strings and vectors.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// DeviceKind: indexes DeviceLists and selects the device name UpdateCompleted records.
constexpr int16_t kPointingDevice = 0;
constexpr int16_t kDisplayDevice = 1;
constexpr int16_t kHardcopyDevice = 2;
constexpr int kDeviceKinds = 3;

// Field widths in characters; each buffer holds one more for the terminator.
constexpr int kProgramNameWidth = 25;
constexpr int kIniFileNameWidth = 64;
constexpr int kDriveWidth = 2;  // the letter and ":"
constexpr int kDestDirWidth = 64;
constexpr int kDeviceNameWidth = 45;
constexpr int kDisketteNameWidth = 32;
constexpr int kVolumeLabelWidth = 13;
constexpr int kFileNameWidth = 64;  // SourceName and DestName
constexpr int kDeviceFilesWidth = 512;
constexpr int kDriverTypeWidth = 5;
constexpr int kMessageWidth = 1023;

// TaskDone indexes, which are also the positions of the main menu items.
constexpr int kTaskCopyFiles = 0;
constexpr int kTaskPointingDevice = 1;
constexpr int kTaskDisplayDriver = 2;
constexpr int kTaskHardcopyDriver = 3;
constexpr int kTaskSummary = 4;
constexpr int kTaskReturnToDos = 5;  // set only by a completion file
constexpr int kTaskCount = 6;

// DisplayMap is indexed by display code 1 to 10; index 0 (no adapter found) always holds 0.
constexpr int kDisplayMapValues = 10;
constexpr int kDisplayMapSize = kDisplayMapValues + 1;

// At most ten hardcopy names are kept; once nine are listed the tenth says there are more.
constexpr int16_t kMaxHardcopyNames = 10;
constexpr const char* kOtherHardcopyDevices = "Others (Not Shown)...";

constexpr const char* kDefaultProgramName = "Vorlan";
constexpr const char* kDefaultIniFileName = "zolt.ini";
constexpr const char* kDefaultDestDrive = "C:";
constexpr const char* kDefaultDestDir = "\\ZOLT40";
// The drive diskettes are read from when nothing better is known.
constexpr const char* kFallbackSourceDrive = "A:";
constexpr const char* kNoDeviceName = "None";

constexpr const char* kDefaultAllDoneMessage = "The program has been successfully installed.";
constexpr const char* kDefaultNotDoneMessage = "The installation process has not been completed.";
constexpr const char* kDefaultConfigSysMessage =
    "Please reboot your computer so that the changes in your\n"
    "config.sys file will take effect.";
constexpr const char* kDefaultFirstTimeMessage = "";

// One file of a diskette. An empty DestName means the file keeps its SourceName.
struct FileEntry {
  std::string SourceName;  // relative to the diskette's root, at most kFileNameWidth
  std::string DestName;    // relative to the destination directory, at most kFileNameWidth
};

struct DisketteInfo {
  char Name[kDisketteNameWidth + 1] = "";
  char VolumeLabel[kVolumeLabelWidth + 1] = "";  // empty: identified without a label test
  std::vector<FileEntry> RequiredFiles;          // copied by the copy task
  std::vector<FileEntry> OptionalFiles;          // copied only as device driver files

  int16_t RequiredCount() const { return int16_t(RequiredFiles.size()); }
  int16_t OptionalCount() const { return int16_t(OptionalFiles.size()); }
};

// One device a device menu offers. Empty Files or DestFiles means absent; Files "NUL" (any case)
// means the device needs no file.
struct DeviceEntry {
  std::string Files;       // distribution file names joined by "+", at most kDeviceFilesWidth
  std::string DestFiles;   // destination names for Files, in the same order
  std::string DriverType;  // lower case, at most kDriverTypeWidth: "cgi" inside, or "port"
  std::string DeviceName;  // at most kDeviceNameWidth
};

struct InstallData {
  char ProgramName[kProgramNameWidth + 1] = "";
  char IniFileName[kIniFileNameWidth + 1] = "";
  char SourceDrive[kDriveWidth + 1] = "";
  char DestDrive[kDriveWidth + 1] = "";
  uint8_t HardDiskDestination = 1;
  char DestDir[kDestDirWidth + 1] = "";

  // Diskettes holds DisketteCount entries once InitGetData has created them.
  int16_t DisketteCount = 0;
  std::vector<DisketteInfo> Diskettes;
  std::array<std::vector<DeviceEntry>, kDeviceKinds> DeviceLists;
  int16_t DisplayMap[kDisplayMapSize] = {};

  std::string AllDoneMessage;
  std::string NotDoneMessage;
  std::string ConfigSysMessage;
  std::string FirstTimeMessage;

  uint8_t TaskDone[kTaskCount] = {};
  uint16_t ConfigSysHandled = 0;
  uint16_t ConfigSysModified = 0;

  char PointingDeviceName[kDeviceNameWidth + 1] = "";
  char DisplayDeviceName[kDeviceNameWidth + 1] = "";
  // Entries 0 .. HardcopyCount - 1 are in use; the first nine are distinct names, a tenth is
  // always kOtherHardcopyDevices.
  char HardcopyNames[kMaxHardcopyNames][kDeviceNameWidth + 1] = {};
  int16_t HardcopyCount = 0;

  uint8_t FirstTime = 1;
  uint8_t CompletionFileEnabled = 0;

  InstallData();
  // The four built-in closing messages.
  void ResetMessages();

  int16_t DeviceCount(int16_t kind) const { return int16_t(DeviceLists[size_t(kind)].size()); }
};

// The installation of the running machine: every booted machine starts with a fresh one, holding
// the defaults (SourceDrive kFallbackSourceDrive) until the data file has been read.
InstallData& GetInstallData();

// Releases the diskettes, the device lists and the message texts read from the data file; the
// lists are left empty and the messages hold their built-in texts again. Harmless when nothing was
// ever read.
void ReleaseInstallData();

// 1 when the four installation tasks (copy, pointing device, display, hardcopy) are done, else 0.
// The summary and the return to DOS do not count.
int AllMainTasksDone();
