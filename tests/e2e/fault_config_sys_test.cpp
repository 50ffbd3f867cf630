// The CONFIG.SYS step with the real instmenu, headless: on a disk that fills up
// at any point of the step, the boot CONFIG.SYS changes only when its backup
// config.old is complete, and what the step says is what it did; a CONFIG.SYS
// of one line of megabytes goes through the step whole.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "install_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// To the main menu (Ok for the directory question and the confirmation), then
// the display task with the highlighted VGA, its files from the Device Driver
// Disk and Program Disk 1 back.
constexpr const char* kToTheDisplay =
    "{Enter}{Enter}{Enter}{Enter}oo{Down}{Down}{Enter}{Enter}{disk A "
    "3}{Enter}{disk A 1}";
// Ok for the question and for every box after it (Ok is no key in the main
// menu), then out.
constexpr const char* kOkThenLeave = "oooo{Esc}o";

constexpr const char* kQuestion = "In order for ZOLT to run properly, changes must be";
constexpr const char* kModified = "Your config.sys file has been modified";
constexpr const char* kBackupFatal =
    "\n\n\n     Disk error encountered creating backup file\n     "
    "C:\\ZOLT\\config.old\n"
    "     config.sys has not been modified.\n\n";
constexpr const char* kIniWriteFatal =
    "\n\n\n     Error writing to the file:\n     C:\\ZOLT\\zolt.ini\n"
    "     Possible cause: out of space on the destination disk.\n\n";
constexpr const char* kTempFatal =
    "\n\n\n     Disk error encountered creating temporary file\n     "
    "C:\\tempfile\n     \n\n";

// The GSS line is long, so that the backup needs much more room than the
// rewrite: there is a range of full disks where the backup fails and the
// rewrite would still fit. The line kept is long too, so that the rewrite can
// meet a full disk of its own.
const std::string kKeptLine = "REM " + std::string(300, 'r') + "\r\n";
const std::string kLongConfigSys = "FILES=30\r\n" + kKeptLine + "DEVICE=C:\\GSS\\GSSCGI.SYS /T " +
                                   std::string(600, 'o') + "\r\nBUFFERS=20\r\n";
const std::string kRewritten = "files=30\r\nrem " + std::string(300, 'r') +
                               "\r\nbuffers=20\r\nDEVICE=C:\\ZOLT\\cgistub.sys\r\n";

fs::path InZolt(const SampleInstall& run, const char* name) {
  return run.C() / "ZOLT" / name;
}

struct StepRun {
  CommandResult result;
  bool asked = false;     // the question was on the screen
  bool modified = false;  // and after it the box that says CONFIG.SYS has been modified
};

StepRun RunTheStep(SampleInstall& run, uintmax_t room) {
  std::ofstream(run.C() / "CONFIG.SYS", std::ios::binary) << kLongConfigSys;
  const std::string capacity = "C=" + std::to_string(kLongConfigSys.size() + room);
  StepRun step;
  step.result = run.Run(std::string(kToTheDisplay) + "{screen " + run.ScreenFile("asked") + "}o" +
                            "{screen " + run.ScreenFile("answered") + "}" + kOkThenLeave,
                        {"--capacity", capacity});
  step.asked = ScreenShows(run.Screen("asked"), kQuestion);
  step.modified = step.asked && ScreenShows(run.Screen("answered"), kModified);
  return step;
}

// The room beside CONFIG.SYS, from none to enough for the whole task: the
// driver's copy, cgi.cfg, the backup, the rewrite, config.new and the
// completion file each meet a full disk somewhere.
constexpr int kRoomStep = 97;
constexpr int kRoomSteps = 22;

class FullDiskAtTheConfigSysStep : public ::testing::TestWithParam<int> {};

