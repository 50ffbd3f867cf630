// Termination signals in the middle of a copy, with the real instmenu in a terminal: the run
// stops at the copy's next piece, takes away the file it was writing, gives the terminal back
// and ends with the signal.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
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
constexpr const char* kRestored = "tty restored";
constexpr const char* kFreshConfiguration = "Vorlan INI File Version 4.00\r\n";

TEST(SignalsDuringACopy, StopTheRunWithNoPartialFileAndTheTerminalBack) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE("signal " + std::to_string(signal));
    SampleInstall run;
    fs::resize_file(run.Disk(0) / kLargeFile, kLargeSize);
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
    const fs::path copy = run.C() / "ZOLT" / kLargeFile;
    ASSERT_TRUE(pane.WaitFor([&](const std::string&) {
      std::error_code error;
      return fs::file_size(copy, error) > 0 && !error;
    })) << pane.Capture();
    ASSERT_EQ(pane.Format("#{alternate_on}"), "1");
    ASSERT_EQ(kill(pid_t(std::stol(ReadHostFile(pidFile))), signal), 0);

    ASSERT_TRUE(pane.WaitForText("exit=" + std::to_string(128 + signal))) << pane.Capture();
    EXPECT_NE(pane.Capture().find(kRestored), std::string::npos) << pane.Capture();
    EXPECT_EQ(pane.Format("#{alternate_on}"), "0");
    EXPECT_EQ(pane.Format("#{cursor_flag}"), "1");
    EXPECT_FALSE(fs::exists(copy));
    // The configuration file made before the copy is whole; the run saved nothing more.
    std::vector<std::string> made;
    for (const auto& entry : fs::directory_iterator(run.C() / "ZOLT"))
      made.push_back(entry.path().filename().string());
    EXPECT_EQ(made, std::vector<std::string>{"ZOLT.INI"});
    EXPECT_EQ(ReadHostFile(run.C() / "ZOLT" / "ZOLT.INI"), kFreshConfiguration);
    EXPECT_EQ(ReadHostFile(run.C() / "CONFIG.SYS"), kSampleConfigSys);
  }
}

}  // namespace
}  // namespace e2e
