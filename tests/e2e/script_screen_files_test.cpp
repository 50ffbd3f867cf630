// The files of a run the host reads and writes itself, with the real instmenu, headless: a key
// script that is no regular file or is too long ends the run at once as a usage error, before
// anything is written, and a screen file that cannot be written fails a run that would otherwise
// have succeeded, its drives saved all the same.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "install_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Welcome, the three answers (with the directory created) and the confirmation.
constexpr const char* kToTheMainMenu = "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";
// Leaves the main menu and confirms it.
constexpr const char* kLeave = "{Esc}{Enter}";
constexpr const char* kFull = "/dev/full";
constexpr const char* kUsageTail = "\nRun with --help for more information.\n";
constexpr const char* kScreenLost =
    "instmenu: cannot write the screen to /dev/full: No space left on device\n";
// Long enough for a run of the sample, short enough that a run that hangs fails the test.
constexpr const char* kTimeLimit = "30";

struct Outcome {
  int status = -1;
  std::string output;
  std::string error;
};

// Runs instmenu headless on the sample's diskettes and drive C: with the options given; standard
// error goes to a file of its own, so that it can be told from the closing messages.
Outcome RunSample(const SampleInstall& run, const std::vector<std::string>& options) {
  std::vector<std::string> argv = {"timeout", kTimeLimit, INSTMENU_PATH, "-A"};
  for (int i = 0; i < kSampleDiskettes; ++i)
    argv.push_back(std::string(kSampleLabels[i]) + "=" + run.Disk(i).string());
  argv.insert(argv.end(), {"-C", run.C().string(), "--headless"});
  argv.insert(argv.end(), options.begin(), options.end());
  const fs::path errors = run.tmp.path() / "stderr.txt";
  std::string command = "exec";
  for (const std::string& a : argv) command += " " + ShellQuote(a);
  command += " 2>" + ShellQuote(errors.string());
  const CommandResult result = RunCommand({"sh", "-c", command});
  return {result.status, result.output, ReadHostFile(errors)};
}

TEST(KeyScriptFiles, OnlyARegularFileWithinTheLimitIsTaken) {
  SampleInstall run;
  const fs::path directory = run.tmp.path() / "scripts";
  fs::create_directory(directory);
  const fs::path fifo = run.tmp.path() / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Far past the limit; that it is a run of keys that would install nothing does not matter.
  const fs::path large = run.tmp.path() / "large.keys";
  std::ofstream(large, std::ios::binary) << std::string(20 * 1024 * 1024, 'x');
  struct Case {
    std::string file;
    const char* reason;
  } cases[] = {
      {"/dev/zero", " is not a regular file"},
      {directory.string(), " is not a regular file"},
      {fifo.string(), " is not a regular file"},
      {large.string(), " is longer than the 1048576 bytes a key script may have"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = RunSample(run, {"--keys", "@" + c.file});
    EXPECT_EQ(outcome.status, 2) << c.file;
    EXPECT_EQ(outcome.error, "instmenu: key script \"" + c.file + "\"" + c.reason + kUsageTail)
        << c.file;
    EXPECT_EQ(outcome.output, "") << c.file;
    EXPECT_FALSE(fs::exists(run.C() / "ZOLT")) << c.file;
    EXPECT_EQ(ReadHostFile(run.C() / "CONFIG.SYS"), kSampleConfigSys) << c.file;
  }
}

// The closing messages still come; only the status tells of the lost screen, and then only when
// the run had nothing worse to tell.
TEST(ScreenFiles, AScreenFileThatCannotBeWrittenFailsTheRun) {
  if (!fs::exists(kFull)) GTEST_SKIP() << "no " << kFull;
  struct Case {
    const char* what;
    std::string keys;
    std::vector<std::string> screen;  // further options
    int status;
    bool saved;  // the main menu was reached, so C:\ZOLT holds the run's files
  } cases[] = {
      {"cancelled at once", "{Esc}", {"--screen", kFull}, 1, false},
      {"ended from the main menu",
       std::string(kToTheMainMenu) + kLeave,
       {"--screen", kFull},
       1,
       true},
      {"a script's screen", std::string("{screen ") + kFull + "}{Esc}", {}, 1, false},
      {"out of keys, which is worse", kToTheMainMenu, {"--screen", kFull}, 3, false},
  };
  for (const Case& c : cases) {
    SampleInstall run;
    std::vector<std::string> options = {"--keys", c.keys};
    options.insert(options.end(), c.screen.begin(), c.screen.end());
    const Outcome outcome = RunSample(run, options);
    EXPECT_EQ(outcome.status, c.status) << c.what;
    EXPECT_EQ(outcome.error, kScreenLost) << c.what;
    EXPECT_EQ(outcome.output, c.status == 1 ? kNotDoneOutput : "") << c.what;
    EXPECT_EQ(fs::exists(run.C() / "ZOLT" / "WHATDONE"), c.saved) << c.what;
    EXPECT_EQ(fs::exists(run.C() / "ZOLT" / "ZOLT.INI"), c.saved) << c.what;
  }
}

}  // namespace
}  // namespace e2e
