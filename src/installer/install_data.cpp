#include "installer/install_data.h"

#include "crt/module_state.h"
#include "installer/data_file_reader_text.h"

InstallData::InstallData() {
  ResetMessages();
  CopyBounded(ProgramName, kDefaultProgramName);
  CopyBounded(IniFileName, kDefaultIniFileName);
  CopyBounded(SourceDrive, kFallbackSourceDrive);
  CopyBounded(DestDrive, kDefaultDestDrive);
  CopyBounded(DestDir, kDefaultDestDir);
  CopyBounded(PointingDeviceName, kNoDeviceName);
  CopyBounded(DisplayDeviceName, kNoDeviceName);
}

void InstallData::ResetMessages() {
  // Fresh strings, so that no storage of a text read from the data file is kept.
  std::string(kDefaultAllDoneMessage).swap(AllDoneMessage);
  std::string(kDefaultNotDoneMessage).swap(NotDoneMessage);
  std::string(kDefaultConfigSysMessage).swap(ConfigSysMessage);
  std::string(kDefaultFirstTimeMessage).swap(FirstTimeMessage);
}

InstallData& GetInstallData() {
  return crt::ModuleState<InstallData>();
}

void ReleaseInstallData() {
  InstallData& data = GetInstallData();
  // Swapping with empty containers gives the storage back, which clear() alone would keep.
  std::vector<DisketteInfo>().swap(data.Diskettes);
  for (std::vector<DeviceEntry>& list : data.DeviceLists) std::vector<DeviceEntry>().swap(list);
  data.DisketteCount = 0;
  data.ResetMessages();
}

int AllMainTasksDone() {
  const InstallData& data = GetInstallData();
  return data.TaskDone[kTaskCopyFiles] && data.TaskDone[kTaskPointingDevice] &&
                 data.TaskDone[kTaskDisplayDriver] && data.TaskDone[kTaskHardcopyDriver]
             ? 1
             : 0;
}
