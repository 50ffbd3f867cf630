#include "copying/copy_task.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "copy_task_fixture.h"
#include "copy_test_support.h"
#include "copying/file_copier.h"
#include "dialogs/dialog_fixture.h"
#include "dosutil/system_services.h"
#include "installer/run_ends.h"
#include "screen/colours.h"
#include "support/screen_text.h"

namespace {

using copytasktest::DistributionMachine;
using copytasktest::DosCallHook;
using installertest::kKeyEnter;
using installertest::kKeyEsc;

constexpr int kBigFile = 100000;  // two chunks
constexpr const char* kCurrentTask = "Copying Program Files";
constexpr const char* kStatusTitle = "File Copying Status";

// Three diskettes of required files: the first one holds a large file and one stored under a
// name of its own in a subdirectory.
class CopyTaskTest : public ::testing::Test {
 protected:
  void SetUp() override { Prepare(); }

  void Prepare() {
    m.BootDistribution();
    HookCriticalError(1);
    SetUpScreen();
    m.AddRequired(0, "zolt.exe", copytest::PatternBytes(kBigFile));
    m.AddRequired(0, "readme.txt", "read me", "docs\\readme.1st");
    m.AddRequired(1, "zolt.hlp", "help");
    m.AddRequired(2, "fonts.dat", "fonts");
  }

  void ExpectFlags(const std::vector<uint8_t>& taskDone, const std::vector<uint8_t>& menuEnabled) {
    EXPECT_EQ(std::vector<uint8_t>(GetInstallData().TaskDone, GetInstallData().TaskDone + 6),
              taskDone);
    EXPECT_EQ(std::vector<uint8_t>(enabled, enabled + 6), menuEnabled);
  }

