// A complete installation of the sample in a real terminal: the real instmenu in a tmux pane,
// answered key by key as a user would, changing the diskettes with the host's F12 picker.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "install_fixture.h"
#include "tmux_pane.h"

namespace e2e {
namespace {

constexpr int kPaneColumns = 100;
constexpr int kPaneRows = 30;

// Waits for text on the pane, then sends keys.
struct Step {
  std::string waitFor;
  std::vector<std::string> keys;
};

// Puts medium number medium (1 to 3) into drive A: with the picker, which starts on the medium
// in the drive, moving there with moves ("Up" or "Down" each).
std::vector<Step> ChangeDiskette(int medium, const std::vector<std::string>& moves) {
  std::vector<std::string> keys = moves;
  keys.push_back("Enter");
  const std::string status = "A: disk" + std::to_string(medium) + " [" + kSampleLabels[medium - 1] +
                             "] " + std::to_string(medium) + "/3";
  return {{"", {"F12"}}, {"Diskette drives", keys}, {status, {"Enter"}}};
}

TEST(SampleInTerminal, ACompleteInstallationWithDisketteChangesByF12) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  SampleInstall run;
  std::string command = ShellQuote(INSTMENU_PATH) + " -A";
  for (int i = 0; i < kSampleDiskettes; ++i)
    command += " " + ShellQuote(std::string(kSampleLabels[i]) + "=" + run.Disk(i).string());
  command += " -C " + ShellQuote(run.C().string());
  TmuxPane pane(run.tmp.path(), kPaneColumns, kPaneRows,
                "export TERM=tmux-256color LC_ALL=C.UTF-8; " + command + "; echo \"exit=$?\"");

  std::vector<Step> steps = {
      {"Welcome to the ZOLT Installation & Configuration Program.", {"Enter"}},
      {"Which drive should be used as the source drive?", {"Enter"}},
      {"To which drive should the files be copied?", {"Enter"}},
      {"In what directory do you wish to install ZOLT?", {"Enter"}},
      {"Do you wish to create it?", {"Enter"}},
      {"reenter the information.", {"Enter"}},
      {"►  Copy Program Files", {"Enter"}},
      {"\"Program Disk 2\"", {}},
  };
  auto append = [&steps](const std::vector<Step>& more) {
    steps.insert(steps.end(), more.begin(), more.end());
  };
  append(ChangeDiskette(2, {"Down"}));
  append({{"\"Device Driver Disk\"", {}}});
  append(ChangeDiskette(3, {"Down"}));
  append({
      {"►  Install Pointing Device Driver", {"Enter"}},
      {"Pointing Device Selection", {"Down", "Down", "Enter"}},
      {"What is the width (in inches) of this active area?", {"Enter"}},
      {"What is the height (in inches) of this active area?", {"Enter"}},
      {"Port Number", {"Enter"}},
      {"Baud Rate", {"Enter"}},
      {"driver has been installed.", {"Enter"}},
      {"►  Install Display Driver", {"Enter"}},
      {"Display Device Selection", {"Enter"}},
      {"made to your config.sys file.", {"Enter"}},
      {"Your config.sys file has been modified", {"Enter"}},
      {"driver has been installed.", {"Enter"}},
      {"►  Install Hardcopy Device Driver", {"Enter"}},
      {"Hard Copy Device Selection", {"Enter"}},
      {"\"Program Disk 2\"", {}},
  });
  append(ChangeDiskette(2, {"Up"}));
  append({
      {"option in the Main Menu.", {"Enter"}},
      {"►  Display Installation Summary", {"Enter"}},
      {"Hardcopy Devices:", {"Enter"}},
      {"►  Return to DOS", {"Enter"}},
      {"Exit the installation program now?", {"Enter"}},
      {"Please insert the Installation Disk", {}},
  });
  append(ChangeDiskette(1, {"Up"}));

  for (const Step& step : steps) {
    if (!step.waitFor.empty()) {
      ASSERT_TRUE(pane.WaitForText(step.waitFor)) << step.waitFor << "\n" << pane.Capture();
    }
    if (!step.keys.empty()) pane.SendKeys(step.keys);
  }
  ASSERT_TRUE(pane.WaitForText("exit=0")) << pane.Capture();
  // The closing messages stay on the terminal's normal screen.
  const std::string closing = pane.Capture();
  EXPECT_NE(closing.find("ZOLT 4.0 is installed.  Type ZOLT to start it."), std::string::npos)
      << closing;
  EXPECT_NE(closing.find("CONFIG.SYS now loads the ZOLT graphics driver stub."), std::string::npos)
      << closing;
  EXPECT_EQ(ReadHostFile(run.C() / "ZOLT" / "ZOLT.EXE"), ReadHostFile(run.Disk(0) / "ZOLT.EXE"));
  EXPECT_EQ(ReadHostFile(run.C() / "ZOLT" / "ZLASER.DRV"),
            ReadHostFile(run.Disk(1) / "zlaser.drv"));
  EXPECT_EQ(ReadHostFile(run.C() / "ZOLT" / "TUTORIAL.DOC"),
            ReadHostFile(run.Disk(2) / "tutorial.txt"));
  EXPECT_EQ(ReadHostFile(run.C() / "ZOLT" / "WHATDONE"),
            "Vorlan Installation Completion File V2.10\r\n"
            "T-Option 0\r\nT-Option 1\r\nT-Option 2\r\nT-Option 3\r\nT-Option 4\r\nF-Option 5\r\n"
            "T-config.sys mods\r\n"
            "Pointing: Serial Mouse\r\nDisplay:  VGA Video Graphics Array\r\n"
            "Hardcopy: Laser Printer\r\n");
  EXPECT_EQ(ReadHostFile(run.C() / "CONFIG.SYS"),
            "files=30\r\nbuffers=20\r\nDEVICE=C:\\ZOLT\\cgistub.sys\r\n");
}

}  // namespace
}  // namespace e2e
