#include "installer/run_ends.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "crt/file_ops.h"
#include "dialogs/choice_group.h"
#include "dosutil/system_services.h"
#include "installer/install_data.h"
#include "installer/installer_settings.h"
#include "installer_machine.h"
#include "pc/video/bios_data.h"
#include "screen/cursor.h"
#include "screen/direct_output.h"

namespace {

using installertest::InstallerMachine;
using installertest::kKeyEnter;
using installertest::kKeyEsc;

constexpr const char* kInsertLine = "Please insert the Installation Disk";
constexpr uint8_t kPromptAttr = 0x1E;

std::string FatalText(const std::string& l1, const std::string& l2, const std::string& l3) {
  return "\n\n\n     " + l1 + "\n     " + l2 + "\n     " + l3 + "\n\n";
}

std::string CurrentDirectory() {
  char cwd[80];
  return crt::GetCwd(cwd, sizeof cwd) ? cwd : "?";
}

uint16_t CursorShape(InstallerMachine& m) {
  return m.machine().memory().Read16(pc::kBdaCursorShape);
}

// Takes diskette drive A:'s disk out (the drive stays).
void EmptyDriveA(InstallerMachine& m) {
  m.config.drives[0].inserted = -1;
}

TEST(InstallerScreen, SetUpAndRestore) {
  InstallerMachine m;
  m.Boot();
  // The DOS prompt's colours, in the cell under the cursor.
  m.machine().memory().Write8(m.machine().video().Display().textBase + 1, kPromptAttr);
  SetUpScreen();
  const int notice = int(std::strlen(kProductNotice));
  const int noticeColumn = (80 - notice) / 2;
  EXPECT_EQ(m.Row(24), std::string(size_t(noticeColumn), ' ') + kProductNotice);
  for (int row = 0; row < 24; ++row) EXPECT_EQ(m.Row(row), "") << row;
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col) ASSERT_EQ(m.Attr(row, col), kInstallerScreenAttr);
  EXPECT_FALSE(m.machine().video().Display().blinkEnabled);
  EXPECT_EQ(CursorShape(m), kHiddenCursorShape);
  ShowStatusText("a choice's help");
  EXPECT_EQ(m.Row(24), std::string(size_t(noticeColumn), ' ') + kProductNotice);

  RestoreScreen();
  for (int row = 0; row < 25; ++row) {
    EXPECT_EQ(m.Row(row), "") << row;
    for (int col = 0; col < 80; ++col) ASSERT_EQ(m.Attr(row, col), kPromptAttr);
  }
  EXPECT_TRUE(m.machine().video().Display().blinkEnabled);
  EXPECT_NE(CursorShape(m), kHiddenCursorShape);
  PutStr("x");
  EXPECT_EQ(m.Char(1, 1), 'x');
}

TEST(RequestInstallationDisk, AsksUntilTheProgramFileIsBackOrTheUserCancels) {
  {
    InstallerMachine m;
    m.Boot();
    SetUpScreen();
    RequestInstallationDisk();  // the disk is in: nothing is asked
    EXPECT_FALSE(m.Shows(kInsertLine));
  }
  {
    InstallerMachine m;
    std::filesystem::remove(m.a.path() / "INSTMENU.EXE");
    m.c.Write("INSTMENU.EXE", "program");
    m.Boot();
    SetUpScreen();
    std::strcpy(GetInstallData().SourceDrive, "C:");
    RequestInstallationDisk();  // found on the source drive
    EXPECT_FALSE(m.Shows(kInsertLine));
  }
  {
    InstallerMachine m;
    std::filesystem::remove(m.a.path() / "INSTMENU.EXE");
    m.Boot();
    SetUpScreen();
    int asked = 0;
    // Ok without the disk asks again; the user then puts it in and says Ok.
    m.WhenWaiting([&] {
      asked += m.Shows(kInsertLine) && m.Shows("into drive A:.");
      m.Press({kKeyEnter});
    });
    m.WhenWaiting([&] {
      asked += m.Shows(kInsertLine);
      m.a.Write("INSTMENU.EXE", "program");
      m.Press({kKeyEnter});
    });
    RequestInstallationDisk();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(m.Shows(kInsertLine));
  }
  {
    InstallerMachine m;
    std::filesystem::remove(m.a.path() / "INSTMENU.EXE");
    m.Boot();
    SetUpScreen();
    m.Press({kKeyEsc});
    RequestInstallationDisk();  // the user gives up
    EXPECT_EQ(m.machine().keyboard().size(), 0u);
    EXPECT_FALSE(m.Shows(kInsertLine));
  }
}

TEST(PrintExitMessages, ChoosesTheMessagesByTheStateReached) {
  struct Case {
    bool allDone;
    uint8_t firstTime;
    uint16_t configSysModified;
    std::string output;
  } cases[] = {
      {true, 0, 0, "\nDone 100%!\n\n"},
      {false, 0, 0, "\nNot done.\n\n"},
      {false, 1, 0, "\nNot done.\nRead me.\n\n"},
      {true, 1, 1, "\nDone 100%!\nRead me.\nReboot %s\n\n"},
      {true, 0, 1, "\nDone 100%!\nReboot %s\n\n"},
  };
  for (const Case& c : cases) {
    InstallerMachine m;
    m.Boot();
    InstallData& data = GetInstallData();
    for (int i = 0; i < 4; ++i) data.TaskDone[i] = c.allDone ? 1 : (i % 2);
    data.FirstTime = c.firstTime;
    data.ConfigSysModified = c.configSysModified;
    data.AllDoneMessage = "Done 100%!";
    data.NotDoneMessage = "Not done.";
    data.FirstTimeMessage = "Read me.";
    data.ConfigSysMessage = "Reboot %s";
    PrintExitMessages();
    EXPECT_EQ(m.console(), c.output);
  }
  InstallerMachine m;
  m.Boot();  // the built-in messages; the empty first-time message keeps its newline
  PrintExitMessages();
  EXPECT_EQ(m.console(), "\nThe installation process has not been completed.\n\n\n");
}

