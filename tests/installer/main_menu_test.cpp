#include "installer/main_menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "flow_machine.h"
#include "installer/install_data.h"
#include "installer/run_ends.h"

namespace {

using dialogtest::kKeyWordDown;
using dialogtest::kKeyWordEnd;
using flowtest::ScreenText;
using installertest::InstallerMachine;
using installertest::kKeyEnter;
using installertest::kKeyEsc;
using installertest::kReturned;
namespace fs = std::filesystem;

constexpr uint8_t kCurrentAttr = 0x7E;  // the installer's dialog colours, role 1
constexpr uint8_t kGreyedAttr = 0x73;   // and role 2
// The menu's items are on rows 10 to 15, their texts from column 24.
constexpr int kFirstItemRow = 10;
constexpr int kItemColumn = 24;
constexpr const char* kIncomplete = "(Installation is not complete)";

// Destination C:\ZOLT40 (with the configuration file unless told otherwise); one diskette in
// A: (taken to be in the drive already) with one required file; a device of each kind that needs no
// files.
struct MenuMachine : InstallerMachine {
  explicit MenuMachine(bool withIniFile = true) {
    fs::create_directory(c.path() / "ZOLT40");
    if (withIniFile) c.Write("ZOLT40/ZOLT.INI", "Vorlan INI File Version 4.00\r\n");
    a.Write("A.TXT", "program file");
    Boot();
    SetUpScreen();
    InstallData& data = GetInstallData();
    std::strcpy(data.ProgramName, "Zolt");
    data.Diskettes.resize(1);
    data.DisketteCount = 1;
    std::strcpy(data.Diskettes[0].Name, "Disk 1");
    std::strcpy(data.Diskettes[0].VolumeLabel, "PROGRAM 1");
    data.Diskettes[0].RequiredFiles = {{"A.TXT", ""}};
    for (int kind = 0; kind < kDeviceKinds; ++kind)
      data.DeviceLists[size_t(kind)] = {{"NUL", "", "", "Plain Device"}};
  }

