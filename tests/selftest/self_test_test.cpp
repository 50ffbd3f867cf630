#include "selftest/self_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "copying/copy_task_fixture.h"
#include "copying/copy_test_support.h"
#include "crt/clock.h"
#include "crt/format.h"
#include "dosutil/system_services.h"
#include "installer/install_data.h"
#include "support/fat_image_builder.h"
#include "support/fat_image_damage.h"

namespace {

using copytasktest::DistributionMachine;
using installertest::kKeyEnter;
using installertest::kKeyEsc;
using installertest::kReturned;

constexpr const char* kLogPath = "C:\\INSTALL.ERR";
constexpr const char* kLogHostName = "INSTALL.ERR";
constexpr const char* kIntroLine = "This is the Installation Self-Test Utility";
constexpr const char* kLogNameLine = "All errors will be logged to the file:";
constexpr const char* kCleanLine = "No errors or warnings were generated.";

// A distribution that agrees with its data file in every respect the test looks at: the
// installer and its data file on more than one diskette, a device without files, a driver file
// with a section suffix, and an optional file used only as part of a longer driver file name.
class SelfTestFixture {
 protected:
  void SetUpDistribution() {
    InstallData& data = m.BootDistribution();
    HookCriticalError(1);
    m.a.Write("INSTALL.DAT", "data");
    m.AddRequired(0, "zolt.exe", "program");
    m.AddRequired(0, "zolt.ini", "settings");
    m.AddOptional(0, "mouse.drv", "mouse");
    m.AddRequired(1, "zolt.hlp", "help");
    m.AddOptional(1, "vga.drv", "vga");
    m.disk3.Write("INSTMENU.EXE", "program");
    m.AddRequired(2, "hplaser.prn", "laser");
    m.AddOptional(2, "laser.prn", "laser part");
    data.DeviceLists[kPointingDevice] = {{"mouse.drv", "", "", "Mouse"}, {"NUL", "", "", "None"}};
    data.DeviceLists[kDisplayDevice] = {{"vga.drv+zolt.ini[vga]", "", "cgi", "VGA"}};
    data.DeviceLists[kHardcopyDevice] = {{"hplaser.prn", "", "", "Laser"}};
  }

  // The two opening questions answered with Enter, then the prompts for the second and third
  // diskette; finalLines must be on the screen that waits last, which Enter closes.
  void AnswerEverything(const std::vector<std::string>& finalLines) {
    m.AnswerWhenWaiting({kIntroLine, "It is intended for use by Vorlan employees only,",
                         "and verifies that the installation diskettes are",
                         "complete, consistent, and ready for distribution."},
                        kKeyEnter);
    m.AnswerWhenWaiting({kLogNameLine, kLogPath}, kKeyEnter);
    m.AnswerWhenWaiting({"\"Program Disk 2\""}, kKeyEnter, 1);
    m.AnswerWhenWaiting({"\"Program Disk 3\""}, kKeyEnter, 2);
    m.AnswerWhenWaiting(finalLines, kKeyEnter);
  }

  // The log after its header line, which must carry the time and date of the run.
  std::string LogBody() {
    std::string log = m.c.Read(kLogHostName);
    const std::regex header(
        "Test of install\\.dat\\.  Performed at [0-2][0-9]:[0-5][0-9]:[0-5][0-9], "
        "([01][0-9]/[0-3][0-9]/[0-9][0-9])\r\n\r\n");
    std::smatch match;
    if (!std::regex_search(log, match, header, std::regex_constants::match_continuous)) {
      ADD_FAILURE() << "header: " << log;
      return log;
    }
    crt::DosDate date;
    crt::GetDate(&date);
    EXPECT_EQ(match[1].str(), crt::Format("%02d/%02d/%02d", date.month, date.day, date.year % 100));
    return match.suffix().str();
  }