// A machine with the destination C:\ZOLT40, on the installer screen.
void BootForTheEnd(InstallerMachine& m) {
  std::filesystem::create_directory(m.c.path() / "ZOLT40");
  m.Boot();
  SetUpScreen();
  GetInstallData().Diskettes.resize(1);
  GetInstallData().DisketteCount = 1;
}

TEST(ExitInstaller, SavesPrintsReleasesAndLeavesTheUserInTheDestination) {
  for (bool confirmed : {false, true}) {
    InstallerMachine m;
    BootForTheEnd(m);
    InstallData& data = GetInstallData();
    data.CompletionFileEnabled = confirmed;
    data.TaskDone[kTaskCopyFiles] = 1;
    EXPECT_EQ(m.RunToExit([] { ExitInstaller(); }), 0);
    EXPECT_EQ(m.console(), "\nThe installation process has not been completed.\n\n\n");
    EXPECT_EQ(m.c.Read("ZOLT40/WHATDONE").find("\r\nT-Option 0\r\n") != std::string::npos,
              confirmed);
    EXPECT_TRUE(data.Diskettes.empty());
    EXPECT_EQ(CurrentDirectory(), "C:\\ZOLT40");
  }
  InstallerMachine m;
  BootForTheEnd(m);
  std::strcpy(GetInstallData().DestDir, "\\MISSING");
  EXPECT_EQ(m.RunToExit([] { ExitInstaller(); }), 0);
  EXPECT_EQ(CurrentDirectory(), "C:\\") << "the destination drive, its directory unchanged";
}

TEST(ShutDownInstaller, AsksForTheDiskOnTheInstallerScreenThenEnds) {
  InstallerMachine m;
  std::filesystem::remove(m.a.path() / "INSTMENU.EXE");
  BootForTheEnd(m);
  HookCriticalError(1);
  const pc::FarPtr hooked = m.machine().ReadVector(kCriticalErrorVector);
  GetInstallData().CompletionFileEnabled = 1;
  GetInstallData().FirstTime = 0;
  bool onInstallerScreen = false;
  m.WhenWaiting([&] {
    onInstallerScreen = m.Shows(kInsertLine) && m.Row(24).find(kProductNotice) != std::string::npos;
    m.Press({kKeyEsc});
  });
  EXPECT_EQ(m.RunToExit([] { ShutDownInstaller(); }), 0);
  EXPECT_TRUE(onInstallerScreen);
  EXPECT_NE(m.machine().ReadVector(kCriticalErrorVector), hooked) << "the hook is removed";
  EXPECT_EQ(m.Row(24), "") << "the DOS screen is back";
  EXPECT_EQ(m.console(), "\nThe installation process has not been completed.\n\n");
  EXPECT_TRUE(m.c.Exists("ZOLT40/WHATDONE"));
  EXPECT_EQ(CurrentDirectory(), "C:\\ZOLT40");
}

TEST(FatalError, AsksForTheDiskRestoresTheScreenAndEndsWithItsLines) {
  for (bool confirmed : {false, true}) {
    InstallerMachine m;
    std::filesystem::remove(m.a.path() / "INSTMENU.EXE");
    BootForTheEnd(m);
    GetInstallData().CompletionFileEnabled = confirmed;
    GetInstallData().TaskDone[kTaskPointingDevice] = 1;
    bool onInstallerScreen = false;
    m.WhenWaiting([&] {
      onInstallerScreen = m.Shows(kInsertLine) && m.Attr(0, 0) == kInstallerScreenAttr;
      m.Press({kKeyEsc});
    });
    EXPECT_EQ(m.RunToExit([] { FatalError("Line one", "", "100% %s"); }), 1);
    EXPECT_TRUE(onInstallerScreen);
    EXPECT_EQ(m.console(), FatalText("Line one", "", "100% %s"));
    EXPECT_EQ(m.Row(24), "");
    EXPECT_EQ(m.c.Read("ZOLT40/WHATDONE").find("\r\nT-Option 1\r\n") != std::string::npos,
              confirmed);
    EXPECT_TRUE(GetInstallData().Diskettes.empty());
    EXPECT_EQ(CurrentDirectory(), "A:\\") << "the current directory stays";
  }
}

TEST(FatalError, AnEmptySourceDriveIsAskedForWhileTheHookIsInstalled) {
  // Under DOS 2 the machine's own handler would abort the program with status 0.
  InstallerMachine m;
  m.config.dosVersion = 211;
  EmptyDriveA(m);
  m.Boot();
  SetUpScreen();
  HookCriticalError(1);
  bool asked = false;
  m.WhenWaiting([&] {
    asked = m.Shows(kInsertLine);
    m.Press({kKeyEsc});
  });
  EXPECT_EQ(m.RunToExit([] { FatalError("A", "B", "C"); }), 1);
  EXPECT_TRUE(asked);
  EXPECT_EQ(m.console(), FatalText("A", "B", "C"));
}

}  // namespace
