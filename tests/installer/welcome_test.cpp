#include "installer/welcome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "flow_machine.h"
#include "installer/install_data.h"
#include "installer/run_ends.h"

namespace {

using dialogtest::CharKey;
using dialogtest::kKeyWordLeft;
using dialogtest::kKeyWordRight;
using flowtest::ScreenText;
using installertest::InstallerMachine;
using installertest::kKeyEnter;
using installertest::kKeyEsc;
using installertest::kReturned;

constexpr const char* kNotDoneOutput = "\nThe installation process has not been completed.\n\n\n";

void BootWelcome(InstallerMachine& m) {
  m.Boot();
  SetUpScreen();
  std::strcpy(GetInstallData().ProgramName, "Zolt");
}

TEST(WelcomeScreen, ShowsTheProgramAndItsTwoButtonsCellForCell) {
  InstallerMachine m;
  BootWelcome(m);
  std::string screen;
  m.WhenWaiting([&] {
    screen = ScreenText(m, 6, 16);
    m.Press({kKeyEnter});
  });
  WelcomeScreen();
  EXPECT_EQ(screen,
            "   ╔═══════════════Zolt Installation & Configuration Program═══════════════╗\n"
            "   ║                                                                       ║\n"
            "   ║       Welcome to the Zolt Installation & Configuration Program.       ║\n"
            "   ║                                                                       ║\n"
            "   ║           You may use this program to install Zolt for the            ║\n"
            "   ║        first time, or change its configuration in the future.         ║\n"
            "   ║                                                                       ║\n"
            "   ║                                                 ┌────────╖     ╔════╗ ║\n"
            "   ║ Use the arrow keys to highlight \"Cancel\" or     │ Cancel ║     ║ OK ║ ║\n"
            "   ║ \"OK,\" then press the 'Enter' key (◄─┘).         ╘════════╝     ╚════╝ ║\n"
            "   ╚═══════════════════════════════════════════════════════════════════════╝\n");
  for (int row = 0; row < 24; ++row) EXPECT_EQ(m.Row(row), "") << "the dialog is gone: " << row;
}

TEST(WelcomeScreen, OkGoesOnAndCancelEndsTheRunBeforeAnythingIsWritten) {
  struct Case {
    std::vector<uint16_t> keys;
    bool cancelled;
  } cases[] = {
      {{kKeyEnter}, false},    {{CharKey('o')}, false},
      {{CharKey('O')}, false}, {{kKeyWordRight, kKeyWordLeft, kKeyEnter}, false},
      {{kKeyEsc}, true},       {{CharKey('c')}, true},
      {{CharKey('C')}, true},  {{kKeyWordRight, kKeyEnter}, true},
  };
  for (const Case& c : cases) {
    InstallerMachine m;
    std::filesystem::create_directory(m.c.path() / "ZOLT40");
    BootWelcome(m);
    for (uint16_t key : c.keys) m.Press({key});
    EXPECT_EQ(m.RunToExit([] { WelcomeScreen(); }), c.cancelled ? 0 : kReturned);
    EXPECT_EQ(m.console(), c.cancelled ? kNotDoneOutput : "");
    EXPECT_TRUE(std::filesystem::is_empty(m.c.path() / "ZOLT40")) << "no completion file";
  }
}

TEST(WelcomeScreen, CancelAsksForTheInstallationDiskFirst) {
  InstallerMachine m;
  std::filesystem::remove(m.a.path() / "INSTMENU.EXE");
  BootWelcome(m);
  m.Press({kKeyEsc});
  bool asked = false;
  m.WhenWaiting([&] {
    asked = m.Shows("Please insert the Installation Disk") && m.Shows("into drive A:.");
    m.Press({kKeyEsc});
  });
  EXPECT_EQ(m.RunToExit([] { WelcomeScreen(); }), 0);
  EXPECT_TRUE(asked);
  EXPECT_EQ(m.console(), kNotDoneOutput);
}

}  // namespace
