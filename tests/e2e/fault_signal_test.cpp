// Termination signals in the middle of a copy, with the real instmenu in a terminal and headless,
// and in a terminal at a spread of other moments (waiting at the welcome screen, at the main menu
// with the destination directory made, a quarter into a large copy, waiting for the second
// diskette with the first one's files copied): the run stops where it stands, saves none of its
// changes (drive C: is as it was before the run, without a trace of it), gives the terminal back
// and ends with the signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "install_fixture.h"
#include "tmux_pane.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kPaneColumns = 100;
constexpr int kPaneRows = 30;
// Welcome, the three answers (with the directory created), the confirmation and the copy task.
constexpr const char* kToTheCopy = "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";
// The first file copied, made so large (sparse on the source) that its copy lasts seconds.
constexpr const char* kLargeFile = "ZOLT.EXE";
constexpr uintmax_t kLargeSize = uintmax_t(1) << 30;
constexpr uintmax_t kCopyUnderWay = 1 << 20;
constexpr const char* kRestored = "tty restored";

// Makes the first file copied so large that its copy lasts seconds.
void SlowFirstCopy(const SampleInstall& run) {
  fs::resize_file(run.Disk(0) / kLargeFile, kLargeSize);
}

// The copy has written part of the file, out of DOS's sight.
bool CopyStarted(const SampleInstall& run) {
  return StagedFileLargerThan(run.C(), kCopyUnderWay);
}

// instmenu in a terminal on run's drives, with keys as its key script. The pane tells afterwards
// whether the terminal's settings came back and the exit status; the process id is in pidFile.
std::unique_ptr<TmuxPane> StartInTerminal(const SampleInstall& run, const std::string& keys,
                                          const fs::path& pidFile) {
  std::string command = "sh -c 'echo $$ > \"$0\"; exec \"$@\"' " + ShellQuote(pidFile.string()) +
                        " " + ShellQuote(INSTMENU_PATH) + " -A";
  for (int i = 0; i < kSampleDiskettes; ++i)
    command += " " + ShellQuote(std::string(kSampleLabels[i]) + "=" + run.Disk(i).string());
  command += " -C " + ShellQuote(run.C().string()) + " --keys " + ShellQuote(keys);
  return std::make_unique<TmuxPane>(
      run.tmp.path(), kPaneColumns, kPaneRows,
      "export TERM=tmux-256color LC_ALL=C.UTF-8; before=$(stty -g); " + command +
          "; status=$?; if [ \"$before\" = \"$(stty -g)\" ]; then echo '" + kRestored +
          "'; fi; echo \"exit=$status\"");
}

TEST(SignalsDuringACopy, StopTheRunWithNoPartialFileAndTheTerminalBack) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE("signal " + std::to_string(signal));
    SampleInstall run;
    SlowFirstCopy(run);
    const std::map<std::string, std::string> before = TreeState(run.C());
    const fs::path pidFile = run.tmp.path() / "pid";
    const std::unique_ptr<TmuxPane> terminal = StartInTerminal(run, kToTheCopy, pidFile);
    const TmuxPane& pane = *terminal;

    // The signal comes once the copy has written part of the file.
    ASSERT_TRUE(pane.WaitFor([&](const std::string&) { return CopyStarted(run); }))
        << pane.Capture();
    ASSERT_EQ(pane.Format("#{alternate_on}"), "1");
    ASSERT_EQ(kill(pid_t(std::stol(ReadHostFile(pidFile))), signal), 0);

    ASSERT_TRUE(pane.WaitForText("exit=" + std::to_string(128 + signal))) << pane.Capture();
    EXPECT_NE(pane.Capture().find(kRestored), std::string::npos) << pane.Capture();
    EXPECT_EQ(pane.Format("#{alternate_on}"), "0");
    EXPECT_EQ(pane.Format("#{cursor_flag}"), "1");
    EXPECT_EQ(TreeState(run.C()), before);
  }
}

// Where a terminal run stands when the signal comes.
enum class Moment { Welcome, MainMenu, QuarterCopied, SecondDisketteRequest };

struct SignalCase {
  Moment moment;
  int signal;
};

void PrintTo(const SignalCase& c, std::ostream* out) {
  *out << "moment " << int(c.moment) << ", signal " << c.signal;
}

// The keys that bring the run to its moment; it then waits there for the keyboard (or copies).
std::string KeysTo(Moment moment) {
  switch (moment) {
    case Moment::Welcome:
      return "";
    case Moment::MainMenu:
      // Welcome, the three answers, the directory created, the answers confirmed.
      return "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";
    case Moment::QuarterCopied:
    case Moment::SecondDisketteRequest:
      return kToTheCopy;
  }
  return "";
}

