// The self-test of the sample's diskettes by the real instmenu, headless: a consistent set, each
// kind of discrepancy with its log line, counts and final box, and a cancelled diskette request.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "install_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLogName = "C:\\INSTALL.ERR";

// Replaces the first occurrence of from in the copied data file.
void EditDataFile(const SampleInstall& run, const std::string& from, const std::string& to) {
  const fs::path data = run.Disk(0) / "install.dat";
  std::string text = ReadHostFile(data);
  ASSERT_NE(text.find(from), std::string::npos) << from;
  text.replace(text.find(from), from.size(), to);
  std::ofstream(data, std::ios::binary) << text;
}

// The two questions, the second and third diskettes, the final box (dumped to "box"), and the
// installation disk back on the way out.
CommandResult RunSelfTest(SampleInstall& run) {
  return run.Run("{Enter}{Enter}{disk A 2}{Enter}{disk A 3}{Enter}{screen " +
                     run.ScreenFile("box") + "}{Enter}{disk A 1}{Enter}",
                 {}, {"/test", kLogName});
}

// The log after its header line and the empty line below it.
std::string LogBody(const SampleInstall& run) {
  const std::string log = ReadHostFile(run.C() / "INSTALL.ERR");
  const std::regex header(
      "Test of install\\.dat\\.  Performed at \\d\\d:\\d\\d:\\d\\d, \\d\\d/\\d\\d/\\d\\d\r\n\r\n");
  std::smatch match;
  EXPECT_TRUE(std::regex_search(log, match, header, std::regex_constants::match_continuous)) << log;
  return match.empty() ? log : log.substr(size_t(match.length(0)));
}

TEST(SampleSelfTest, FindsNothingWrongWithTheSample) {
  SampleInstall run;
  const CommandResult result = RunSelfTest(run);
  EXPECT_EQ(result.status, 0) << run.LastScreen();
  EXPECT_EQ(result.output, kNotDoneOutput);
  EXPECT_EQ(LogBody(run), "");
  const std::string box = run.Screen("box");
  EXPECT_TRUE(ScreenShows(box, "No errors or warnings were generated.")) << box;
  EXPECT_TRUE(ScreenShows(box, "since install.exe cannot detect all possible errors.")) << box;
}

TEST(SampleSelfTest, LogsEachDiscrepancyWithItsCountsAndFinalBox) {
  struct Case {
    const char* what;
    std::function<void(SampleInstall&)> spoil;
    std::string log;
    std::vector<const char*> box;
  } cases[] = {
      {"a missing required file",
       [](SampleInstall& run) { fs::remove(run.Disk(1) / "zolt.hlp"); },
       "Error: Required File 'A:\\zolt.hlp' not found on disk 'Program Disk 2'\r\n",
       {"WARNING!", "One error was detected.", "DISKS NOT SUITABLE FOR DISTRIBUTION",
        "Check the error log file:", kLogName, "for details."}},
      {"two unlisted files",
       [](SampleInstall& run) {
         std::ofstream(run.Disk(0) / "NOTES.TXT") << "notes";
         std::ofstream(run.Disk(2) / "Extra.Doc") << "extra";
       },
       "Warning: File 'a:\\notes.txt' present on disk 'Program Disk 1' but not referenced in "
       "install data file.\r\n"
       "Warning: File 'a:\\extra.doc' present on disk 'Device Driver Disk' but not referenced in "
       "install data file.\r\n",
       {"WARNING!", "2 warnings were generated.", "DISKS MAY NOT BE SUITABLE FOR DISTRIBUTION"}},
      {"an unknown driver file, which leaves its optional file unused",
       [](SampleInstall& run) { EditDataFile(run, "zplot.sys+zplot.cfg", "zplot.sys+znone.cfg"); },
       "Error: Device Driver File 'znone.cfg' not found in required or optional list.\r\n"
       "Warning: Optional file 'zplot.cfg' not referenced as device driver.\r\n",
       {"One error was detected.", "DISKS NOT SUITABLE FOR DISTRIBUTION"}},
      {"an unused optional file",
       [](SampleInstall& run) {
         EditDataFile(run, "zdot9.drv+zprint.ini[dot9], zdot9.drv+zolt.ini<Hardcopy>",
                      "zlaser.drv+zprint.ini[dot9], zlaser.drv+zolt.ini<Hardcopy>");
       },
       "Warning: Optional file 'zdot9.drv' not referenced as device driver.\r\n",
       {"One warning was generated.", "DISKS MAY NOT BE SUITABLE FOR DISTRIBUTION"}},
  };
  for (const Case& c : cases) {
    SampleInstall run;
    c.spoil(run);
    const CommandResult result = RunSelfTest(run);
    EXPECT_EQ(result.status, 0) << c.what << "\n" << run.LastScreen();
    EXPECT_EQ(LogBody(run), c.log) << c.what;
    const std::string box = run.Screen("box");
    for (const char* line : c.box) EXPECT_TRUE(ScreenShows(box, line)) << c.what << "\n" << box;
  }
}

TEST(SampleSelfTest, EscAtADisketteRequestIsFatalWithTheCountsSoFar) {
  SampleInstall run;
  std::ofstream(run.Disk(0) / "NOTES.TXT") << "notes";
  const CommandResult result = run.Run("{Enter}{Enter}{Esc}", {}, {"/test", kLogName});
  EXPECT_EQ(result.status, 1) << run.LastScreen();
  EXPECT_EQ(result.output,
            "\n\n\n     Installation test program halted at your request.\n"
            "     (0 Errors, 1 Warnings so far)\n     See error file for details.\n\n");
  EXPECT_EQ(LogBody(run),
            "Warning: File 'a:\\notes.txt' present on disk 'Program Disk 1' but not referenced in "
            "install data file.\r\n");
}

}  // namespace
}  // namespace e2e
