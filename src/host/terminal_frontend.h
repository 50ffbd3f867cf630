// Runs the program in the terminal it was started from: the virtual screen drawn on the
// terminal, keys typed there going to the program after the key script, and the host's status
// line and media picker (F12 or Ctrl-D) around the screen.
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
#include "host/tone_bell.h"

namespace host {

class TerminalFrontend : public Frontend {
 public:
  using Clock = std::chrono::steady_clock;

  // Takes over the terminal. out and err stand for the host's standard output and error (file
  // descriptors 1 and 2); sound says what the program's tones become. nullptr, with failure
  // saying why, when there is no usable terminal.
  static std::unique_ptr<TerminalFrontend> Open(std::ostream& out, std::ostream& err,
                                                SoundMode sound, std::string& failure);

  void Begin(pc::Machine& machine) override;
  // Draws the screen and looks for keys, at most kFrameInterval apart, so a busy program shows
  // its progress and is never held up. Throws RunStopped once a termination signal has come.
  void Poll(pc::Machine& machine) override;
  // Hands over the keys typed. A program that sits idle is put to sleep until a key, a signal
  // or a change of the terminal's size comes; it only wakes before that for a frame that is due
  // or an Esc to resolve.
  void NeedKeys(pc::Machine& machine, bool idle, bool waiting) override;
  // While the notice that the terminal is too small is up: the program sees no key, the key
  // script's included, and the keys typed are refused with a bell.
  bool InputHeld() const override;
  // The full screen is left first, so that the text stays in the terminal's scrollback: a
  // stream that is this terminal is written below it, and one that is not (a pipe to tee) may
  // well come back to this terminal.
  void ConsoleWrite(int handle, std::string_view bytes) override;
  // Shown on the status line while the full screen is up and written to standard error at the
  // end, when standard error is this terminal.
  void HostMessage(std::string_view text) override;
  void End(pc::Machine& machine) override;

  static constexpr std::chrono::microseconds kFrameInterval{1'000'000 / 60};

 private:
  using Wait = std::optional<std::chrono::milliseconds>;

  TerminalFrontend(std::unique_ptr<TerminalSession> session, std::ostream& out, std::ostream& err,
                   SoundMode sound);

  // Takes a resize and the speaker's tones, presents the screen when a frame is due and waits at
  // most wait for keys (TerminalInput::kForever: until something comes).
  void Service(pc::Machine& machine, Wait wait);
  bool Present(pc::Machine& machine);
  TerminalScreen::HostState HostState() const;
  // Returns whether the key went to the host's picker rather than to the program.
  bool Take(pc::Machine& machine, const TerminalKey& key);
  void Refuse();
  void ClosePicker();
  bool Deliver(pc::Machine& machine);

  std::unique_ptr<TerminalSession> session_;
  TerminalScreen screen_;
  TerminalInput input_;
  std::ostream& out_;
  std::ostream& err_;
  bool errIsTerminal_;
  SoundMode sound_;
  ToneBell toneBell_;
  bool refused_ = false;  // a key has been refused, at lastRefusal_
  Clock::time_point lastRefusal_{};

  std::optional<DrivePicker> picker_;
  std::deque<uint16_t> typed_;  // keys for the program, handed over once the script is done
  bool userTyped_ = false;
  bool waitedBefore_ = false;  // a key has come from the keyboard
  Clock::time_point nextFrame_{};
  Clock::time_point nextLook_{};
  std::string note_;
  std::vector<std::string> heldMessages_;
};

}  // namespace host
