// Runs the program in the terminal it was started from: the virtual screen drawn on the
// terminal, keys typed there going to the program after the key script, and the host's status
// line and media picker (F12) around the screen.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/drive_picker.h"
#include "host/frontend.h"
#include "host/terminal_input.h"
#include "host/terminal_screen.h"
#include "host/terminal_session.h"

namespace host {

class TerminalFrontend : public Frontend {
 public:
  using Clock = std::chrono::steady_clock;

  // Takes over the terminal. out and err stand for the host's standard output and error (file
  // descriptors 1 and 2). nullptr, with failure saying why, when there is no usable terminal.
  static std::unique_ptr<TerminalFrontend> Open(std::ostream& out, std::ostream& err,
                                                std::string& failure);

  void Begin(pc::Machine& machine) override;
  // Draws the screen and looks for keys, at most kFrameInterval apart, so a busy program shows
  // its progress and is never held up. Throws RunStopped once a termination signal has come.
  void Poll(pc::Machine& machine) override;
  // Hands over the keys typed; a program that sits idle is put to sleep until a key comes, for
  // at most kIdleWait at a time.
  void NeedKeys(pc::Machine& machine, bool idle, bool waiting) override;
  // Text for a standard stream that is this terminal is written below the full screen, which is
  // left first, so that it stays in the terminal's scrollback.
  void ConsoleWrite(int handle, std::string_view bytes) override;
  // Shown on the status line while the full screen is up and written to standard error at the
  // end, when standard error is this terminal.
  void HostMessage(std::string_view text) override;
  void End(pc::Machine& machine) override;

  static constexpr std::chrono::microseconds kFrameInterval{1'000'000 / 60};
  static constexpr std::chrono::milliseconds kIdleWait{30};

 private:
  TerminalFrontend(std::unique_ptr<TerminalSession> session, std::ostream& out, std::ostream& err);

  // Takes a resize, presents the screen when a frame is due and waits at most wait for keys.
  void Service(pc::Machine& machine, std::chrono::milliseconds wait);
  bool Present(pc::Machine& machine);
  // Returns whether the key went to the host's picker rather than to the program.
  bool Take(pc::Machine& machine, const TerminalKey& key);
  void ClosePicker();
  bool Deliver(pc::Machine& machine);

  std::unique_ptr<TerminalSession> session_;
  TerminalScreen screen_;
  TerminalInput input_;
  std::ostream& out_;
  std::ostream& err_;
  bool outIsTerminal_;
  bool errIsTerminal_;

  std::optional<DrivePicker> picker_;
  std::deque<uint16_t> typed_;  // keys for the program, handed over once the script is done
  Clock::time_point nextFrame_{};
  Clock::time_point nextLook_{};
  std::string note_;
  std::vector<std::string> heldMessages_;
};

}  // namespace host
