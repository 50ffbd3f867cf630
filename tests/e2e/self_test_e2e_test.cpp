// The self-test of the real instmenu on spoilt copies of the sample, headless: errors and warnings
// together in the log's order with the header's local time, a request cancelled after several
// diskettes, the opening questions declined, and log files that cannot be made or written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>

#include "install_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Half an hour off UTC, so that a header written in UTC or on a 12-hour clock is told apart.
constexpr const char* kLocalZone = "NST3:30NDT,M3.2.0,M11.1.0";
constexpr const char* kWalkKeys = "{Enter}{Enter}{disk A 2}{Enter}{disk A 3}{Enter}";
constexpr const char* kBackToFirstDisk = "{Enter}{disk A 1}{Enter}";

// Sets TZ for this process and the programs it starts, and puts the old value back.
class LocalZone {
 public:
  explicit LocalZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~LocalZone() {
    if (old_)
      setenv("TZ", old_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

std::string LocalStamp(std::time_t when, const char* format) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[32];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

void ReplaceInDataFile(const SampleInstall& run, const std::string& from, const std::string& to) {
  const fs::path data = run.Disk(0) / "install.dat";
  std::string text = ReadHostFile(data);
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  std::ofstream(data, std::ios::binary) << text;
}

// Splits a log into its header line and what follows the empty line below it.
struct Log {
  std::string time, date, body;
};
Log ReadLog(const fs::path& file) {
  const std::string text = ReadHostFile(file);
  static const std::regex header(
      "Test of install\\.dat\\.  Performed at (\\d\\d:\\d\\d:\\d\\d), (\\d\\d/\\d\\d/\\d\\d)"
      "\r\n\r\n");
  std::smatch match;
  if (!std::regex_search(text, match, header, std::regex_constants::match_continuous)) {
    ADD_FAILURE() << "no header in\n" << text;
    return {"", "", text};
  }
  return {match[1], match[2], text.substr(size_t(match.length(0)))};
}

// Diskettes spoilt on each side of every check: an unlisted file on the first; a missing required
// and a missing optional file and an unlisted file on the second; copies of the installer and its
// data file on the third, which never need listing; a hardcopy driver renamed to a file no
// diskette has, whose old name stays used because it is part of the new one.
void SpoilEveryCheck(const SampleInstall& run) {
  std::ofstream(run.Disk(0) / "EXTRA.TXT") << "extra";
  fs::remove(run.Disk(1) / "zolt.hlp");
  fs::remove(run.Disk(1) / "zdot9.drv");
  std::ofstream(run.Disk(1) / "Stray.Bin") << "stray";
  fs::copy_file(run.Disk(0) / "INSTMENU.EXE", run.Disk(2) / "INSTMENU.EXE");
  fs::copy_file(run.Disk(0) / "install.dat", run.Disk(2) / "install.dat");
  ReplaceInDataFile(run, "  zdot24.drv+zprint.ini[dot24]", "  xzdot24.drv+zprint.ini[dot24]");
}

constexpr const char* kFirstDiskLines =
    "Warning: File 'a:\\extra.txt' present on disk 'Program Disk 1' but not referenced in install "
    "data file.\r\n";
constexpr const char* kSecondDiskLines =
    "Error: Required File 'A:\\zolt.hlp' not found on disk 'Program Disk 2'\r\n"
    "Error: Optional File 'A:\\zdot9.drv' not found on disk 'Program Disk 2'\r\n"
    "Warning: File 'a:\\stray.bin' present on disk 'Program Disk 2' but not referenced in install "
    "data file.\r\n";
constexpr const char* kDriverLines =
    "Error: Device Driver File 'xzdot24.drv' not found in required or optional list.\r\n";

TEST(SelfTestEndToEnd, ErrorsAndWarningsLoggedDisketteByDisketteUnderALocalTimeHeader) {
  LocalZone zone(kLocalZone);
  SampleInstall run;
  SpoilEveryCheck(run);
  const std::time_t before = std::time(nullptr);
  // The switch in capitals and the log named in lower case, shown as typed.
  const CommandResult result =
      run.Run(std::string(kWalkKeys) + "{screen " + run.ScreenFile("box") + "}" + kBackToFirstDisk,
              {}, {"/TEST", "c:\\errors.log"});
  const std::time_t after = std::time(nullptr);
  EXPECT_EQ(result.status, 0) << run.LastScreen();
  EXPECT_EQ(result.output, kNotDoneOutput);

  const Log log = ReadLog(run.C() / "ERRORS.LOG");
  EXPECT_EQ(log.body, std::string(kFirstDiskLines) + kSecondDiskLines + kDriverLines);
  std::set<std::string> times, dates;
  for (std::time_t t = before; t <= after; ++t) {
    times.insert(LocalStamp(t, "%H:%M:%S"));
    dates.insert(LocalStamp(t, "%m/%d/%y"));
  }
  EXPECT_EQ(times.count(log.time), 1u) << log.time;
  EXPECT_EQ(dates.count(log.date), 1u) << log.date;

  // Errors decide the box, whatever the warnings.
  const std::string box = run.Screen("box");
  for (const char* line :
       {"WARNING!", "3 errors were detected.", "DISKS NOT SUITABLE FOR DISTRIBUTION",
        "Check the error log file:", "c:\\errors.log", "for details."})
    EXPECT_TRUE(ScreenShows(box, line)) << line << "\n" << box;
  EXPECT_FALSE(ScreenShows(box, "warnings were generated.")) << box;
}

TEST(SelfTestEndToEnd, EscAtTheLastDisketteIsFatalWithEveryEarlierDiskettesLinesAndCounts) {
  SampleInstall run;
  SpoilEveryCheck(run);
  // The end of the run asks for the program's own diskette back.
  const CommandResult result = run.Run("{Enter}{Enter}{disk A 2}{Enter}{Esc}{disk A 1}{Enter}", {},
                                       {"/test", "C:\\INSTALL.ERR"});
  EXPECT_EQ(result.status, 1) << run.LastScreen();
  EXPECT_EQ(result.output,
            "\n\n\n     Installation test program halted at your request.\n"
            "     (2 Errors, 2 Warnings so far)\n     See error file for details.\n\n");
  // Neither the driver nor the optional-file checks ran.
  EXPECT_EQ(ReadLog(run.C() / "INSTALL.ERR").body, std::string(kFirstDiskLines) + kSecondDiskLines);
}

TEST(SelfTestEndToEnd, ARunWhoseKeysRunOutSavesNothing) {
  SampleInstall run;
  SpoilEveryCheck(run);
  const std::map<std::string, std::string> before = TreeState(run.C());
  const CommandResult result =
      run.Run("{Enter}{Enter}{disk A 2}{Enter}", {}, {"/test", "C:\\INSTALL.ERR"});
  EXPECT_EQ(result.status, 3) << run.LastScreen();
  EXPECT_EQ(TreeState(run.C()), before);
}

TEST(SelfTestEndToEnd, DecliningEitherOpeningQuestionEndsWithoutALog) {
  for (const char* keys : {"{Esc}", "{Enter}{Esc}"}) {
    SampleInstall run;
    const CommandResult result = run.Run(keys, {}, {"/test", "C:\\INSTALL.ERR"});
    EXPECT_EQ(result.status, 0) << keys << "\n" << run.LastScreen();
    EXPECT_EQ(result.output, kNotDoneOutput) << keys;
    EXPECT_EQ(NamesIn(run.C()), std::set<std::string>{"CONFIG.SYS"}) << keys;
  }
}

TEST(SelfTestEndToEnd, ALogThatCannotBeMadeOrKeptIsFatal) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string keys;
    std::string output;
    bool writableFirstDisk = false;
  } cases[] = {
      {"a directory that does not exist",
       {"/test", "C:\\NODIR\\A.ERR"},
       "{Enter}{Enter}",
       "\n\n\n     Unable to open error logging file:\n     C:\\NODIR\\A.ERR\n     \n\n"},
      {"a name above the root of C:",
       {"/test", "C:\\..\\OUT.ERR"},
       "{Enter}{Enter}",
       "\n\n\n     Unable to open error logging file:\n     C:\\..\\OUT.ERR\n     \n\n"},
      // The default log would be made on the diskette in A:, which the walk takes out, and the
      // lines meant for it lost: with a set of several diskettes the test does not start, on
      // any medium, before a diskette is asked for or a log made.
      {"the default log on a write-protected diskette of a set of several",
       {"/test"},
       "{Enter}{Enter}",
       "\n\n\n     Unable to write error logging file:\n     install.err\n     \n\n"},
      {"the default log on a writable diskette of a set of several",
       {"/test"},
       "{Enter}{Enter}",
       "\n\n\n     Unable to write error logging file:\n     install.err\n     \n\n",
       true},
      {"a log named on the diskette drive of a set of several",
       {"/test", "A:\\TEST.ERR"},
       "{Enter}{Enter}",
       "\n\n\n     Unable to write error logging file:\n     A:\\TEST.ERR\n     \n\n",
       true},
  };
  for (const Case& c : cases) {
    SampleInstall run;
    run.writableFirstDisk = c.writableFirstDisk;
    fs::remove(run.Disk(1) / "zolt.hlp");
    const CommandResult result = run.Run(c.keys, {}, c.arguments);
    EXPECT_EQ(result.status, 1) << c.what << "\n" << run.LastScreen();
    EXPECT_EQ(result.output, c.output) << c.what;
    EXPECT_EQ(NamesIn(run.C()), std::set<std::string>{"CONFIG.SYS"}) << c.what;
    EXPECT_EQ(TreeContent(run.Disk(0)), TreeContent(fs::path(SAMPLE_DIR) / "disk1")) << c.what;
    // Nothing was made beside the drives either.
    EXPECT_EQ(NamesIn(run.tmp.path()),
              (std::set<std::string>{"disk1", "disk2", "disk3", "c", "last-screen.txt"}))
        << c.what;
  }
}

}  // namespace
}  // namespace e2e
