#include "dosutil/paths.h"

#include <gtest/gtest.h>

#include <string>

#include "crt/file_ops.h"
#include "dos_call_probes.h"
#include "dosutil/system_services.h"
#include "pc/interface/dos_functions.h"
#include "support/test_machine.h"

namespace {

using dosutil_test::CriticalErrorCounter;
using dosutil_test::DosCallTrace;
using testsupport::TestMachine;

TEST(MakePath, Table) {
  const std::string longDir = "\\" + std::string(130, 'D');
  struct Case {
    const char *drive, *dir, *name, *ext;
    std::string expected;
  } cases[] = {
      {"D:", "", "INSTALL", "DAT", "D:\\INSTALL.DAT"},
      {"D:", nullptr, "INSTALL", "DAT", "D:INSTALL.DAT"},
      {"D", "\\ZOLT40", "X", nullptr, "D:\\ZOLT40\\X"},
      {"", "\\ZOLT40", "X", nullptr, "\\ZOLT40\\X"},
      {"D:", "\\ZOLT40\\", "INSTALL", "DAT", "D:\\ZOLT40\\INSTALL.DAT"},
      {"D:", "\\ZOLT40", "\\X", nullptr, "D:\\ZOLT40\\X"},
      {nullptr, nullptr, "\\X", nullptr, "\\X"},
      {"D:", "\\ZOLT40", "INSTALL", ".DAT", "D:\\ZOLT40\\INSTALL.DAT"},
      {"D:", "\\ZOLT40", "INSTALL.", "DAT", "D:\\ZOLT40\\INSTALL.DAT"},
      {"D:", "\\ZOLT40", "INSTALL", "", "D:\\ZOLT40\\INSTALL."},
      {"D:", "\\", "*", "*", "D:\\*.*"},
      {"D:", "", nullptr, nullptr, "D:\\"},
      {nullptr, nullptr, nullptr, nullptr, ""},
      {"C:", longDir.c_str(), "FILE", "TXT", ""},  // too long for DOS: no path at all
  };
  for (const Case& c : cases) {
    char out[kMaxPath] = "garbage";
    MakePath(out, c.drive, c.dir, c.name, c.ext);
    EXPECT_EQ(out, c.expected) << c.expected;
  }
}

TEST(SplitPath, Table) {
  struct Case {
    std::string path, drive, dir, name, ext;
  } cases[] = {
      {"D:\\ZOLT40\\INSTALL.DAT", "D:", "\\ZOLT40", "INSTALL", "DAT"},
      {"A:\\INSTMENU.EXE", "A:", "", "INSTMENU", "EXE"},
      {"TOOLS\\X", "", "TOOLS", "X", ""},
      {"D:\\", "D:", "", "", ""},
      {"README", "", "", "README", ""},
      {"D:\\A.B\\FILE", "D:", "\\A.B", "FILE", ""},
      {"ABCDEFGHIJKL.DAT", "", "", "ABCDEFGH", "DAT"},
      {"X.DATA", "", "", "X", "DAT"},
      {"C:FILE.TXT", "C:", "", "FILE", "TXT"},
      {"C:/UNIX/STYLE.C", "C:", "/UNIX", "STYLE", "C"},
      {"\\ROOT.", "", "", "ROOT", ""},
      // A colon that is not the second character makes no drive.
      {"C:\\ZOLT:40\\FILE", "", "C:\\ZOLT:40", "FILE", ""},
      {"XYZ:FILE", "", "XYZ:", "FILE", ""},
      // Only 63 characters are looked at.
      {"C:\\" + std::string(58, 'D') + "\\FILE.TXT", "C:", "\\" + std::string(58, 'D'), "F", ""},
  };
  for (const Case& c : cases) {
    char drive[kMaxDrive] = "?", dir[kMaxDir] = "?", name[kMaxFileName] = "?", ext[kMaxExt] = "?";
    SplitPath(c.path.c_str(), drive, dir, name, ext);
    EXPECT_EQ(drive, c.drive) << c.path;
    EXPECT_EQ(dir, c.dir) << c.path;
    EXPECT_EQ(name, c.name) << c.path;
    EXPECT_EQ(ext, c.ext) << c.path;
  }
  char name[kMaxFileName];
  SplitPath("B:\\DIR\\ONLY.NAM", nullptr, nullptr, name, nullptr);
  EXPECT_STREQ(name, "ONLY");
}

TEST(FindProgramDir, DosThreeAndLaterTakeArgumentZeroWithoutTouchingADisk) {
  TestMachine m;
  m.drive('A').inserted = -1;
  m.Boot();
  CriticalErrorCounter errors(*m.machine);
  struct Case {
    const char* argv0;
    const char *drive, *dir;
  } cases[] = {
      {"A:\\INSTMENU.EXE", "A:", ""},
      {"C:\\ZOLT\\SETUP\\INSTMENU.EXE", "C:", "\\ZOLT\\SETUP"},
      {"C:ZOLT\\INSTMENU.EXE", "C:", "\\ZOLT"},
  };
  for (const Case& c : cases) {
    DosCallTrace trace(*m.machine);
    char drive[kMaxDrive], dir[kMaxDir];
    EXPECT_EQ(FindProgramDir("instmenu.exe", c.argv0, drive, dir, 1), 0);
    EXPECT_STREQ(drive, c.drive);
    EXPECT_STREQ(dir, c.dir);
    for (const DosCallTrace::Call& call : trace.calls())
      EXPECT_EQ(call.ah, pc::kDosVersion) << c.argv0;
  }
  EXPECT_EQ(errors.count(), 0);
}

TEST(FindProgramDir, DosTwoLooksInTheCurrentDirectoryThenAlongPath) {
  TestMachine m;
  m.config.dosVersion = 211;
  m.config.startDrive = 'C';
  m.config.environment = {"PATH=C:\\NONE;;C:\\ZOLT\\BIN"};
  m.disk.Write("ZOLT/BIN/INSTMENU.EXE", "mz");
  m.Boot();
  char drive[kMaxDrive], dir[kMaxDir];
  EXPECT_EQ(FindProgramDir("instmenu.exe", "", drive, dir, 0), 0);
  EXPECT_STREQ(drive, "C:");
  EXPECT_STREQ(dir, "\\ZOLT\\BIN");

  ASSERT_EQ(crt::ChDir("C:\\ZOLT"), 0);
  m.disk.Write("ZOLT/INSTMENU.EXE", "mz");
  EXPECT_EQ(FindProgramDir("instmenu.exe", "", drive, dir, 0), 0);
  EXPECT_STREQ(dir, "\\ZOLT");
}

TEST(FindProgramDir, DosTwoSearchesEveryDriveThatExistsAndComesBack) {
  TestMachine m;
  m.config.dosVersion = 211;
  m.config.startDrive = 'C';
  m.config.environment = {"COMSPEC=C:\\COMMAND.COM"};
  m.drive('A').inserted = -1;  // the diskette drive is probed, and is empty
  pc::DriveConfig& e = m.drive('E');
  e.kind = pc::DriveKind::Fixed;
  testsupport::TempDir eDir;
  e.hostDir = eDir.path();
  eDir.Write("INSTMENU.EXE", "mz");
  m.Boot();
  HookCriticalError(1);
  ASSERT_EQ(DriveExists('D'), 0);  // the table is built (and D: probed) before the trace
  DosCallTrace trace(*m.machine);

  char drive[kMaxDrive], dir[kMaxDir];
  EXPECT_EQ(FindProgramDir("instmenu.exe", "", drive, dir, 0), -1);
  EXPECT_EQ(FindProgramDir("instmenu.exe", "", drive, dir, 1), 0);
  EXPECT_STREQ(drive, "E:");
  EXPECT_STREQ(dir, "");
  EXPECT_EQ(CurrentDrive(), 2);
  EXPECT_FALSE(trace.Selected(1));  // B: does not exist with one diskette drive
  EXPECT_FALSE(trace.Selected(3));  // D: is absent

  EXPECT_EQ(FindProgramDir("nothere.exe", "", drive, dir, 1), -1);
  EXPECT_EQ(CurrentDrive(), 2);
  EXPECT_EQ(m.console, "");
  HookCriticalError(0);
}

TEST(SearchPathList, ElementsAndTheirEdges) {
  TestMachine m;
  m.config.startDrive = 'C';
  m.disk.Write("BIN/TOOL.EXE", "mz");
  m.disk.Write("TOOL.EXE", "mz");
  m.Boot();
  char drive[kMaxDrive], dir[kMaxDir];
  EXPECT_EQ(SearchPathList("TOOL.EXE", "C:\\NONE;C:\\BIN\\", drive, dir), 0);
  EXPECT_STREQ(drive, "C:");
  EXPECT_STREQ(dir, "\\BIN");
  EXPECT_EQ(SearchPathList("TOOL.EXE", "BIN", drive, dir), 0);
  EXPECT_STREQ(drive, "C:");  // the current drive fills an empty drive
  EXPECT_STREQ(dir, "BIN");
  // Empty elements never stand for the root of the current drive.
  EXPECT_EQ(SearchPathList("TOOL.EXE", ";;", drive, dir), -1);
  EXPECT_EQ(SearchPathList("TOOL.EXE", "", drive, dir), -1);
  EXPECT_EQ(SearchPathList("TOOL.EXE", nullptr, drive, dir), -1);
  EXPECT_EQ(SearchPathList(nullptr, "C:\\BIN", drive, dir), -1);
  EXPECT_EQ(SearchPathList("TOOL.EXE", "C:\\NONE;C:\\", drive, dir), 0);
  EXPECT_STREQ(dir, "");
}

TEST(CurrentDirectory, OfTheCurrentAndOfOtherDrives) {
  TestMachine m;
  m.disk.Write("ZOLT40/SUB/F", "");
  m.Boot();
  char drive[kMaxDrive], dir[kMaxDir];
  EXPECT_EQ(GetCurrentDriveDir(drive, dir), 0);
  EXPECT_STREQ(drive, "A:");
  EXPECT_STREQ(dir, "");
  ASSERT_EQ(crt::ChDir("C:\\ZOLT40\\SUB"), 0);
  EXPECT_EQ(GetCurrentDir(dir, 3), 0);
  EXPECT_STREQ(dir, "\\ZOLT40\\SUB");
  EXPECT_EQ(GetCurrentDir(dir, 0), 0);
  EXPECT_STREQ(dir, "");
  EXPECT_EQ(GetCurrentDir(dir, 20), -15);
  EXPECT_STREQ(dir, "");
}

// Started from C:, so that selecting the current drive again at the end selects no diskette drive.
TEST(DriveExists, OneDisketteDriveHidesBAndNothingTouchesADiskette) {
  TestMachine m;
  m.config.startDrive = 'C';
  m.drive('A').inserted = -1;
  m.Boot();
  CriticalErrorCounter errors(*m.machine);
  DosCallTrace trace(*m.machine);
  EXPECT_NE(DriveExists('A'), 0);
  EXPECT_EQ(DriveExists('B'), 0);
  EXPECT_NE(DriveExists('c'), 0);
  EXPECT_EQ(DriveExists('D'), 0);
  EXPECT_EQ(DriveExists('Z'), 0);
  for (int notALetter : {int('1'), int('@'), int('['), -1, 300})
    EXPECT_EQ(DriveExists(notALetter), 0);
  EXPECT_FALSE(trace.Selected(0));
  EXPECT_FALSE(trace.Selected(1));
  EXPECT_EQ(CurrentDrive(), 2);
  EXPECT_EQ(errors.count(), 0);
}

TEST(DriveExists, TwoEmptyDisketteDrivesBothExistWithoutDiskAccess) {
  TestMachine m;
  m.config.startDrive = 'C';
  m.drive('A').inserted = -1;
  pc::DriveConfig& b = m.drive('B');
  b.kind = pc::DriveKind::Diskette;
  b.inserted = -1;
  m.Boot();
  CriticalErrorCounter errors(*m.machine);
  DosCallTrace trace(*m.machine);
  EXPECT_NE(DriveExists('B'), 0);
  EXPECT_NE(DriveExists('A'), 0);
  EXPECT_FALSE(trace.Selected(0));
  EXPECT_FALSE(trace.Selected(1));
  EXPECT_EQ(errors.count(), 0);

  // The table is built once: later calls ask DOS nothing.
  const size_t calls = trace.calls().size();
  EXPECT_NE(DriveExists('C'), 0);
  EXPECT_EQ(trace.calls().size(), calls);
}

TEST(DosQueries, VersionFileExistsAndDrives) {
  TestMachine m;
  m.config.dosVersion = 330;
  m.diskette.Write("INSTALL.DAT", "x");
  m.Boot();
  EXPECT_EQ(DosVersion(), 330);
  EXPECT_EQ(FileExists("A:\\install.dat"), 1);
  EXPECT_EQ(FileExists("A:\\NONE.DAT"), 0);
  EXPECT_EQ(CurrentDrive(), 0);
  EXPECT_GE(SelectDrive(2), 5);
  EXPECT_EQ(CurrentDrive(), 2);
  SelectDrive(17);  // no such drive: nothing changes
  EXPECT_EQ(CurrentDrive(), 2);
}

}  // namespace