TEST_P(FullDiskAtTheConfigSysStep, ChangesTheBootFileOnlyOverACompleteBackup) {
  const uintmax_t room = uintmax_t(GetParam()) * kRoomStep;
  SCOPED_TRACE("room " + std::to_string(room));
  SampleInstall run;
  const StepRun step = RunTheStep(run, room);
  const std::string bootFile = ReadHostFile(run.C() / "CONFIG.SYS");
  EXPECT_FALSE(fs::exists(run.C() / "TEMPFILE"));
  EXPECT_FALSE(fs::exists(InZolt(run, "TEMPFILE")));

  if (!step.asked) {
    // The disk was full before the step: the task stopped with its box, or
    // there was no room for the configuration file.
    if (step.result.status == 1) {
      EXPECT_EQ(step.result.output, kIniWriteFatal);
    } else {
      EXPECT_EQ(step.result.status, 0) << run.LastScreen();
    }
    EXPECT_EQ(bootFile, kLongConfigSys);
    EXPECT_FALSE(fs::exists(InZolt(run, "CONFIG.OLD")));
    EXPECT_FALSE(fs::exists(InZolt(run, "CONFIG.NEW")));
  } else if (step.modified) {
    EXPECT_EQ(step.result.status, 0) << run.LastScreen();
    EXPECT_EQ(bootFile, kRewritten);
    EXPECT_EQ(ReadHostFile(InZolt(run, "CONFIG.OLD")), kLongConfigSys);
    if (fs::exists(InZolt(run, "CONFIG.NEW"))) {
      EXPECT_EQ(ReadHostFile(InZolt(run, "CONFIG.NEW")), kRewritten);
    }
  } else {
    // The step's own end: fatal, with the boot file as it was.
    EXPECT_EQ(step.result.status, 1) << run.LastScreen();
    EXPECT_TRUE(step.result.output == kBackupFatal || step.result.output == kTempFatal)
        << step.result.output;
    EXPECT_EQ(bootFile, kLongConfigSys);
    EXPECT_FALSE(fs::exists(InZolt(run, "CONFIG.NEW")));
    if (step.result.output == kTempFatal) {
      EXPECT_EQ(ReadHostFile(InZolt(run, "CONFIG.OLD")), kLongConfigSys);
    } else {
      EXPECT_FALSE(fs::exists(InZolt(run, "CONFIG.OLD")));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rooms, FullDiskAtTheConfigSysStep, ::testing::Range(0, kRoomSteps));

TEST(ConfigSysStepOnAFullDisk, ABackupCutShortEndsTheStepBeforeTheBootFileChanges) {
  // Room for the display driver's files and about half the backup: the rewrite
  // would fit.
  SampleInstall run;
  const StepRun step = RunTheStep(run, 250 + kLongConfigSys.size() / 2);
  ASSERT_TRUE(step.asked) << run.Screen("asked");
  EXPECT_EQ(step.result.status, 1) << run.LastScreen();
  EXPECT_EQ(step.result.output, kBackupFatal);
  EXPECT_EQ(ReadHostFile(run.C() / "CONFIG.SYS"), kLongConfigSys);
  EXPECT_FALSE(fs::exists(InZolt(run, "CONFIG.OLD")));
  EXPECT_FALSE(fs::exists(run.C() / "TEMPFILE"));
  // The step is still to do: the next run with room offers it again and makes
  // the change.
  const CommandResult again = run.Run(std::string(kToTheDisplay) + kOkThenLeave);
  EXPECT_EQ(again.status, 0) << run.LastScreen();
  EXPECT_EQ(ReadHostFile(run.C() / "CONFIG.SYS"), kRewritten);
  EXPECT_EQ(ReadHostFile(InZolt(run, "CONFIG.OLD")), kLongConfigSys);
}

TEST(LongConfigSysLine, MegabytesOnOneLineGoThroughTheStepWhole) {
  // One line of 6 MB. Joined piece by piece at a cost that grew with the square
  // of its length, it kept the step busy for some 10 s; its cost now grows with
  // its length.
  const std::string line = "REM " + std::string(6'000'000, 'X');
  const std::string original = "FILES=30\r\n" + line + "\r\nDEVICE=C:\\GSS\\GSSCGI.SYS /T\r\n";
  SampleInstall run;
  std::ofstream(run.C() / "CONFIG.SYS", std::ios::binary) << original;
  // The run's processor time, not wall time: a busy machine running other tests does not count.
  const auto childrenCpu = [] {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  };
  const double start = childrenCpu();
  const CommandResult result = run.Run(std::string(kToTheDisplay) + kOkThenLeave);
  EXPECT_EQ(result.status, 0) << run.LastScreen();
  EXPECT_LT(childrenCpu() - start, 6.0);
  std::string lowered = line;
  for (char& c : lowered) c = char(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_TRUE(ReadHostFile(run.C() / "CONFIG.SYS") ==
              "files=30\r\n" + lowered + "\r\nDEVICE=C:\\ZOLT\\cgistub.sys\r\n");
  EXPECT_TRUE(ReadHostFile(InZolt(run, "CONFIG.OLD")) == original);
}

}  // namespace
}  // namespace e2e
