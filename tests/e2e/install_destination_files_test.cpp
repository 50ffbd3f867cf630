// The files the installer writes into its destination, with the real instmenu on the sample,
// headless, when the destination is out of the ordinary: the root directory of C:.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "install_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Welcome, the source and destination drives, then the suggested directory replaced by the root
// of C:, which holds CONFIG.SYS: Ok to install there anyway, and the confirmation.
constexpr const char* kToTheRootOfC = "{Enter}{Enter}{Enter}{Ctrl-End}\\{Enter}oo";
// The display task with the highlighted VGA, its files from the Device Driver Disk and Program
// Disk 1 back; Ok for the CONFIG.SYS question and every box after it (o is no key of the main
// menu), then out.
constexpr const char* kDisplayThenLeave =
    "{Down}{Down}{Enter}{Enter}{disk A 3}{Enter}{disk A 1}oooo{Esc}o";

TEST(ARootDestination, GivesTheWrittenDriverLinesOneBackslash) {
  SampleInstall run;
  const CommandResult result = run.Run(std::string(kToTheRootOfC) + kDisplayThenLeave);
  EXPECT_EQ(result.status, 0) << run.LastScreen();
  const std::string rewritten = "files=30\r\nbuffers=20\r\nDEVICE=C:\\cgistub.sys\r\n";
  EXPECT_EQ(ReadHostFile(run.C() / "CONFIG.SYS"), rewritten);
  EXPECT_EQ(ReadHostFile(run.C() / "CONFIG.NEW"), rewritten);
  EXPECT_EQ(ReadHostFile(run.C() / "CONFIG.OLD"), kSampleConfigSys);
  EXPECT_EQ(ReadHostFile(run.C() / "CGI.CFG"), "DRIVER=C:\\ZVGA.SYS\r\nDRIVER=C:\\GSSCGI.SYS /T");
  EXPECT_TRUE(fs::is_regular_file(run.C() / "ZVGA.SYS"));
}

}  // namespace
}  // namespace e2e
