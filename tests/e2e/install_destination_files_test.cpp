// The files the installer writes into its destination, with the real instmenu on the sample,
// headless, when the destination is out of the ordinary: the root directory of C:, a directory
// whose configuration file is empty, a run that ends fatally before it has read the completion
// file of an earlier run.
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
    EXPECT_NE(ReadHostFile(run.C() / "ZOLT" / "WHATDONE").find("T-Option 2\r\n"),
              std::string::npos);
  }
}

// The configuration file cannot be made (a directory has its name), which is fatal before the
// completion file is read: an earlier run's record stays as it was, since this run knows nothing
// of what it says. A record of another version is known to be foreign and is written anew.
TEST(AFatalEndBeforeTheCompletionFileIsRead, LeavesTheEarlierRecordAsItWas) {
  const std::string earlier =
      "Vorlan Installation Completion File V2.10\r\n"
      "T-Option 0\r\nT-Option 1\r\nF-Option 2\r\nF-Option 3\r\nF-Option 4\r\nF-Option 5\r\n"
      "T-config.sys mods\r\nPointing: Serial Mouse\r\nDisplay:  None\r\n";
  const std::string foreign = "Vorlan Installation Completion File V1.00\r\nT-Option 0\r\n";
  const std::string allClear =
      "Vorlan Installation Completion File V2.10\r\n"
      "F-Option 0\r\nF-Option 1\r\nF-Option 2\r\nF-Option 3\r\nF-Option 4\r\nF-Option 5\r\n"
      "F-config.sys mods\r\nPointing: None\r\nDisplay:  None\r\n";
  struct Case {
    const char* what;
    std::string record;
    bool iniIsADirectory;
    std::string output;
    std::string recordAfter;
  } cases[] = {
      {"the configuration file cannot be made", earlier, true,
       "\n\n\n     Error writing to the file:\n     C:\\ZOLT\\zolt.ini\n"
       "     Possible cause: out of space on the destination disk.\n\n",
       earlier},
      {"a record of another version", foreign, false,
       "\n\n\n     Incorrect version number in file:whatdone. Expected/Read:\n"
       "     Vorlan Installation Completion File V2.10\n\n"
       "     Vorlan Installation Completion File V1.00\n\n\n",
       allClear},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SampleInstall run;
    fs::create_directory(run.C() / "ZOLT");
    std::ofstream(run.C() / "ZOLT" / "WHATDONE", std::ios::binary) << c.record;
    if (c.iniIsADirectory) fs::create_directory(run.C() / "ZOLT" / "ZOLT.INI");
    // A directory with a completion file is taken without a question.
    const CommandResult result = run.Run("{Enter}{Enter}{Enter}{Enter}{Enter}");
    EXPECT_EQ(result.status, 1) << run.LastScreen();
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(ReadHostFile(run.C() / "ZOLT" / "WHATDONE"), c.recordAfter);
    EXPECT_FALSE(fs::exists(run.C() / "ZOLT" / "TEMPFILE"));
  }
}

}  // namespace
}  // namespace e2e