  // The row of the highlighted item, -1 when none is.
  int Highlighted() const {
    for (int i = 0; i < kTaskCount; ++i)
      if (Attr(kFirstItemRow + i, kItemColumn) == kCurrentAttr) return i;
    return -1;
  }
  std::string Marks() const {
    std::string marks;
    for (int i = 0; i < kTaskCount; ++i)
      marks += Char(kFirstItemRow + i, kItemColumn) == kCheckMark ? 'x' : '-';
    return marks;
  }
};

// A dialog's title as its top frame line shows it.
std::string Framed(const std::string& title) {
  return "\xCD" + title + "\xCD";
}

// The menu as each showing finds it: its marks and highlighted item, then the keys given.
struct Showing {
  std::string marks;
  int highlighted;
  std::vector<uint16_t> keys;
};

void Expect(MenuMachine& m, const std::vector<Showing>& showings) {
  for (const Showing& s : showings) {
    m.WhenWaiting([&m, s] {
      EXPECT_TRUE(m.Shows(Framed("Main Menu"))) << ScreenText(m, 0, 24);
      EXPECT_EQ(m.Marks(), s.marks);
      EXPECT_EQ(m.Highlighted(), s.highlighted);
      for (uint16_t key : s.keys) m.Press({key});
    });
  }
}

// Answers a message box that shows line.
void Answer(MenuMachine& m, const std::string& line, uint16_t key, bool shown = true) {
  m.WhenWaiting([&m, line, key, shown] {
    EXPECT_EQ(m.Shows(line), shown) << line;
    m.Press({key});
  });
}

TEST(MainMenu, ShowsTheTasksWithTheirMarksAndTheFirstOneToDoCellForCell) {
  MenuMachine m;
  InstallData& data = GetInstallData();
  for (int task : {kTaskCopyFiles, kTaskPointingDevice, kTaskHardcopyDriver})
    data.TaskDone[task] = 1;
  std::string screen;
  m.WhenWaiting([&] {
    screen = ScreenText(m, 3, 20);
    EXPECT_EQ(m.Highlighted(), kTaskDisplayDriver);
    m.Press({kKeyEsc});
  });
  Answer(m, kIncomplete, kKeyEnter);
  EXPECT_EQ(m.RunToExit([] { MainMenu(); }), kReturned);
  EXPECT_EQ(screen,
            "   ╔═══════════════════════════════Main Menu═══════════════════════════════╗\n"
            "   ║                                                                       ║\n"
            "   ║                 Select the desired installation task.                 ║\n"
            "   ║     If you are installing Zolt for the first time, the highlight      ║\n"
            "   ║       bar will automatically advance as each task is completed.       ║\n"
            "   ║                                                                       ║\n"
            "   ║                  ╔Menu═══════════════════════════════╗                ║\n"
            "   ║                  ║ √ Copy Program Files              ║                ║\n"
            "   ║                  ║ √ Install Pointing Device Driver  ║                ║\n"
            "   ║                  ║►  Install Display Driver          ║                ║\n"
            "   ║                  ║ √ Install Hardcopy Device Driver  ║                ║\n"
            "   ║                  ║   Display Installation Summary    ║                ║\n"
            "   ║                  ║   Return to DOS                   ║                ║\n"
            "   ║                  ╚═══════════════════════════════════╝                ║\n"
            "   ║                                                                       ║\n"
            "   ║ Use the arrow keys to highlight the desired option and press 'Enter'. ║\n"
            "   ║                Press the 'Esc' key to exit this menu.                 ║\n"
            "   ╚═══════════════════════════════════════════════════════════════════════╝\n");
}

TEST(MainMenu, TheHighlightAdvancesAsTasksAreDone) {
  MenuMachine m;
  const std::string installed = "driver has been installed.";
  Expect(m, {{"------", kTaskCopyFiles, {kKeyEnter}}});
  Expect(m, {{"x-----", kTaskPointingDevice, {kKeyEnter}}});
  Answer(m, Framed("Pointing Device Selection"), kKeyEnter);
  Answer(m, installed, kKeyEnter);
  Expect(m, {{"xx----", kTaskDisplayDriver, {kKeyEnter}}});
  Answer(m, Framed("Display Device Selection"), kKeyEnter);
  Answer(m, installed, kKeyEnter);
  Expect(m, {{"xxx---", kTaskHardcopyDriver, {kKeyEnter}}});
  Answer(m, Framed("Hard Copy Device Selection"), kKeyEnter);
  Answer(m, installed, kKeyEnter);
  Expect(m, {{"xxxx--", kTaskSummary, {kKeyEnter}}});
  Answer(m, Framed("Installation Summary"), kKeyEnter);
  Expect(m, {{"xxxxx-", kTaskReturnToDos, {kKeyEnter}}});
  Answer(m, kIncomplete, kKeyEnter, false);
  EXPECT_EQ(m.RunToExit([] { MainMenu(); }), kReturned);
  EXPECT_EQ(m.c.Read("ZOLT40/A.TXT"), "program file");
  const InstallData& data = GetInstallData();
  for (int task = 0; task < kTaskCount; ++task)
    EXPECT_EQ(data.TaskDone[task], task != kTaskReturnToDos) << task;
  EXPECT_STREQ(data.PointingDeviceName, "Plain Device");
}

TEST(MainMenu, ADeviceTaskThatIsCancelledKeepsTheFlagItHad) {
  MenuMachine m;
  InstallData& data = GetInstallData();
  data.TaskDone[kTaskCopyFiles] = 1;
  data.TaskDone[kTaskPointingDevice] = 1;  // by an earlier run
  Expect(m, {{"xx----", kTaskDisplayDriver, {kKeyEnter}}});
  Answer(m, Framed("Display Device Selection"), kKeyEsc);
  Answer(m, "has been cancelled at your request.", kKeyEnter);
  Expect(m, {{"xx----", kTaskDisplayDriver, {dialogtest::kKeyWordUp, kKeyEnter}}});
  Answer(m, Framed("Pointing Device Selection"), kKeyEsc);
  Answer(m, "has been cancelled at your request.", kKeyEnter);
  Expect(m, {{"xx----", kTaskDisplayDriver, {kKeyEsc}}});
  Answer(m, kIncomplete, kKeyEnter);
  EXPECT_EQ(m.RunToExit([] { MainMenu(); }), kReturned);
  EXPECT_EQ(data.TaskDone[kTaskPointingDevice], 1);
  EXPECT_EQ(data.TaskDone[kTaskDisplayDriver], 0);
}

TEST(MainMenu, LeavingAsksFirstAndEscThereGoesBackToTheMenu) {
  MenuMachine m;
  InstallData& data = GetInstallData();
  for (uint8_t& done : data.TaskDone) done = 1;
  // With every task done the highlight rests on the last one.
  Expect(m, {{"xxxxxx", 5, {kKeyEnter}}});
  Answer(m, "Exit the installation program now?", kKeyEsc);
  Expect(m, {{"xxxxxx", 5, {kKeyEsc}}});
  Answer(m, kIncomplete, kKeyEnter, false);
  EXPECT_EQ(m.RunToExit([] { MainMenu(); }), kReturned);
}

TEST(MainMenu, WithoutTheConfigurationFileTheDeviceTasksCannotBeChosen) {
  MenuMachine m(false);
  GetInstallData().TaskDone[kTaskCopyFiles] = 1;
  m.WhenWaiting([&] {
    for (int task = kTaskPointingDevice; task <= kTaskHardcopyDriver; ++task)
      EXPECT_EQ(m.Attr(kFirstItemRow + task, kItemColumn), kGreyedAttr) << task;
    // The first task to do cannot be highlighted, so the highlight stays where the list starts.
    EXPECT_EQ(m.Highlighted(), kTaskCopyFiles);
    m.Press({kKeyWordDown, kKeyEnter});
  });
  Answer(m, Framed("Installation Summary"), kKeyEnter);
  Expect(m, {{"x---x-", kTaskCopyFiles, {kKeyWordEnd, kKeyEnter}}});
  Answer(m, kIncomplete, kKeyEnter);
  EXPECT_EQ(m.RunToExit([] { MainMenu(); }), kReturned);
}

}  // namespace
