// The files the installer writes into its destination, with the real instmenu on the sample,
// headless, when the destination is out of the ordinary: the root directory of C:, a directory
// whose configuration file is empty.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

// A configuration file that is there but empty is a new one: it gets its header, and every edit
// after that takes it. So the task leaves it as it leaves the file it makes itself.
TEST(AnEmptyConfigurationFile, IsTakenForANewOne) {
  struct Case {
    const char* what;
    const char* content;  // none: no configuration file
  } cases[] = {
      {"no configuration file", nullptr},
      {"an empty one", ""},
      {"one of only an end-of-file mark", "\x1A"},
  };
  std::string made;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SampleInstall run;
    // The directory has a file in it either way: Ok to install there anyway.
    fs::create_directory(run.C() / "ZOLT");
    std::ofstream(run.C() / "ZOLT" / "NOTES.TXT", std::ios::binary) << "notes\r\n";
    if (c.content) std::ofstream(run.C() / "ZOLT" / "ZOLT.INI", std::ios::binary) << c.content;
    const CommandResult result =
        run.Run(std::string("{Enter}{Enter}{Enter}{Enter}oo") + kDisplayThenLeave);
    EXPECT_EQ(result.status, 0) << result.output << run.LastScreen();
    const std::string ini = ReadHostFile(run.C() / "ZOLT" / "ZOLT.INI");
    EXPECT_EQ(ini.rfind("Vorlan INI File Version 4.00\r\n", 0), 0u) << ini;
    EXPECT_NE(ini.find("display=zvga\r\n"), std::string::npos) << ini;
    if (!c.content) made = ini;
    EXPECT_EQ(ini, made);
    EXPECT_NE(ReadHostFile(run.C() / "ZOLT" / "WHATDONE").find("T-Option 2\r\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace e2e