  // The menu's flags before the task: the device items are off, as with no configuration file.
  uint8_t enabled[kTaskCount] = {1, 0, 0, 0, 1, 1};
  DistributionMachine m;
};

TEST_F(CopyTaskTest, CopiesEveryDisketteInTurnUnderTheStatusPanel) {
  InstallData& data = GetInstallData();
  data.TaskDone[kTaskDisplayDriver] = 1;
  std::string panel;
  uint8_t panelAttr = 0;
  bool lastPanelShown = false;
  DosCallHook hook(m.machine(), [&](pc::Regs& regs) {
    if (regs.ah() != copytasktest::kDosOpen) return;
    const std::string path = hook.PathOf(regs);
    if (path == "A:\\README.TXT") {
      panel = testsupport::ScreenRows(m, 0, 24);
      panelAttr = m.Attr(11, 19);
    }
    if (path == "A:\\FONTS.DAT") {
      lastPanelShown |= m.Shows("Currently copying: fonts.dat") &&
                        m.Shows("Files on this diskette: 1") &&
                        m.Shows("Remaining files to copy: 1");
    }
  });
  m.AnswerWhenWaiting({"\"Program Disk 2\""}, kKeyEnter, 1);
  m.AnswerWhenWaiting({"\"Program Disk 3\""}, kKeyEnter, 2);

  RunCopyTask(enabled);

  EXPECT_EQ(m.c.Read("ZOLT40/ZOLT.EXE"), copytest::PatternBytes(kBigFile));
  EXPECT_EQ(m.c.Read("ZOLT40/DOCS/README.1ST"), "read me");
  EXPECT_EQ(m.c.Read("ZOLT40/ZOLT.HLP"), "help");
  EXPECT_EQ(m.c.Read("ZOLT40/FONTS.DAT"), "fonts");
  EXPECT_EQ(copytest::DosStamp("C:\\ZOLT40\\FONTS.DAT"), copytest::DosStamp("A:\\FONTS.DAT"));
  // A new copy of the program needs its drivers installed again.
  ExpectFlags({1, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1});
  EXPECT_EQ(IdentifiedDiskette(), 2);
  EXPECT_FALSE(m.Shows(kCurrentTask));
  EXPECT_FALSE(m.Shows(kStatusTitle));

  // The screen while the second file of the first diskette is opened: the panel over the
  // Current Task window, in the copying colours.
  EXPECT_EQ(panel,
            "\n"
            "                           ╔══════Current Task══════╗\n"
            "                           ║ Copying Program Files  ║\n"
            "                           ╚════════════════════════╝\n"
            "\n\n\n\n\n"
            "                ╔══════════════File Copying Status══════════════╗\n"
            "                ║                                               ║\n"
            "                ║  Currently copying: readme.txt                ║\n"
            "                ║                                               ║\n"
            "                ║  Files on this diskette: 2                    ║\n"
            "                ║                                               ║\n"
            "                ║  Remaining files to copy: 1                   ║\n"
            "                ║                                               ║\n"
            "                ║    Press the 'Esc' key to Cancel Copying.     ║\n"
            "                ╚═══════════════════════════════════════════════╝\n"
            "\n\n\n\n\n"
            "                          Vorlan Installation Program\n");
  EXPECT_EQ(panelAttr, ColourTable[ColourIndex(13, 0)]);
  // A new panel for each diskette.
  EXPECT_TRUE(lastPanelShown);
}

// Each name and count covers the longer text shown before it.
TEST_F(CopyTaskTest, ThePanelShowsNoRemainsOfTheFileBefore) {
  InstallData& data = GetInstallData();
  data.Diskettes.resize(1);
  data.Diskettes[0].RequiredFiles.clear();
  m.AddRequired(0, "readme.txt", "");
  for (char c = '1'; c <= '9'; ++c) m.AddRequired(0, std::string("f") + c + ".dat", "");
  std::string rows;
  DosCallHook hook(m.machine(), [&](pc::Regs& regs) {
    if (regs.ah() == copytasktest::kDosOpen && hook.PathOf(regs) == "A:\\F1.DAT")
      rows = testsupport::ScreenRows(m, 11, 15);
  });
  RunCopyTask(enabled);
  EXPECT_EQ(rows,
            "                ║  Currently copying: f1.dat                    ║\n"
            "                ║                                               ║\n"
            "                ║  Files on this diskette: 10                   ║\n"
            "                ║                                               ║\n"
            "                ║  Remaining files to copy: 9                   ║\n");
}

// Expected failures end the task with a box, clear the copy task's mark and leave the device
// marks and the menu as they were.
class CopyFailureTest : public CopyTaskTest {
 protected:
  void RunExpectingBox(const std::vector<std::string>& lines) {
    InstallData& data = GetInstallData();
    data.TaskDone[kTaskCopyFiles] = 1;
    data.TaskDone[kTaskPointingDevice] = 1;
    m.AnswerWhenWaiting(lines, kKeyEnter);
    RunCopyTask(enabled);
    ExpectFlags({0, 1, 0, 0, 0, 0}, {1, 0, 0, 0, 1, 1});
    EXPECT_FALSE(m.Shows(kCurrentTask));
  }
};

TEST_F(CopyFailureTest, AMissingRequiredFile) {
  std::filesystem::remove(m.disk2.path() / "zolt.hlp");
  m.AnswerWhenWaiting({"\"Program Disk 2\""}, kKeyEnter, 1);
  RunExpectingBox({"Disk error encountered, or required file not",
                   "present on distribution diskette.", "For Your Information"});
  EXPECT_EQ(m.c.Read("ZOLT40/ZOLT.EXE"), copytest::PatternBytes(kBigFile));
  EXPECT_FALSE(m.c.Exists("ZOLT40/ZOLT.HLP"));
}

// Three wrong diskettes, and the user goes ahead with the one in the drive, which does not hold
// the files.
TEST_F(CopyFailureTest, GoingAheadWithAWrongDiskette) {
  for (int i = 0; i < kDisketteTries; ++i)
    m.AnswerWhenWaiting({"\"Program Disk 2\""}, kKeyEnter, 0);
  m.AnswerWhenWaiting({"Can't find volume label \"zolt2\""}, kKeyEnter);
  RunExpectingBox({"Disk error encountered, or required file not"});
}

TEST_F(CopyFailureTest, AFullDestinationDrive) {
  m.config.drives[1].capacity = kBigFile / 2;
  Prepare();
  RunExpectingBox({"There is insufficent space on drive C:", "to complete the installation."});
  EXPECT_FALSE(m.c.Exists("ZOLT40/ZOLT.EXE"));
}

TEST_F(CopyFailureTest, EscDuringAFile) {
  DosCallHook hook(m.machine(), [&](pc::Regs& regs) {
    if (regs.ah() == copytasktest::kDosRead && m.machine().keyboard().empty() &&
        !m.c.Exists("ZOLT40/ZOLT.HLP") && m.Shows("Currently copying: zolt.exe"))
      m.Press({kKeyEsc});
  });
  RunExpectingBox({"Copying halted at your request."});
  EXPECT_FALSE(m.c.Exists("ZOLT40/ZOLT.EXE"));
}

// Esc at a diskette prompt or between two files ends the task without a word and without
// changing any mark: no box waits for a key.
TEST_F(CopyTaskTest, EscAtAPromptEndsTheTaskSilently) {
  GetInstallData().TaskDone[kTaskCopyFiles] = 1;
  m.AnswerWhenWaiting({"\"Program Disk 2\""}, kKeyEsc);
  RunCopyTask(enabled);
  ExpectFlags({1, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 1, 1});
  EXPECT_TRUE(m.c.Exists("ZOLT40/DOCS/README.1ST"));
  EXPECT_FALSE(m.Shows(kCurrentTask));
}

TEST_F(CopyTaskTest, EscBetweenTwoFilesEndsTheTaskSilently) {
  GetInstallData().TaskDone[kTaskDisplayDriver] = 1;
  // The copier has looked at the keyboard for the last time once it sets the copy's date.
  DosCallHook hook(m.machine(), [&](pc::Regs& regs) {
    if (regs.ah() == copytasktest::kDosFileTime && regs.al() == copytasktest::kSetFileTime &&
        !m.c.Exists("ZOLT40/DOCS"))
      m.Press({kKeyEsc});
  });
  RunCopyTask(enabled);
  ExpectFlags({0, 0, 1, 0, 0, 0}, {1, 0, 0, 0, 1, 1});
  EXPECT_EQ(m.c.Read("ZOLT40/ZOLT.EXE"), copytest::PatternBytes(kBigFile));
  EXPECT_FALSE(m.c.Exists("ZOLT40/DOCS/README.1ST"));
  EXPECT_FALSE(m.Shows(kStatusTitle));
}

TEST_F(CopyTaskTest, ADisketteWithoutRequiredFilesIsNotAskedFor) {
  GetInstallData().Diskettes[1].RequiredFiles.clear();
  m.AnswerWhenWaiting({"\"Program Disk 3\""}, kKeyEnter, 2);
  RunCopyTask(enabled);
  EXPECT_EQ(GetInstallData().TaskDone[kTaskCopyFiles], 1);
  EXPECT_FALSE(m.c.Exists("ZOLT40/ZOLT.HLP"));
  EXPECT_EQ(m.c.Read("ZOLT40/FONTS.DAT"), "fonts");
}

// Copying again over an installation with drivers asks first; Esc leaves everything as it was.
TEST_F(CopyTaskTest, CopyingAgainOverInstalledDriversAsksFirst) {
  struct Case {
    bool iniFile;
    int driverTask;  // -1: none installed
    bool asked;
  };
  for (const Case& c : {Case{true, kTaskHardcopyDriver, true}, Case{true, -1, false},
                        Case{false, kTaskPointingDevice, false}}) {
    SCOPED_TRACE(testing::Message() << c.iniFile << c.driverTask);
    std::filesystem::remove_all(m.c.path() / "ZOLT40");
    if (c.iniFile) m.c.Write("ZOLT40/ZOLT.INI", "");
    Prepare();
    InstallData& data = GetInstallData();
    if (c.driverTask >= 0) data.TaskDone[c.driverTask] = 1;
    if (c.asked) {
      m.AnswerWhenWaiting({"If you copy these files again, you SHOULD reinstall",
                           "device drivers that have already been installed if",
                           "you are installing a different version of the program.",
                           "Press 'Enter' to go ahead with the copying, or press 'Esc'",
                           "to cancel, and return to the Main Menu.", "Request for Information"},
                          kKeyEsc);
      RunCopyTask(enabled);
      EXPECT_FALSE(m.c.Exists("ZOLT40/ZOLT.EXE"));
      EXPECT_EQ(data.TaskDone[c.driverTask], 1);
      m.AnswerWhenWaiting({"If you copy these files again, you SHOULD reinstall"}, kKeyEnter);
    }
    m.AnswerWhenWaiting({"\"Program Disk 2\""}, kKeyEnter, 1);
    m.AnswerWhenWaiting({"\"Program Disk 3\""}, kKeyEnter, 2);
    RunCopyTask(enabled);
    EXPECT_EQ(data.TaskDone[kTaskCopyFiles], 1);
    EXPECT_EQ(m.c.Read("ZOLT40/FONTS.DAT"), "fonts");
  }
}

}  // namespace