class SignalsAtAnyMoment : public testing::TestWithParam<SignalCase> {};

TEST_P(SignalsAtAnyMoment, SaveNothingAndGiveTheTerminalBack) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  const SignalCase& c = GetParam();
  SampleInstall run;
  if (c.moment == Moment::QuarterCopied) SlowFirstCopy(run);
  const std::map<std::string, std::string> before = TreeState(run.C());
  const fs::path pidFile = run.tmp.path() / "pid";
  const std::unique_ptr<TmuxPane> terminal = StartInTerminal(run, KeysTo(c.moment), pidFile);
  const TmuxPane& pane = *terminal;

  const fs::path stage = run.C() / kStagingDirectory;
  switch (c.moment) {
    case Moment::Welcome:
      ASSERT_TRUE(pane.WaitForText("Welcome to the ZOLT Installation")) << pane.Capture();
      break;
    case Moment::MainMenu:
      ASSERT_TRUE(pane.WaitForText("Select the desired installation task.")) << pane.Capture();
      // The directory and the program's settings file are made, out of DOS's sight.
      ASSERT_TRUE(fs::is_directory(stage));
      break;
    case Moment::QuarterCopied:
      ASSERT_TRUE(pane.WaitFor(
          [&](const std::string&) { return StagedFileLargerThan(run.C(), kLargeSize / 4); },
          std::chrono::seconds(60)))
          << pane.Capture();
      break;
    case Moment::SecondDisketteRequest:
      ASSERT_TRUE(pane.WaitForText("\"Program Disk 2\"")) << pane.Capture();
      // The first diskette is copied: its large program file is in the stage whole (its small
      // files may be held in memory until the commit).
      ASSERT_TRUE(fs::is_directory(stage));
      ASSERT_TRUE(StagedFileLargerThan(run.C(), fs::file_size(run.Disk(0) / kLargeFile) - 1));
      break;
  }
  ASSERT_EQ(pane.Format("#{alternate_on}"), "1");
  ASSERT_EQ(kill(pid_t(std::stol(ReadHostFile(pidFile))), c.signal), 0);

  ASSERT_TRUE(pane.WaitForText("exit=" + std::to_string(128 + c.signal))) << pane.Capture();
  EXPECT_NE(pane.Capture().find(kRestored), std::string::npos) << pane.Capture();
  EXPECT_EQ(pane.Format("#{alternate_on}"), "0");
  EXPECT_EQ(pane.Format("#{cursor_flag}"), "1");
  EXPECT_EQ(TreeState(run.C()), before);
}

std::vector<SignalCase> EveryMomentAndSignal() {
  std::vector<SignalCase> cases;
  for (Moment moment :
       {Moment::Welcome, Moment::MainMenu, Moment::QuarterCopied, Moment::SecondDisketteRequest})
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) cases.push_back({moment, signal});
  return cases;
}

std::string SignalCaseName(const testing::TestParamInfo<SignalCase>& info) {
  static const char* const kMoments[] = {"AtTheWelcome", "AtTheMainMenu", "AQuarterIntoTheCopy",
                                         "AtTheSecondDisketteRequest"};
  const int signal = info.param.signal;
  return std::string(kMoments[int(info.param.moment)]) + "_" +
         (signal == SIGINT    ? "INT"
          : signal == SIGTERM ? "TERM"
                              : "HUP");
}

INSTANTIATE_TEST_SUITE_P(Table, SignalsAtAnyMoment, testing::ValuesIn(EveryMomentAndSignal()),
                         SignalCaseName);

TEST(SignalsDuringACopy, StopAHeadlessRunWithNoPartialFile) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE("signal " + std::to_string(signal));
    SampleInstall run;
    SlowFirstCopy(run);
    const std::map<std::string, std::string> before = TreeState(run.C());
    std::vector<std::string> args = {INSTMENU_PATH, "-A"};
    for (int i = 0; i < kSampleDiskettes; ++i)
      args.push_back(std::string(kSampleLabels[i]) + "=" + run.Disk(i).string());
    args.insert(args.end(), {"-C", run.C().string(), "--headless", "--keys", kToTheCopy});
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!CopyStarted(run) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(CopyStarted(run));
    ASSERT_EQ(kill(pid, signal), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(TreeState(run.C()), before);
  }
}

}  // namespace
}  // namespace e2e
