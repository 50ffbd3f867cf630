// What goes wrong in the sample's installation, with the real instmenu, headless: the wrong
// diskette, a full drive C:, a file missing from its diskette and an error in the data file that
// shows only when a device is installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "install_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Welcome, the three answers (with the directory created) and the confirmation.
constexpr const char* kToTheMainMenu = "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";
// Esc in the main menu, then Ok at the exit question.
constexpr const char* kLeave = "{Esc}{Enter}";
constexpr const char* kCopyNotDone = "F-Option 0\r\n";

std::string Seen(const SampleInstall& run) {
  return "{screen " + run.ScreenFile("seen") + "}";
}

TEST(SampleFailures, ThreeWrongDiskettesLeadToTheMissingLabelBox) {
  SampleInstall run;
  // Copy, then Ok three times at the request for Program Disk 2 with Program Disk 1 still in.
  const CommandResult result = run.Run(
      std::string(kToTheMainMenu) + "{Enter}{Enter}{Enter}{Enter}" + Seen(run) + "{Esc}" + kLeave);
  EXPECT_EQ(result.status, 0) << run.LastScreen();
  const std::string seen = run.Screen("seen");
  EXPECT_TRUE(ScreenShows(seen, "Can't find volume label \"ZOLT2\"")) << seen;
  EXPECT_TRUE(ScreenShows(seen, "which should be on disk labeled \"Program Disk 2.\"")) << seen;
  EXPECT_TRUE(ScreenShows(seen, "Press 'Enter' to try to copy files anyway")) << seen;
  EXPECT_FALSE(fs::exists(run.C() / "ZOLT" / "ZOLT.HLP"));
  EXPECT_NE(ReadHostFile(run.C() / "ZOLT" / "WHATDONE").find(kCopyNotDone), std::string::npos);
}

TEST(SampleFailures, AFullDriveCEndsTheCopyWithNoPartialFile) {
  SampleInstall run;
  const CommandResult result =
      run.Run(std::string(kToTheMainMenu) + "{Enter}" + Seen(run) + "{Enter}" + kLeave,
              {"--capacity", "C=48K"});
  EXPECT_EQ(result.status, 0) << run.LastScreen();
  const std::string seen = run.Screen("seen");
  EXPECT_TRUE(ScreenShows(seen, "There is insufficent space on drive C:")) << seen;
  EXPECT_TRUE(ScreenShows(seen, "to complete the installation.")) << seen;
  EXPECT_FALSE(fs::exists(run.C() / "ZOLT" / "ZOLT.EXE"));
  EXPECT_NE(ReadHostFile(run.C() / "ZOLT" / "WHATDONE").find(kCopyNotDone), std::string::npos);
}

TEST(SampleFailures, AMissingRequiredFileIsReportedAndTheTaskStaysToDo) {
  SampleInstall run;
  fs::remove(run.Disk(1) / "zolt.hlp");
  // After the box, the installation disk is asked for on the way out.
  const CommandResult result = run.Run(std::string(kToTheMainMenu) + "{Enter}{disk A 2}{Enter}" +
                                       Seen(run) + "{Enter}" + kLeave + "{disk A 1}{Enter}");
  EXPECT_EQ(result.status, 0) << run.LastScreen();
  const std::string seen = run.Screen("seen");
  EXPECT_TRUE(ScreenShows(seen, "Disk error encountered, or required file not")) << seen;
  EXPECT_TRUE(ScreenShows(seen, "present on distribution diskette.")) << seen;
  EXPECT_TRUE(fs::exists(run.C() / "ZOLT" / "ZOLT.EXE"));
  EXPECT_NE(ReadHostFile(run.C() / "ZOLT" / "WHATDONE").find(kCopyNotDone), std::string::npos);
}

TEST(SampleFailures, ADataFileErrorAfterTheConfirmationIsFatalAndSavesTheCompletionFile) {
  SampleInstall run;
  const fs::path data = run.Disk(0) / "install.dat";
  std::string text = ReadHostFile(data);
  const std::string laser = "zlaser.drv+zprint.ini[laser]";
  ASSERT_NE(text.find(laser), std::string::npos);
  text.replace(text.find(laser), laser.size(), "zmissing.drv+zprint.ini[laser]");
  std::ofstream(data, std::ios::binary) << text;
  // The hardcopy task, its first device.
  const CommandResult result =
      run.Run(std::string(kToTheMainMenu) + "{Down}{Down}{Down}{Enter}{Enter}");
  EXPECT_EQ(result.status, 1) << run.LastScreen();
  EXPECT_EQ(result.output,
            "\n\n\n     Installation data file error: Filename:\n     zmissing.drv\n"
            "     not found in list of optional files.\n\n");
  EXPECT_EQ(ReadHostFile(run.C() / "ZOLT" / "WHATDONE"),
            "Vorlan Installation Completion File V2.10\r\n"
            "F-Option 0\r\nF-Option 1\r\nF-Option 2\r\nF-Option 3\r\nF-Option 4\r\nF-Option 5\r\n"
            "F-config.sys mods\r\nPointing: None\r\nDisplay:  None\r\n");
}

}  // namespace
}  // namespace e2e
