#include "installer/completion_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "installer/data_file_reader.h"
#include "installer/install_data.h"
#include "installer/run_ends.h"
#include "installer_machine.h"
#include "support/host_tree.h"

namespace {

using installertest::InstallerMachine;
using installertest::kReturned;

const std::string kHeaderLine = "Vorlan Installation Completion File V2.10\r\n";
const std::string kDefaultDir = "ZOLT40";

// A machine whose destination directory C:\ZOLT40 exists, holding contents as its completion
// file when they are given.
void BootWithFile(InstallerMachine& m, const std::string* contents) {
  std::filesystem::create_directory(m.c.path() / kDefaultDir);
  if (contents) m.c.Write(kDefaultDir + "/WHATDONE", *contents);
  m.Boot();
}

TEST(CompletionFile, WrittenAndReadBackRestoresEveryFlagAndName) {
  InstallerMachine m;
  BootWithFile(m, nullptr);
  InstallData& data = GetInstallData();
  const uint8_t done[kTaskCount] = {1, 0, 1, 1, 0, 1};
  for (int i = 0; i < kTaskCount; ++i) data.TaskDone[i] = done[i];
  data.ConfigSysHandled = 1;
  UpdateCompleted(kPointingDevice, "Serial Mouse");
  UpdateCompleted(kDisplayDevice, "VGA 100% Display");
  UpdateCompleted(kHardcopyDevice, "Laser Printer");
  UpdateCompleted(kHardcopyDevice, "Plotter");
  WriteCompletionFile();
  EXPECT_EQ(m.c.Read(kDefaultDir + "/WHATDONE"), kHeaderLine +
                                                     "T-Option 0\r\n"
                                                     "F-Option 1\r\n"
                                                     "T-Option 2\r\n"
                                                     "T-Option 3\r\n"
                                                     "F-Option 4\r\n"
                                                     "T-Option 5\r\n"
                                                     "T-config.sys mods\r\n"
                                                     "Pointing: Serial Mouse\r\n"
                                                     "Display:  VGA 100% Display\r\n"
                                                     "Hardcopy: Laser Printer\r\n"
                                                     "Hardcopy: Plotter\r\n");

  m.Boot();  // a later run into the same directory
  const InstallData& later = GetInstallData();
  ASSERT_STREQ(later.PointingDeviceName, "None");
  ReadCompletionFile();
  for (int i = 0; i < kTaskCount; ++i) EXPECT_EQ(later.TaskDone[i], done[i]) << i;
  EXPECT_EQ(later.ConfigSysHandled, 1);
  EXPECT_STREQ(later.PointingDeviceName, "Serial Mouse");
  EXPECT_STREQ(later.DisplayDeviceName, "VGA 100% Display");
  ASSERT_EQ(later.HardcopyCount, 2);
  EXPECT_STREQ(later.HardcopyNames[0], "Laser Printer");
  EXPECT_STREQ(later.HardcopyNames[1], "Plotter");
}

TEST(CompletionFile, WithoutAFileOnlyTheTaskFlagsAreCleared) {
  InstallerMachine m;
  BootWithFile(m, nullptr);
  InstallData& data = GetInstallData();
  data.TaskDone[kTaskCopyFiles] = 1;
  data.ConfigSysHandled = 1;
  UpdateCompleted(kPointingDevice, "Mouse");
  ReadCompletionFile();
  EXPECT_EQ(data.TaskDone[kTaskCopyFiles], 0);
  EXPECT_EQ(data.ConfigSysHandled, 1);
  EXPECT_STREQ(data.PointingDeviceName, "Mouse");
  EXPECT_FALSE(m.c.Exists(kDefaultDir + "/WHATDONE"));
}

TEST(CompletionFile, ReadsLinesByTheirForm) {
  std::string elevenHardcopy;
  for (int i = 0; i < 11; ++i) elevenHardcopy += "Hardcopy: Printer " + std::to_string(i) + "\n";
  struct Case {
    const char* name;
    std::string body;  // after the header
    const char* tasks;
    int configSys;
    const char* pointing;
    const char* display;
    int hardcopy;
    const char* lastHardcopy;
  } cases[] = {
      {"one task line", "T-Option 0\n", "TFFFFF", 0, "Old Mouse", "Old Display", 0, ""},
      {"only the first character counts",
       "t-Option 0\nTrue\nF\nT\nx\n\nT-config\nPointing:\tMouse  \nDisplay:Mono\n", "FTFTFF", 1,
       "Mouse  ", "Mono", 0, ""},
      {"empty names", "F\nF\nF\nF\nF\nF\nF\nPointing:\nDisplay:   \nHardcopy:\n", "FFFFFF", 0, "",
       "", 1, ""},
      {"lines of another form keep the names",
       "F\nF\nF\nF\nF\nF\nF\nPointer: Mouse\npointing: Mono\nHardcopy: A\nhardcopy: B\nHardcopy: "
       "C\n",
       "FFFFFF", 0, "Old Mouse", "Old Display", 1, "A"},
      {"eleven hardcopy lines read ten",
       "F\nF\nF\nF\nF\nF\nF\nPointing: M\nDisplay: D\n" + elevenHardcopy, "FFFFFF", 0, "M", "D", 10,
       "Printer 9"},
      {"a name longer than the field", "F\nF\nF\nF\nF\nF\nF\nPointing: " + std::string(50, 'n'),
       "FFFFFF", 0, "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn", "Old Display", 0, ""},
  };
  for (const Case& c : cases) {
    InstallerMachine m;
    const std::string contents = kHeaderLine + c.body;
    BootWithFile(m, &contents);
    InstallData& data = GetInstallData();
    std::strcpy(data.PointingDeviceName, "Old Mouse");
    std::strcpy(data.DisplayDeviceName, "Old Display");
    data.HardcopyCount = 3;
    ReadCompletionFile();
    std::string tasks;
    for (uint8_t done : data.TaskDone) tasks += done ? 'T' : 'F';
    EXPECT_EQ(tasks, c.tasks) << c.name;
    EXPECT_EQ(data.ConfigSysHandled, c.configSys) << c.name;
    EXPECT_STREQ(data.PointingDeviceName, c.pointing) << c.name;
    EXPECT_STREQ(data.DisplayDeviceName, c.display) << c.name;
    ASSERT_EQ(data.HardcopyCount, c.hardcopy) << c.name;
    if (c.hardcopy > 0) {
      EXPECT_STREQ(data.HardcopyNames[c.hardcopy - 1], c.lastHardcopy) << c.name;
    }
  }
}

TEST(CompletionFile, AnotherVersionIsFatalAndANewFileIsWritten) {
  struct Case {
    std::string contents;
    std::string readLine;
  } cases[] = {
      {"Vorlan Installation Completion File V2.00\r\nT-Option 0\r\n",
       "Vorlan Installation Completion File V2.00\n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    InstallerMachine m;
    BootWithFile(m, &c.contents);
    InstallData& data = GetInstallData();
    data.CompletionFileEnabled = 1;
    data.TaskDone[kTaskSummary] = 1;
    UpdateCompleted(kDisplayDevice, "VGA");
    EXPECT_EQ(m.RunToExit([] {
      SetUpScreen();
      ReadCompletionFile();
    }),
              1);
    EXPECT_EQ(m.console(),
              "\n\n\n     Incorrect version number in file:whatdone. Expected/Read:\n"
              "     Vorlan Installation Completion File V2.10\n\n"
              "     " +
                  c.readLine + "\n\n");
    EXPECT_EQ(m.c.Read(kDefaultDir + "/WHATDONE"), kHeaderLine +
                                                       "F-Option 0\r\nF-Option 1\r\nF-Option 2\r\n"
                                                       "F-Option 3\r\nF-Option 4\r\nF-Option 5\r\n"
                                                       "F-config.sys mods\r\n"
                                                       "Pointing: None\r\n"
                                                       "Display:  VGA\r\n");
  }
}

TEST(CompletionFile, AFullDiskLeavesTheOldFileOrNoneButNeverAPart) {
  const std::string old = kHeaderLine +
                          "T-Option 0\r\nF-Option 1\r\nF-Option 2\r\nF-Option 3\r\n"
                          "F-Option 4\r\nF-Option 5\r\nF-config.sys mods\r\n"
                          "Pointing: None\r\nDisplay:  None\r\n";
  const std::string written = kHeaderLine +
                              "T-Option 0\r\nT-Option 1\r\nF-Option 2\r\nF-Option 3\r\n"
                              "F-Option 4\r\nF-Option 5\r\nF-config.sys mods\r\n"
                              "Pointing: Bus Mouse\r\nDisplay:  None\r\n";
  for (const bool withOld : {true, false}) {
    bool replaced = false;
    bool kept = false;
    // A capacity of 0 would mean none at all.
    for (uintmax_t room = 1; room < written.size() + 20; room += 17) {
      SCOPED_TRACE(std::string(withOld ? "an old file" : "no file") + ", room " +
                   std::to_string(room));
      InstallerMachine m;
      std::filesystem::create_directory(m.c.path() / kDefaultDir);
      if (withOld) m.c.Write(kDefaultDir + "/WHATDONE", old);
      m.config.drives[1].capacity = testsupport::BytesBelow(m.c.path()) + room;
      m.Boot();
      GetInstallData().TaskDone[0] = 1;
      GetInstallData().TaskDone[1] = 1;
      UpdateCompleted(kPointingDevice, "Bus Mouse");
      WriteCompletionFile();
      EXPECT_FALSE(m.c.Exists(kDefaultDir + "/TEMPFILE"));
      if (!m.c.Exists(kDefaultDir + "/WHATDONE")) {
        EXPECT_FALSE(withOld);
        kept = true;
        continue;
      }
      const std::string now = m.c.Read(kDefaultDir + "/WHATDONE");
      EXPECT_TRUE(now == written || (withOld && now == old)) << now;
      (now == written ? replaced : kept) = true;
    }
    EXPECT_TRUE(replaced && kept);
  }
}

TEST(CompletionFile, AnOldFileThatCannotBeReplacedStays) {
  const std::string old = kHeaderLine + "T-Option 0\r\n";
  {
    InstallerMachine m;  // read-only
    std::filesystem::create_directory(m.c.path() / kDefaultDir);
    std::filesystem::permissions(m.c.Write(kDefaultDir + "/WHATDONE", old),
                                 std::filesystem::perms::owner_read);
    m.Boot();
    WriteCompletionFile();
    EXPECT_EQ(m.c.Read(kDefaultDir + "/WHATDONE"), old);
    EXPECT_FALSE(m.c.Exists(kDefaultDir + "/TEMPFILE"));
  }
  // The new copy of a file whose rename failed may be all that is left of that file: the
  // completion file does not take its place.
  InstallerMachine m;
  m.c.Write(kDefaultDir + "/WHATDONE", old);
  m.c.Write(kDefaultDir + "/TEMPFILE", "[Environment]\r\n");
  m.Boot();
  WriteCompletionFile();
  EXPECT_EQ(m.c.Read(kDefaultDir + "/WHATDONE"), old);
  EXPECT_EQ(m.c.Read(kDefaultDir + "/TEMPFILE"), "[Environment]\r\n");
}

TEST(CompletionFile, ADestinationThatCannotHoldItIsSilentlySkipped) {
  InstallerMachine m;
  m.Boot();  // no C:\ZOLT40
  WriteCompletionFile();
  EXPECT_EQ(m.console(), "");
  EXPECT_FALSE(m.c.Exists(kDefaultDir));
}

TEST(CompletionFile, ADestinationFromTheDataFileStaysOnItsDrive) {
  for (const char* directory : {"\\OUTSIDE", "\\..\\..\\OUTSIDE"}) {
    // Drive C: is a directory inside another that has a directory where an escape would land.
    InstallerMachine m;
    const testsupport::TempDir around;
    std::filesystem::create_directories(around.path() / "DRIVE" / "OUTSIDE");
    std::filesystem::create_directories(around.path() / "OUTSIDE");
    m.config.drives[1].hostDir = around.path() / "DRIVE";
    m.a.Write("INSTALL.DAT", std::string("Vorlan Installation Data File V2.00\n") +
                                 "default directory=" + directory + "\n");
    m.Boot();
    ASSERT_EQ(m.RunToExit([] {
      SetUpScreen();
      LoadInstallData("A:", "install.dat");
      WriteCompletionFile();
    }),
              kReturned);
    EXPECT_FALSE(around.Exists("OUTSIDE/WHATDONE")) << directory;
    EXPECT_EQ(around.Exists("DRIVE/OUTSIDE/WHATDONE"), directory[1] != '.') << directory;
  }
}

TEST(UpdateCompleted, RecordsTheDevicesOfEachKind) {
  InstallerMachine m;
  m.Boot();
  InstallData& data = GetInstallData();
  UpdateCompleted(kPointingDevice, "Mouse");
  UpdateCompleted(kPointingDevice, "Tablet");
  UpdateCompleted(kDisplayDevice, std::string(50, 'd'));
  EXPECT_STREQ(data.PointingDeviceName, "Tablet");
  EXPECT_EQ(std::string(data.DisplayDeviceName), std::string(kDeviceNameWidth, 'd'));

  UpdateCompleted(kHardcopyDevice, "Printer 1");
  UpdateCompleted(kHardcopyDevice, "Printer 2");
  UpdateCompleted(kHardcopyDevice, "Printer 1");
  UpdateCompleted(kHardcopyDevice, "printer 2");
  ASSERT_EQ(data.HardcopyCount, 3) << "a listed name is not added again; case counts";
  EXPECT_STREQ(data.HardcopyNames[2], "printer 2");
}

TEST(UpdateCompleted, TheTenthHardcopyDeviceSaysThereAreMore) {
  for (const char* tenth : {"Printer 10", "Printer 3"}) {
    InstallerMachine m;
    m.Boot();
    InstallData& data = GetInstallData();
    for (int i = 1; i <= 9; ++i) UpdateCompleted(kHardcopyDevice, "Printer " + std::to_string(i));
    ASSERT_EQ(data.HardcopyCount, 9);
    UpdateCompleted(kHardcopyDevice, tenth);
    ASSERT_EQ(data.HardcopyCount, 10) << tenth;
    EXPECT_STREQ(data.HardcopyNames[9], "Others (Not Shown)...") << tenth;
    UpdateCompleted(kHardcopyDevice, "Printer 11");
    EXPECT_EQ(data.HardcopyCount, 10);
    EXPECT_STREQ(data.HardcopyNames[8], "Printer 9");
    EXPECT_STREQ(data.HardcopyNames[9], "Others (Not Shown)...");
  }
}

TEST(UpdateCompleted, AnUnknownKindIsFatal) {
  InstallerMachine m;
  m.Boot();
  EXPECT_EQ(m.RunToExit([] {
    SetUpScreen();
    UpdateCompleted(3, "Modem");
  }),
            1);
  EXPECT_EQ(m.console(), "\n\n\n     Unknown DeviceType in\n     UpdateCompleted()\n     \n\n");
}

}  // namespace
