// The keys typed on the terminal: bytes read from its file descriptor without ever spinning,
// decoded into BIOS key words, with a short wait to tell a lone Esc from the start of a key's
// sequence.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "host/key_decoder.h"

namespace host {

class TerminalInput {
 public:
  using Clock = std::chrono::steady_clock;

  // How long the terminal may pause inside a key's sequence, unless ESCDELAY says otherwise: a
  // person does not feel it, and a sequence over a slow link arrives well within it.
  static constexpr std::chrono::milliseconds kEscDelay{100};
  // The longest ESCDELAY taken.
  static constexpr std::chrono::milliseconds kLongestEscDelay{10'000};
  // The wait for a key that only a key or a signal ends.
  static constexpr std::optional<std::chrono::milliseconds> kForever = std::nullopt;

  // escDelay: the Esc delay, as EscDelayFrom gives it. pending: bytes that came from the terminal
  // before (keys typed while it was being asked about its palette), decoded first.
  TerminalInput(int fd, std::chrono::milliseconds escDelay, const std::string& pending = {});

  // Waits at most wait for the terminal (zero: only looks; kForever: until something comes) and
  // returns the keys that came. A begun sequence shortens the wait to what is left of its Esc
  // delay. A signal ends the wait early.
  std::vector<TerminalKey> Read(std::optional<std::chrono::milliseconds> wait);

  // The terminal has hung up: no key will ever come again.
  bool closed() const { return closed_; }

  // The Esc delay of ESCDELAY's value (milliseconds, as curses programs take it), kEscDelay when
  // it is not set or no number.
  static std::chrono::milliseconds EscDelayFrom(const char* value);

 private:
  int fd_;
  std::chrono::milliseconds escDelay_;
  KeyDecoder decoder_;
  std::vector<TerminalKey> early_;
  Clock::time_point escDeadline_{};
  bool closed_ = false;
};

}  // namespace host
