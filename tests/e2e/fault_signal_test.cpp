// Termination signals in the middle of a copy, with the real instmenu in a terminal and headless:
// the run stops at the copy's next piece, saves none of its changes (drive C: is as it was before
// the run, without a trace of it), gives the terminal back and ends with the signal.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <map>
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

TEST(SignalsDuringACopy, StopTheRunWithNoPartialFileAndTheTerminalBack) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE("signal " + std::to_string(signal));
    SampleInstall run;
    SlowFirstCopy(run);
    const std::map<std::string, std::string> before = TreeState(run.C());
    const fs::path pidFile = run.tmp.path() / "pid";
    std::string command = "sh -c 'echo $$ > \"$0\"; exec \"$@\"' " + ShellQuote(pidFile.string()) +
                          " " + ShellQuote(INSTMENU_PATH) + " -A";
    for (int i = 0; i < kSampleDiskettes; ++i)
      command += " " + ShellQuote(std::string(kSampleLabels[i]) + "=" + run.Disk(i).string());
    command += " -C " + ShellQuote(run.C().string()) + " --keys " + ShellQuote(kToTheCopy);
    TmuxPane pane(run.tmp.path(), kPaneColumns, kPaneRows,
                  "export TERM=tmux-256color LC_ALL=C.UTF-8; before=$(stty -g); " + command +
                      "; status=$?; if [ \"$before\" = \"$(stty -g)\" ]; then echo '" + kRestored +
                      "'; fi; echo \"exit=$status\"");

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
