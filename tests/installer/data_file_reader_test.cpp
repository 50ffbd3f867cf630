#include "installer/data_file_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "crt/interrupts.h"
#include "installer/install_data.h"
#include "installer/run_ends.h"
#include "installer_machine.h"
#include "pc/interface/dos_functions.h"
#include "pc/interface/interrupts.h"

namespace {

using installertest::InstallerMachine;
using installertest::kReturned;

const std::string kHeader = "Vorlan Installation Data File V2.00\r\n";

// Boots m with contents as A:install.dat and reads it on the installer screen; the data file must
// be accepted.
const InstallData& Load(InstallerMachine& m, const std::string& contents,
                        const char* drive = "A:") {
  m.a.Write("INSTALL.DAT", contents);
  m.Boot();
  EXPECT_EQ(m.RunToExit([drive] {
    SetUpScreen();
    LoadInstallData(drive, "install.dat");
  }),
            kReturned)
      << m.console();
  return GetInstallData();
}

TEST(LoadInstallData, FillsEveryFieldFromACompleteFile) {
  InstallerMachine m;
  const InstallData& data =
      Load(m, kHeader +
                  "; the product\r\n"
                  "program name=ZOLT Draw\r\n"
                  "ini file=Zolt.Ini\r\n"
                  "Default Directory=\\zolt40\\bin\r\n"
                  "default destination=d\r\n"
                  "default destination type=floppy\r\n"
                  "default source=b:\r\n"
                  "diskette name=Program Disk 1\r\n"
                  "volume label=ZOLT1\r\n"
                  "required files=\r\n"
                  "{\r\n"
                  "zolt.exe\r\n"
                  "; not an entry\r\n"
                  "readme.txt, readme.doc\r\n"
                  "\"odd,name.txt\" dropped, dest.txt, unused, more\r\n"
                  "}\r\n"
                  "optional files=\r\n"
                  "{\r\n"
                  "}\r\n"
                  "diskette name=Drivers Disk with a name of 40 chars\r\n"
                  "volume label=DRIVERS-LABEL-2\r\n"
                  "optional files=\r\n"
                  "{\r\n"
                  "mouse.drv,,unused\r\n"
                  "}\r\n"
                  "pointing devices=\r\n"
                  "{\r\n"
                  "NUL,,,,No Pointing Device\r\n"
                  "mouse.drv+mouse.cfg, m.drv+m.cfg, x, PORT, Serial Mouse\r\n"
                  "} end of list\r\n"
                  "display devices=\r\n"
                  "{\r\n"
                  "vga.drv,,,CGIDRIVER,VGA Display\r\n"
                  "}\r\n"
                  "hardcopy devices=\r\n"
                  "{\r\n"
                  "epson.drv\r\n"
                  "}\r\n"
                  "display map=1 2,3\t4,,5  6 7 8 9 10 11\r\n"
                  "message all done=\r\n"
                  "{\r\n"
                  "Type ZOLT to start.\r\n"
                  "}\r\n");
  EXPECT_STREQ(data.ProgramName, "ZOLT Draw");
  EXPECT_STREQ(data.IniFileName, "Zolt.Ini");
  EXPECT_STREQ(data.DestDir, "\\ZOLT40\\BIN");
  EXPECT_STREQ(data.DestDrive, "D:");
  EXPECT_STREQ(data.SourceDrive, "B:");
  EXPECT_EQ(data.HardDiskDestination, 1);

  ASSERT_EQ(data.DisketteCount, 2);
  ASSERT_EQ(data.Diskettes.size(), 2u);
  const DisketteInfo& first = data.Diskettes[0];
  EXPECT_STREQ(first.Name, "Program Disk 1");
  EXPECT_STREQ(first.VolumeLabel, "ZOLT1");
  ASSERT_EQ(first.RequiredCount(), 3);
  EXPECT_EQ(first.RequiredFiles[0].SourceName, "zolt.exe");
  EXPECT_EQ(first.RequiredFiles[0].DestName, "");
  EXPECT_EQ(first.RequiredFiles[1].SourceName, "readme.txt");
  EXPECT_EQ(first.RequiredFiles[1].DestName, "readme.doc");
  EXPECT_EQ(first.RequiredFiles[2].SourceName, "odd,name.txt");
  EXPECT_EQ(first.RequiredFiles[2].DestName, "dest.txt");
  EXPECT_EQ(first.OptionalCount(), 0);
  const DisketteInfo& second = data.Diskettes[1];
  EXPECT_STREQ(second.Name, "Drivers Disk with a name of 40 c");
  EXPECT_STREQ(second.VolumeLabel, "DRIVERS-LABEL");
  EXPECT_EQ(second.RequiredCount(), 0);
  ASSERT_EQ(second.OptionalCount(), 1);
  EXPECT_EQ(second.OptionalFiles[0].SourceName, "mouse.drv");

  const std::vector<DeviceEntry>& pointing = data.DeviceLists[kPointingDevice];
  ASSERT_EQ(pointing.size(), 2u);
  EXPECT_EQ(pointing[0].Files, "NUL");
  EXPECT_EQ(pointing[0].DestFiles, "");
  EXPECT_EQ(pointing[0].DriverType, "");
  EXPECT_EQ(pointing[0].DeviceName, "No Pointing Device");
  EXPECT_EQ(pointing[1].Files, "mouse.drv+mouse.cfg");
  EXPECT_EQ(pointing[1].DestFiles, "m.drv+m.cfg");
  EXPECT_EQ(pointing[1].DriverType, "port");
  EXPECT_EQ(pointing[1].DeviceName, "Serial Mouse");
  ASSERT_EQ(data.DeviceCount(kDisplayDevice), 1);
  EXPECT_EQ(data.DeviceLists[kDisplayDevice][0].DriverType, "cgidr");
  EXPECT_EQ(data.DeviceLists[kDisplayDevice][0].DeviceName, "VGA Display");
  ASSERT_EQ(data.DeviceCount(kHardcopyDevice), 1);
  EXPECT_EQ(data.DeviceLists[kHardcopyDevice][0].Files, "epson.drv");
  EXPECT_EQ(data.DeviceLists[kHardcopyDevice][0].DeviceName, "");

  const int16_t map[kDisplayMapSize] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  for (int i = 0; i < kDisplayMapSize; ++i) EXPECT_EQ(data.DisplayMap[i], map[i]) << i;
  EXPECT_EQ(data.AllDoneMessage, "Type ZOLT to start.\n");
  EXPECT_EQ(data.NotDoneMessage, kDefaultNotDoneMessage);
}

TEST(LoadInstallData, KeepsTheDefaultsOfAbsentKeys) {
  InstallerMachine m;
  const InstallData& data = Load(m, kHeader);
  EXPECT_STREQ(data.ProgramName, "Vorlan");
  EXPECT_STREQ(data.IniFileName, "zolt.ini");
  EXPECT_STREQ(data.SourceDrive, "A:");
  EXPECT_STREQ(data.DestDrive, "C:");
  EXPECT_STREQ(data.DestDir, "\\ZOLT40");
  EXPECT_EQ(data.HardDiskDestination, 1);
  EXPECT_EQ(data.DisketteCount, 0);
  for (int kind = 0; kind < kDeviceKinds; ++kind) EXPECT_EQ(data.DeviceCount(int16_t(kind)), 0);
  for (int16_t value : data.DisplayMap) EXPECT_EQ(value, 0);
  EXPECT_EQ(data.AllDoneMessage, kDefaultAllDoneMessage);
  EXPECT_EQ(data.NotDoneMessage, kDefaultNotDoneMessage);
  EXPECT_EQ(data.ConfigSysMessage, kDefaultConfigSysMessage);
  EXPECT_EQ(data.FirstTimeMessage, "");
}

TEST(LoadInstallData, ShowsItsWindowWhileReadingAndRemovesIt) {
  InstallerMachine m;
  m.a.Write("INSTALL.DAT", kHeader);
  pc::Machine& machine = m.Boot();
  // Looks at the screen whenever the program reads from a file, then lets DOS read.
  bool shownWhileReading = false;
  const pc::FarPtr dos = machine.ReadVector(pc::kDosInterrupt);
  pc::FarPtr spy;
  spy = machine.RegisterCallback([&](pc::Regs& regs) {
    if (regs.ah() == pc::kDosRead) shownWhileReading = m.Shows("Loading Program...");
    machine.WriteVector(pc::kDosInterrupt, dos);
    machine.Int86(pc::kDosInterrupt, regs);
    machine.WriteVector(pc::kDosInterrupt, spy);
  });
  machine.WriteVector(pc::kDosInterrupt, spy);
  SetUpScreen();
  const std::vector<std::string> before = {m.Row(10), m.Row(11), m.Row(12), m.Row(24)};
  LoadInstallData("A:", "install.dat");
  EXPECT_TRUE(shownWhileReading);
  EXPECT_EQ((std::vector<std::string>{m.Row(10), m.Row(11), m.Row(12), m.Row(24)}), before);
}

TEST(LoadInstallData, TheSourceDriveIsADisketteDriveUnlessTheFileSaysOtherwise) {
  struct Case {
    const char* drive;
    std::string statements;
    const char* source;
  } cases[] = {
      {"A:", "", "A:"},
      {"C:", "", "A:"},
      {"c:", "default source=c:\n", "C:"},
      {"A:", "default source=e\n", "E:"},
  };
  for (const Case& c : cases) {
    InstallerMachine m;
    // The data file lies on the drive the program came from.
    const testsupport::TempDir& from = (c.drive[0] == 'A') ? m.a : m.c;
    from.Write("INSTALL.DAT", kHeader + c.statements);
    from.Write("INSTMENU.EXE", "program");
    m.Boot();
    EXPECT_EQ(m.RunToExit([&] {
      SetUpScreen();
      LoadInstallData(c.drive, "install.dat");
    }),
              kReturned)
        << c.drive << m.console();
    EXPECT_STREQ(GetInstallData().SourceDrive, c.source) << c.drive << " " << c.statements;
  }
}

TEST(LoadInstallData, LaterStatementsWin) {
  InstallerMachine m;
  const InstallData& data = Load(m, kHeader +
                                        "program name=First\n"
                                        "PROGRAM NAME=Second\n"
                                        "message first time=\n{\nOne}\n"
                                        "message first time=\n{\nTwo}\n"
                                        "hardcopy devices=\n{\na.drv,,,,A\nb.drv,,,,B\n}\n"
                                        "hardcopy devices=\n{\nc.drv,,,,C\n}\n"
                                        "diskette name=Disk\n"
                                        "required files=\n{\nold.exe\n}\n"
                                        "required files=\n{\nnew.exe\n}\n"
                                        "default destination type=h\n");
  EXPECT_STREQ(data.ProgramName, "Second");
  EXPECT_EQ(data.FirstTimeMessage, "Two");
  ASSERT_EQ(data.DeviceCount(kHardcopyDevice), 1);
  EXPECT_EQ(data.DeviceLists[kHardcopyDevice][0].DeviceName, "C");
  ASSERT_EQ(data.Diskettes[0].RequiredCount(), 1);
  EXPECT_EQ(data.Diskettes[0].RequiredFiles[0].SourceName, "new.exe");
  EXPECT_EQ(data.HardDiskDestination, 1);
}

TEST(LoadInstallData, MessageBlocks) {
  std::string kLongMessage;
  while (kLongMessage.size() < 1020) kLongMessage += std::string(67, 'x') + "\n";
  kLongMessage += "end";
  struct Case {
    const char* name;
    std::string block;
    std::string text;
  } cases[] = {
      {"a line on its own ends with a newline", "{\nType ZOLT.\n}\n", "Type ZOLT.\n"},
      {"the text ends at the first }", "{\nType ZOLT.}\n", "Type ZOLT."},
      {"comment lines are dropped", "{\n; first\nA\n;second\n;third\nB}", "A\nB"},
      {"a ; inside a line is text", "{\nA ; B\n}", "A ; B\n"},
      {"an empty line is kept", "{\n\n}", "\n"},
      {"an empty message", "{\n}", ""},
      {"CR LF line ends", "{\r\nA\r\nB\r\n}\r\n", "A\nB\n"},
      {"1023 characters", "{\n" + kLongMessage + "}", kLongMessage},
  };
  for (const Case& c : cases) {
    InstallerMachine m;
    const InstallData& data =
        Load(m, kHeader + "message autoexec mod=\n" + c.block + "\nini file=after.ini\n");
    EXPECT_EQ(data.ConfigSysMessage, c.text) << c.name;
    EXPECT_STREQ(data.IniFileName, "after.ini") << c.name;
  }
}

TEST(LoadInstallData, EveryDisketteStatementHasItsDiskette) {
  {
    // A message line that begins with "diskette name" is counted: its diskette stays empty.
    InstallerMachine m;
    const InstallData& data = Load(m, kHeader +
                                          "diskette name=One\n"
                                          "message all done=\n{\ndiskette name=in a message\n}\n");
    ASSERT_EQ(data.DisketteCount, 2);
    ASSERT_EQ(data.Diskettes.size(), 2u);
    EXPECT_STREQ(data.Diskettes[0].Name, "One");
    EXPECT_STREQ(data.Diskettes[1].Name, "");
  }
  {
    // A statement right behind a message's "}" escaped the count and still gets its diskette.
    InstallerMachine m;
    const InstallData& data = Load(m, kHeader +
                                          "diskette name=One\n"
                                          "message all done=\n{\nDone.\n}diskette name=Two\n"
                                          "volume label=TWO\n"
                                          "required files=\n{\nb.exe\n}\n"
                                          "program name=After\n");
    ASSERT_EQ(data.DisketteCount, 2);
    ASSERT_EQ(data.Diskettes.size(), 2u);
    EXPECT_STREQ(data.Diskettes[0].Name, "One");
    EXPECT_STREQ(data.Diskettes[1].Name, "Two");
    EXPECT_STREQ(data.Diskettes[1].VolumeLabel, "TWO");
    ASSERT_EQ(data.Diskettes[1].RequiredCount(), 1);
    EXPECT_EQ(data.AllDoneMessage, "Done.\n");
    EXPECT_STREQ(data.ProgramName, "After");
  }
}

TEST(LoadInstallData, DisplayMapNumbers) {
  InstallerMachine m;
  const InstallData& data =
      Load(m, kHeader + "display map=-1,+2 x 4y 70000 99999999999 -99999999999 0,0,,,9,10,11\n");
  const int16_t map[kDisplayMapSize] = {0, -1, 2, 0, 4, 4464, -1, 0, 0, 0, 9};
  for (int i = 0; i < kDisplayMapSize; ++i) EXPECT_EQ(data.DisplayMap[i], map[i]) << i;
}

TEST(InitGetData, PutsBackTheDefaultsAndMakesEmptyDiskettes) {
  InstallerMachine m;
  m.Boot();
  InstallData& data = GetInstallData();
  std::strcpy(data.ProgramName, "Other");
  std::strcpy(data.DestDir, "\\ELSE");
  std::strcpy(data.SourceDrive, "b:");
  data.HardDiskDestination = 0;
  data.AllDoneMessage = "changed";
  data.DisketteCount = 3;
  InitGetData();
  EXPECT_STREQ(data.ProgramName, "Vorlan");
  EXPECT_STREQ(data.DestDir, "\\ZOLT40");
  EXPECT_STREQ(data.SourceDrive, "B:");
  EXPECT_EQ(data.HardDiskDestination, 1);
  EXPECT_EQ(data.AllDoneMessage, kDefaultAllDoneMessage);
  ASSERT_EQ(data.Diskettes.size(), 3u);
  for (const DisketteInfo& d : data.Diskettes) {
    EXPECT_STREQ(d.Name, "");
    EXPECT_STREQ(d.VolumeLabel, "");
    EXPECT_EQ(d.RequiredCount() + d.OptionalCount(), 0);
  }
}

}  // namespace
