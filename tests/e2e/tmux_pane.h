// A program running in a real terminal: one pane of a tmux server of its own (a private socket,
// killed at the end), driven with send-keys and read back with capture-pane.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

// The exit status and standard output of a command run without a shell.
struct CommandResult {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string output;
};
CommandResult RunCommand(const std::vector<std::string>& argv);

// Quotes text for sh.
std::string ShellQuote(const std::string& text);

// Whether a tmux that can run these tests is installed.
bool TmuxAvailable();

class TmuxPane {
 public:
  // Starts a server whose only pane runs script with sh, columns x rows in size, with no tmux
  // status line. The pane stays open after the script has run.
  TmuxPane(const std::filesystem::path& workDir, int columns, int rows, const std::string& script);
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // The pane's text, rows separated by '\n'; with escapes, the SGR sequences of its colours and
  // attributes too.
  std::string Capture(bool escapes = false) const;
  // A tmux format of the pane, such as "#{alternate_on}".
  std::string Format(const std::string& format) const;
  // tmux key names ("C-Left", "F12", "Escape") or literal text.
  void SendKeys(const std::vector<std::string>& keys) const;
  void Resize(int columns, int rows) const;
  // Appends everything the pane's program sends to the terminal from now on to file.
  void RecordOutput(const std::filesystem::path& file) const;
  // Waits until the pane's program has read every byte typed to it: keys sent before are then
  // taken, one way or the other. False when the deadline passes first.
  bool WaitForInputTaken(std::chrono::milliseconds deadline = kDeadline) const;

  // Captures until check accepts the text; false when the deadline passes first.
  bool WaitFor(const std::function<bool(const std::string&)>& check,
               std::chrono::milliseconds deadline = kDeadline) const;
  bool WaitForText(const std::string& text, std::chrono::milliseconds deadline = kDeadline) const;

  static constexpr std::chrono::milliseconds kDeadline{8000};
  static constexpr std::chrono::seconds kLinger{600};

 private:
  std::string Tmux(std::vector<std::string> arguments) const;

  std::string socket_;
  std::filesystem::path config_;
};

}  // namespace e2e