  DistributionMachine m;
};

class SelfTestTest : public SelfTestFixture, public ::testing::Test {
 protected:
  void SetUp() override { SetUpDistribution(); }
};

TEST_F(SelfTestTest, AConsistentSetGivesNoErrorsOrWarnings) {
  AnswerEverything({kCleanLine, "However, test installations should still be performed,",
                    "since install.exe cannot detect all possible errors."});
  RunSelfTest(kLogPath);
  EXPECT_EQ(LogBody(), "");
  EXPECT_EQ(SelfTestErrorCount(), 0);
  EXPECT_EQ(SelfTestWarningCount(), 0);
  EXPECT_FALSE(m.Shows(kCleanLine));
}

// Every kind of discrepancy at once: the lines come diskette by diskette (required, optional,
// unlisted), then the driver files, then the unused optional files.
TEST_F(SelfTestTest, LogsEveryDiscrepancyInItsPlace) {
  InstallData& data = GetInstallData();
  std::filesystem::remove(m.disk2.path() / "zolt.hlp");
  std::filesystem::remove(m.disk2.path() / "vga.drv");
  m.disk3.Write("README.TXT", "");
  m.AddOptional(2, "SPARE.DRV", "");
  data.DeviceLists[kPointingDevice][0].Files = "mouse.drv+ghost.drv";
  AnswerEverything({"WARNING!", "3 errors were detected.", "DISKS NOT SUITABLE FOR DISTRIBUTION",
                    "Check the error log file:", kLogPath, "for details."});
  RunSelfTest(kLogPath);
  EXPECT_EQ(LogBody(),
            "Error: Required File 'A:\\zolt.hlp' not found on disk 'Program Disk 2'\r\n"
            "Error: Optional File 'A:\\vga.drv' not found on disk 'Program Disk 2'\r\n"
            "Warning: File 'a:\\readme.txt' present on disk 'Program Disk 3' but not referenced "
            "in install data file.\r\n"
            "Error: Device Driver File 'ghost.drv' not found in required or optional list.\r\n"
            "Warning: Optional file 'spare.drv' not referenced as device driver.\r\n");
  EXPECT_EQ(SelfTestErrorCount(), 3);
  EXPECT_EQ(SelfTestWarningCount(), 2);
}

// The lines of a log body in sorted order: the directory walk finds files in the order of the
// directory, which the test does not fix.
std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start) + "<no line end>");
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

struct SingleFault {
  const char* name;
  void (*make)(DistributionMachine&);
  std::vector<std::string> logLines;
  std::vector<std::string> box;  // the lines before the log file's name
};

const SingleFault kSingleFaults[] = {
    {"MissingRequiredFile",
     [](DistributionMachine& m) { std::filesystem::remove(m.disk3.path() / "hplaser.prn"); },
     {"Error: Required File 'A:\\hplaser.prn' not found on disk 'Program Disk 3'"},
     {"WARNING!", "One error was detected.", "DISKS NOT SUITABLE FOR DISTRIBUTION"}},
    {"UnknownDriverFile",
     [](DistributionMachine&) {
       GetInstallData().DeviceLists[kHardcopyDevice].push_back({"epson.prn", "", "", "Epson"});
     },
     {"Error: Device Driver File 'epson.prn' not found in required or optional list."},
     {"WARNING!", "One error was detected.", "DISKS NOT SUITABLE FOR DISTRIBUTION"}},
    {"UnusedOptionalFile",
     [](DistributionMachine& m) { m.AddOptional(1, "Spare.Drv", ""); },
     {"Warning: Optional file 'spare.drv' not referenced as device driver."},
     {"WARNING!", "One warning was generated.", "DISKS MAY NOT BE SUITABLE FOR DISTRIBUTION"}},
    {"TwoUnlistedFiles",
     [](DistributionMachine& m) {
       m.a.Write("NOTES.TXT", "");
       m.a.Write("OLD.EXE", "");
     },
     {"Warning: File 'a:\\notes.txt' present on disk 'Program Disk 1' but not referenced in "
      "install data file.",
      "Warning: File 'a:\\old.exe' present on disk 'Program Disk 1' but not referenced in "
      "install data file."},
     {"WARNING!", "2 warnings were generated.", "DISKS MAY NOT BE SUITABLE FOR DISTRIBUTION"}},
};

