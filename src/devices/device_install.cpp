#include "devices/device_install.h"

#include <algorithm>
#include <string>
#include <vector>

#include "copying/copy_task.h"
#include "copying/file_copier.h"
#include "crt/format.h"
#include "devices/config_file_editor.h"
#include "devices/config_sys.h"
#include "devices/device_setup.h"
#include "dosutil/paths.h"
#include "installer/completion_file.h"
#include "installer/install_data.h"
#include "installer/installer_utils.h"
#include "installer/menu_prompt.h"
#include "installer/run_ends.h"
#include "screen/display.h"

namespace {

// Display map indexes of an EGA driving a monochrome or a CGA-type colour display; any other
// display on an EGA counts as an EGA colour display (kAdapterEga).
constexpr int16_t kEgaMonochromeIndex = 9;
constexpr int16_t kEgaCgaDisplayIndex = 10;

constexpr char kFileSeparator = '+';
constexpr char kExtensionMark = '.';

// By DeviceKind.
constexpr const char* kKindNames[kDeviceKinds] = {"Pointing", "Display", "Hard Copy"};

constexpr const char* kMenuTitle = "%s Device Selection";
constexpr const char* kSelectLine = "Select the desired %s device";
constexpr const char* kPressEnterLine = "and press 'Enter'.";
constexpr const char* kDisplayHeader[] = {
    "The install program has highlighted the video display type that it",
    "has detected on your system.  You may press 'Enter' to accept this",
    "choice, or use the arrow keys to select a different display type.", nullptr};

// The entry of kind the user picks, or null for Esc. The display menu starts on the display the
// machine has, the others on their first entry. The list must not be empty.
const DeviceEntry* ChooseDevice(int16_t kind) {
  InstallData& data = GetInstallData();
  const std::vector<DeviceEntry>& devices = data.DeviceLists[size_t(kind)];
  const char* kindName = kKindNames[kind];

  const std::string selectLine = crt::Format(kSelectLine, kindName);
  const char* const otherHeader[] = {selectLine.c_str(), kPressEnterLine, nullptr};
  std::vector<const char*> items;
  for (const DeviceEntry& device : devices) items.push_back(device.DeviceName.c_str());
  items.push_back(nullptr);

  int16_t initial = 0;
  if (kind == kDisplayDevice) initial = data.DisplayMap[DisplayMapIndex()];
  // A map value the data file got wrong must not point the menu past its list.
  if (initial < 0 || initial >= int16_t(devices.size())) initial = 0;

  const std::string title = crt::Format(kMenuTitle, kindName);
  const int16_t choice =
      MenuPrompt(title.c_str(), kind == kDisplayDevice ? kDisplayHeader : otherHeader, items.data(),
                 initial, nullptr);
  if (choice < 0 || choice >= int16_t(devices.size())) return nullptr;
  return &devices[size_t(choice)];
}

// Copies the device's files and writes its settings, each step only after the ones before
// succeeded.
int16_t InstallDevice(int16_t kind, const DeviceEntry& entry) {
  int16_t result =
      CopyOptionalFiles(entry.Files.c_str(), entry.DestFiles.c_str(), CopyFileOrSection);
  if (result == kCopyDone) result = CgiDeviceSetup(entry);
  if (result == kCopyDone) {
    if (kind == kPointingDevice) result = PointingDeviceSetup(entry);
    if (kind == kDisplayDevice)
      result = WriteDriverEntry(entry, kDisplayDriverKey, kEnvironmentSection);
  }
  if (result == kCopyDone) result = RemoveDeviceSections();
  return result;
}

// The one message box that tells the user how the installation ended.
void ReportResult(int16_t kind, const DeviceEntry* entry, int16_t result) {
  const InstallData& data = GetInstallData();
  std::vector<std::string> lines;
  switch (result) {
    case kCopyDone:
      lines = {"The", entry->DeviceName, "driver has been installed."};
      if (kind == kHardcopyDevice) {
        lines.insert(
            lines.end(),
            {"", "You may install additional hardcopy device", "drivers by reselecting the ",
             std::string("\"") + kHardcopyTaskName + "\"", "option in the Main Menu."});
      }
      break;
    case kCopySourceMissing:
    case kSectionSourceMissing:
      lines = {"A file error was encountered during", "the installation of the device driver,",
               "or a file specified in the installation", "data file is missing."};
      break;
    case kCopyCancelled:
    case kCopyHalted:
      lines = {"The installation of the device driver", "has been cancelled at your request."};
      break;
    case kEditTargetMissing:
      lines = {crt::Format("The initialization file, \"%s\", cannot", data.IniFileName),
               "be found in the destination directory."};
      break;
    case kCopyDiskFull:
      lines = {crt::Format("There is insufficent space on drive %s", data.DestDrive),
               "to complete the installation."};
      break;
    default:
      lines = {crt::Format("Unknown Installation error (InstallDeviceType()): %d", result)};
      break;
  }
  std::vector<const char*> list;
  for (const std::string& line : lines) list.push_back(line.c_str());
  list.push_back(nullptr);
  ShowInfo(list.data());
}

}  // namespace

