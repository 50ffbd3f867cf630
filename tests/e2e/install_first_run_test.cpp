// A complete first-time installation of the sample by the real instmenu, headless, and a second
// run into the same directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "install_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kIniFile =
    "Vorlan INI File Version 4.00\r\n\r\n"
    "[Pointer]\r\ninterface=serial\r\nprotocol=2\r\nbuttons=2\r\n\r\n"
    "[Environment]\r\nvkgrin=zsermo\r\nvkx=6.00\r\nvky=6.00\r\nvkgicom=1\r\nvkb=9600\r\n"
    "display=zvga\r\n\r\n"
    "[Display]\r\nwidth=640\r\nheight=480\r\ncolours=16\r\n"
    "[Hardcopy]\r\nprinter=laser\r\nresolution=300\r\npaper=letter\r\n";
constexpr const char* kCgiFile = "DRIVER=C:\\ZOLT\\ZVGA.SYS\r\nDRIVER=C:\\ZOLT\\GSSCGI.SYS /T";
constexpr const char* kNewConfigSys = "files=30\r\nbuffers=20\r\nDEVICE=C:\\ZOLT\\cgistub.sys\r\n";
constexpr const char* kCompletionFile =
    "Vorlan Installation Completion File V2.10\r\n"
    "T-Option 0\r\nT-Option 1\r\nT-Option 2\r\nT-Option 3\r\nT-Option 4\r\nF-Option 5\r\n"
    "T-config.sys mods\r\n"
    "Pointing: Serial Mouse\r\nDisplay:  VGA Video Graphics Array\r\nHardcopy: Laser Printer\r\n";
constexpr const char* kClosingMessages =
    "\nZOLT 4.0 is installed.  Type ZOLT to start it.\n"
    "\nWelcome to ZOLT!  README.DOC in the ZOLT directory has the latest news,\n"
    "and TUTORIAL.DOC takes you from 0% to 100% in one afternoon.\n"
    "\nCONFIG.SYS now loads the ZOLT graphics driver stub.  Restart your\n"
    "computer before you start ZOLT.\n\n\n";

void ExpectFirstInstallation(const SampleInstall& run) {
  ExpectInstalledTree(run, kFirstInstallFiles);

  EXPECT_EQ(ReadHostFile(run.C() / "ZOLT/ZOLT.INI"), kIniFile);
  EXPECT_EQ(ReadHostFile(run.C() / "ZOLT/CGI.CFG"), kCgiFile);
  EXPECT_EQ(ReadHostFile(run.C() / "CONFIG.SYS"), kNewConfigSys);
  EXPECT_EQ(ReadHostFile(run.C() / "ZOLT/CONFIG.NEW"), kNewConfigSys);
  EXPECT_EQ(ReadHostFile(run.C() / "ZOLT/CONFIG.OLD"), kSampleConfigSys);
  EXPECT_EQ(ReadHostFile(run.C() / "ZOLT/WHATDONE"), kCompletionFile);
}

TEST(SampleFirstInstall, TheShippedKeyScriptInstallsEverything) {
  SampleInstall run;
  const CommandResult result =
      run.Run("@" + (fs::path(SAMPLE_DIR) / "keys" / "first-install.keys").string());
  EXPECT_EQ(result.status, 0) << run.LastScreen();
  EXPECT_EQ(result.output, kClosingMessages);
  ExpectFirstInstallation(run);
}

TEST(SampleSecondInstall, StartsWithTheMarksAndTheHighlightTheCompletionFileGives) {
  SampleInstall run;
  ASSERT_EQ(run.Run("@" + (fs::path(SAMPLE_DIR) / "keys" / "first-install.keys").string()).status,
            0);
  // The directory holds a completion file, so it is taken without a question.
  const CommandResult result =
      run.Run("{Enter}{Enter}{Enter}{Enter}{Enter}{screen " + run.ScreenFile("menu.txt") +
              "}{Esc}{screen " + run.ScreenFile("exit.txt") + "}{Enter}");
  EXPECT_EQ(result.status, 0) << run.LastScreen();
  const std::string menu = run.Screen("menu.txt");
  for (const char* item : {"║ √ Copy Program Files", "║ √ Install Pointing Device Driver",
                           "║ √ Install Display Driver", "║ √ Install Hardcopy Device Driver",
                           "║ √ Display Installation Summary", "║►  Return to DOS"})
    EXPECT_TRUE(ScreenShows(menu, item)) << item << "\n" << menu;
  EXPECT_TRUE(ScreenShows(run.Screen("exit.txt"), "Exit the installation program now?"));
  EXPECT_FALSE(ScreenShows(run.Screen("exit.txt"), "(Installation is not complete)"));
  // Not the first time, and CONFIG.SYS was left alone in this run.
  EXPECT_EQ(result.output, "\nZOLT 4.0 is installed.  Type ZOLT to start it.\n\n\n");
  ExpectFirstInstallation(run);
}

}  // namespace
}  // namespace e2e
