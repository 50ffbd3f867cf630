#include "tmux_pane.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <stdexcept>
#include <thread>

// NOLINTNEXTLINE(readability-redundant-declaration): POSIX has the program declare it
extern char** environ;

namespace e2e {

namespace {

constexpr std::chrono::milliseconds kPollInterval{10};
constexpr int kSignalStatusBase = 128;

std::string UniqueSocketName() {
  static std::atomic<int> counter{0};
  return "instmenu-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

}  // namespace

CommandResult RunCommand(const std::vector<std::string>& argv) {
  CommandResult result;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (spawned == 0) {
    char buffer[4096];
    ssize_t got;
    while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, got);
  }
  close(pipeFds[0]);
  if (spawned != 0) return result;
  int status = 0;
  if (waitpid(pid, &status, 0) == pid) {
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.status = kSignalStatusBase + WTERMSIG(status);
  }
  return result;
}

std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

bool TmuxAvailable() {
  return RunCommand({"tmux", "-V"}).status == 0;
}

TmuxPane::TmuxPane(const std::filesystem::path& workDir, int columns, int rows,
                   const std::string& script)
    : socket_(UniqueSocketName()), config_(workDir / "tmux.conf") {
  std::ofstream(config_) << "set -g status off\n";
  // The shell stays, so that the pane can be read after the script; kill-server ends it.
  Tmux({"new-session", "-d", "-x", std::to_string(columns), "-y", std::to_string(rows), "sh", "-c",
        script + "\nexec sleep " + std::to_string(kLinger.count())});
}

TmuxPane::~TmuxPane() {
  Tmux({"kill-server"});
}

std::string TmuxPane::Tmux(std::vector<std::string> arguments) const {
  std::vector<std::string> argv = {"tmux", "-u", "-L", socket_, "-f", config_.string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return RunCommand(argv).output;
}

std::string TmuxPane::Capture(bool escapes) const {
  std::vector<std::string> arguments = {"capture-pane", "-p", "-t", "0"};
  if (escapes) arguments.push_back("-e");
  return Tmux(arguments);
}

std::string TmuxPane::Format(const std::string& format) const {
  std::string text = Tmux({"display-message", "-p", "-t", "0", format});
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

void TmuxPane::SendKeys(const std::vector<std::string>& keys) const {
  std::vector<std::string> arguments = {"send-keys", "-t", "0"};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  Tmux(arguments);
}

void TmuxPane::Resize(int columns, int rows) const {
  Tmux({"resize-window", "-t", "0", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

void TmuxPane::RecordOutput(const std::filesystem::path& file) const {
  Tmux({"pipe-pane", "-o", "-t", "0", "cat >> " + ShellQuote(file.string())});
}

bool TmuxPane::WaitForInputTaken(std::chrono::milliseconds deadline) const {
  const std::string tty = Format("#{pane_tty}");
  const int fd = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const auto end = std::chrono::steady_clock::now() + deadline;
  bool taken = false;
  for (;;) {
    int waiting = 0;
    // The bytes in the terminal's input queue that the program has not read yet.
    if (ioctl(fd, TIOCINQ, &waiting) == 0 && waiting == 0) {
      taken = true;
      break;
    }
    if (std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(kPollInterval);
  }
  close(fd);
  return taken;
}

bool TmuxPane::WaitFor(const std::function<bool(const std::string&)>& check,
                       std::chrono::milliseconds deadline) const {
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    if (check(Capture())) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

bool TmuxPane::WaitForText(const std::string& text, std::chrono::milliseconds deadline) const {
  return WaitFor([&](const std::string& screen) { return screen.find(text) != std::string::npos; },
                 deadline);
}

}  // namespace e2e
