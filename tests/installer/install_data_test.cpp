#include "installer/install_data.h"

#include <gtest/gtest.h>

#include <string>

#include "installer_machine.h"

namespace {

using installertest::InstallerMachine;

TEST(InstallData, StartsWithTheDefaultsOnEveryMachine) {
  InstallerMachine m;
  m.Boot();
  GetInstallData().TaskDone[0] = 1;
  GetInstallData().FirstTime = 0;
  m.Boot();
  const InstallData& data = GetInstallData();
  EXPECT_STREQ(data.ProgramName, "Vorlan");
  EXPECT_STREQ(data.IniFileName, "zolt.ini");
  EXPECT_STREQ(data.SourceDrive, "A:");
  EXPECT_STREQ(data.DestDrive, "C:");
  EXPECT_STREQ(data.DestDir, "\\ZOLT40");
  EXPECT_EQ(data.HardDiskDestination, 1);
  EXPECT_EQ(data.DisketteCount, 0);
  EXPECT_TRUE(data.Diskettes.empty());
  for (int kind = 0; kind < kDeviceKinds; ++kind) EXPECT_EQ(data.DeviceCount(int16_t(kind)), 0);
  for (int16_t value : data.DisplayMap) EXPECT_EQ(value, 0);
  EXPECT_EQ(data.AllDoneMessage, "The program has been successfully installed.");
  EXPECT_EQ(data.NotDoneMessage, "The installation process has not been completed.");
  EXPECT_EQ(data.ConfigSysMessage,
            "Please reboot your computer so that the changes in your\n"
            "config.sys file will take effect.");
  EXPECT_EQ(data.FirstTimeMessage, "");
  for (uint8_t done : data.TaskDone) EXPECT_EQ(done, 0);
  EXPECT_EQ(data.ConfigSysHandled, 0);
  EXPECT_EQ(data.ConfigSysModified, 0);
  EXPECT_STREQ(data.PointingDeviceName, "None");
  EXPECT_STREQ(data.DisplayDeviceName, "None");
  EXPECT_EQ(data.HardcopyCount, 0);
  EXPECT_EQ(data.FirstTime, 1);
  EXPECT_EQ(data.CompletionFileEnabled, 0);
}

TEST(ReleaseInstallData, EmptiesTheListsAndPutsBackTheBuiltInMessages) {
  InstallerMachine m;
  m.Boot();
  ReleaseInstallData();  // nothing read yet: nothing to release
  InstallData& data = GetInstallData();
  data.DisketteCount = 2;
  data.Diskettes.resize(2);
  data.Diskettes[0].RequiredFiles.push_back(FileEntry{"ZOLT.EXE", ""});
  data.DeviceLists[kHardcopyDevice].push_back(DeviceEntry{"NUL", "", "", "Printer"});
  data.AllDoneMessage = "Type ZOLT to start.\n";
  data.FirstTimeMessage = "Welcome.";
  data.TaskDone[kTaskCopyFiles] = 1;

  ReleaseInstallData();
  EXPECT_EQ(data.DisketteCount, 0);
  EXPECT_TRUE(data.Diskettes.empty());
  EXPECT_EQ(data.DeviceCount(kHardcopyDevice), 0);
  EXPECT_EQ(data.AllDoneMessage, kDefaultAllDoneMessage);
  EXPECT_EQ(data.FirstTimeMessage, "");
  EXPECT_EQ(data.TaskDone[kTaskCopyFiles], 1) << "the progress is not the data file's";
}

TEST(AllMainTasksDone, NeedsTheFourInstallationTasksOnly) {
  struct Case {
    uint8_t done[kTaskCount];
    int expected;
  } cases[] = {
      {{1, 1, 1, 1, 0, 0}, 1}, {{1, 1, 1, 1, 1, 1}, 1}, {{0, 1, 1, 1, 1, 1}, 0},
      {{1, 1, 1, 0, 1, 1}, 0}, {{1, 0, 1, 1, 0, 0}, 0}, {{0, 0, 0, 0, 1, 1}, 0},
  };
  InstallerMachine m;
  m.Boot();
  for (const Case& c : cases) {
    for (int i = 0; i < kTaskCount; ++i) GetInstallData().TaskDone[i] = c.done[i];
    EXPECT_EQ(AllMainTasksDone(), c.expected)
        << int(c.done[0]) << int(c.done[1]) << int(c.done[2]) << int(c.done[3]);
  }
}

}  // namespace