int16_t DisplayMapIndex() {
  const uint16_t adapter = DetectDisplay();
  if (adapter != kAdapterEga) return int16_t(adapter);
  switch (GetDisplayType()) {
    case kDisplayMonochrome:
      return kEgaMonochromeIndex;
    case kDisplayCgaColour:
      return kEgaCgaDisplayIndex;
    default:
      return kAdapterEga;
  }
}

std::string DriverBaseName(const DeviceEntry& entry) {
  std::string name = entry.DestFiles.empty() ? entry.Files : entry.DestFiles;
  name.resize(std::min(name.find(kFileSeparator), name.size()));
  name.resize(std::min(name.find(kExtensionMark), name.size()));
  return name;
}

std::string IniFilePath() {
  const InstallData& data = GetInstallData();
  char path[kMaxPath];
  MakePath(path, data.DestDrive, data.DestDir, data.IniFileName, nullptr);
  return path;
}

int16_t InstallDeviceType(int16_t kind) {
  if (kind < kPointingDevice || kind > kHardcopyDevice)
    FatalError("Unknown DeviceType in", "InstallDeviceType()", "");
  const DeviceEntry* entry = nullptr;
  int16_t result = kCopyCancelled;
  // A menu without entries could be left neither with Enter nor with Esc; a data file that offers
  // no device of the kind is reported as the data file's fault instead.
  if (GetInstallData().DeviceLists[size_t(kind)].empty()) {
    result = kCopySourceMissing;
  } else {
    entry = ChooseDevice(kind);
    if (entry) result = InstallDevice(kind, *entry);
  }
  if (result == kCopyDone) UpdateCompleted(kind, entry->DeviceName);
  ReportResult(kind, entry, result);
  return result;
}

int16_t WriteDriverEntry(const DeviceEntry& entry, const char* key, const char* section) {
  const std::string line = key + DriverBaseName(entry);
  return ReplaceAddIniLine(IniFilePath().c_str(), key, section, line.c_str());
}

int16_t CgiDeviceSetup(const DeviceEntry& entry) {
  if (entry.DriverType.find(kCgiDriverType) == std::string::npos) return kEditDone;
  // The editor gets a copy of its own, so the device list keeps its text whatever it does.
  const std::string files = entry.DestFiles.empty() ? entry.Files : entry.DestFiles;
  int16_t result = AddCgiDriverLine(files.c_str());
  if (result == kEditDone) result = ConfigSysStep();
  return result;
}

int16_t RemoveDeviceSections() {
  const InstallData& data = GetInstallData();
  int16_t result =
      FOpenForSectionAdd(data.DestDrive, data.DestDir, data.IniFileName, kDevicesSection);
  if (result == kEditDone)
    result = FOpenForSectionAdd(data.DestDrive, data.DestDir, data.IniFileName, kPortsSection);
  return result;
}