class SingleFaultTest : public SelfTestFixture, public ::testing::TestWithParam<SingleFault> {
 protected:
  void SetUp() override { SetUpDistribution(); }
};

INSTANTIATE_TEST_SUITE_P(Faults, SingleFaultTest, ::testing::ValuesIn(kSingleFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(SingleFaultTest, GivesItsLogLinesCountAndBox) {
  const SingleFault& fault = GetParam();
  fault.make(m);
  std::vector<std::string> box = fault.box;
  box.insert(box.end(), {"Check the error log file:", kLogPath, "for details."});
  AnswerEverything(box);
  RunSelfTest(kLogPath);
  EXPECT_EQ(SortedLines(LogBody()), fault.logLines);
  const bool warningsOnly = fault.box[1].find("warning") != std::string::npos;
  EXPECT_EQ(SelfTestErrorCount(), warningsOnly ? 0 : int(fault.logLines.size()));
  EXPECT_EQ(SelfTestWarningCount(), warningsOnly ? int(fault.logLines.size()) : 0);
}

// The second diskette is an image on which a listed file is present but cannot be read to its
// end: that is an error of its list, like a missing file, and the only line of the log.
TEST_F(SelfTestTest, AListedFileThatCannotBeReadIsAnError) {
  struct Listed {
    const char* fcbName;
    const char* logLine;
  };
  const Listed files[] = {
      {"ZOLT    HLP",
       "Error: Required File 'A:\\zolt.hlp' not readable on disk 'Program Disk 2'\r\n"},
      {"VGA     DRV",
       "Error: Optional File 'A:\\vga.drv' not readable on disk 'Program Disk 2'\r\n"},
  };
  testsupport::TempDir images;
  const std::filesystem::path image = images.path() / "disk2.img";
  for (const testsupport::FileDamage& damage : testsupport::DamagesOfAnyFile()) {
    for (const Listed& file : files) {
      SCOPED_TRACE(std::string(damage.what) + ", " + file.fcbName);
      std::filesystem::remove(image);
      testsupport::FatImageBuilder(image, 1440)
          .SetLabel(copytasktest::kMediumLabels[1])
          .AddFile("ZOLT.HLP", "help")
          .AddFile("VGA.DRV", "vga");
      testsupport::DamageFile(image, file.fcbName, damage);
      m.config.drives[0].media[1] = testsupport::ImageMedium(image);
      SetUpDistribution();
      AnswerEverything(
          {"WARNING!", "One error was detected.", "DISKS NOT SUITABLE FOR DISTRIBUTION"});
      RunSelfTest(kLogPath);
      EXPECT_EQ(LogBody(), file.logLine);
      EXPECT_EQ(SelfTestErrorCount(), 1);
      EXPECT_EQ(SelfTestWarningCount(), 0);
      EXPECT_EQ(DosErrorCode(), 0);
    }
  }
}

TEST_F(SelfTestTest, CancellingADisketteRequestIsFatalWithTheCountsSoFar) {
  std::filesystem::remove(m.a.path() / "zolt.exe");
  m.a.Write("OLD.EXE", "");
  m.AnswerWhenWaiting({kIntroLine}, kKeyEnter);
  m.AnswerWhenWaiting({kLogNameLine}, kKeyEnter);
  m.AnswerWhenWaiting({"\"Program Disk 2\""}, kKeyEsc);
  EXPECT_EQ(copytest::RunOnInstallerScreen(m, [] { RunSelfTest(kLogPath); }), 1);
  EXPECT_EQ(m.console(),
            copytest::FatalText("Installation test program halted at your request.",
                                "(1 Errors, 1 Warnings so far)", "See error file for details."));
  EXPECT_EQ(SortedLines(LogBody()),
            (std::vector<std::string>{
                "Error: Required File 'A:\\zolt.exe' not found on disk 'Program Disk 1'",
                "Warning: File 'a:\\old.exe' present on disk 'Program Disk 1' but not referenced "
                "in install data file."}));
}

TEST_F(SelfTestTest, DecliningEitherQuestionEndsWithoutALog) {
  for (int declined = 0; declined < 2; ++declined) {
    SCOPED_TRACE(declined);
    SetUpDistribution();
    if (declined == 1) m.AnswerWhenWaiting({kIntroLine}, kKeyEnter);
    m.AnswerWhenWaiting({declined == 0 ? kIntroLine : kLogNameLine}, kKeyEsc);
    RunSelfTest(kLogPath);
    EXPECT_FALSE(m.c.Exists(kLogHostName));
  }
}

// By default the log goes to the current drive, the diskette drive being tested: once another
// diskette is in, the log's lines could not reach their file. With a set of several diskettes the
// test does not start: it ends before any diskette is asked for, and makes no log.
TEST_F(SelfTestTest, ALogInTheDisketteDriveOfASetOfSeveralIsRefusedBeforeTheWalk) {
  for (const char* name : {static_cast<const char*>(nullptr), "A:\\TEST.ERR", "a:test.err"}) {
    const std::string shown = name ? name : "install.err";
    SCOPED_TRACE(shown);
    SetUpDistribution();
    const size_t earlierOutput = m.console().size();
    m.AnswerWhenWaiting({kIntroLine}, kKeyEnter);
    m.AnswerWhenWaiting({kLogNameLine, shown}, kKeyEnter);
    // No further answer: a request for a diskette would wait for a key that never comes.
    EXPECT_EQ(copytest::RunOnInstallerScreen(m, [name] { RunSelfTest(name); }), 1);
    EXPECT_EQ(m.console().substr(earlierOutput),
              copytest::FatalText("Unable to write error logging file:", shown, ""));
    EXPECT_FALSE(m.a.Exists("INSTALL.ERR"));
    EXPECT_FALSE(m.a.Exists("TEST.ERR"));
  }
}

// With one diskette the log may lie on it: it is no file of the set, whichever way its name
// reaches the root directory. A file of that name on the diskette is one when the log is
// elsewhere.
TEST_F(SelfTestTest, ALogOnTheOnlyDisketteIsNoUnlistedFile) {
  struct Case {
    const char* name;
    const char* shown;
    bool strayOnDiskette;  // an INSTALL.ERR of its own on the diskette
    int16_t warnings;
  } cases[] = {
      {nullptr, "install.err", false, 0},
      {"A:INSTALL.ERR", "A:INSTALL.ERR", false, 0},
      {"a:\\install.err", "a:\\install.err", false, 0},
      {"\\INSTALL.ERR", "\\INSTALL.ERR", false, 0},
      {"A:/Install.Err", "A:/Install.Err", false, 0},
      {kLogPath, kLogPath, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    SetUpDistribution();
    InstallData& data = GetInstallData();
    data.Diskettes.resize(1);
    data.DisketteCount = 1;
    data.DeviceLists[kDisplayDevice].clear();
    data.DeviceLists[kHardcopyDevice].clear();
    if (c.strayOnDiskette) m.a.Write("INSTALL.ERR", "an old log");
    m.AnswerWhenWaiting({kIntroLine}, kKeyEnter);
    m.AnswerWhenWaiting({kLogNameLine, c.shown}, kKeyEnter);
    m.AnswerWhenWaiting({c.warnings ? "One warning was generated." : kCleanLine}, kKeyEnter);
    EXPECT_EQ(copytest::RunOnInstallerScreen(m, [&c] { RunSelfTest(c.name); }), kReturned);
    EXPECT_EQ(SelfTestErrorCount(), 0);
    EXPECT_EQ(SelfTestWarningCount(), c.warnings);
  }
}

TEST_F(SelfTestTest, ALogFileThatCannotBeMadeIsFatal) {
  m.AnswerWhenWaiting({kIntroLine}, kKeyEnter);
  m.AnswerWhenWaiting({kLogNameLine}, kKeyEnter);
  EXPECT_EQ(copytest::RunOnInstallerScreen(m, [] { RunSelfTest("C:\\NODIR\\TEST.ERR"); }), 1);
  EXPECT_EQ(m.console(),
            copytest::FatalText("Unable to open error logging file:", "C:\\NODIR\\TEST.ERR", ""));
}

}  // namespace
