// The keys typed on the terminal: bytes read from its file descriptor without ever spinning,
// decoded into BIOS key words, with a short wait to tell a lone Esc from the start of a key's
// sequence.
#pragma once

#include <chrono>
#include <vector>

#include "host/key_decoder.h"

namespace host {

class TerminalInput {
 public:
  using Clock = std::chrono::steady_clock;

  // Esc is the installer's main key: a person should not feel the wait, a terminal's sequence
  // arrives well within it.
  static constexpr std::chrono::milliseconds kEscDelay{30};

  explicit TerminalInput(int fd) : fd_(fd) {}

  // Waits at most wait for the terminal (zero: only looks) and returns the keys that came. A
  // begun sequence shortens the wait to its Esc delay. A signal ends the wait early.
  std::vector<TerminalKey> Read(std::chrono::milliseconds wait);

  // The terminal has hung up: no key will ever come again.
  bool closed() const { return closed_; }

 private:
  int fd_;
  KeyDecoder decoder_;
  Clock::time_point escDeadline_{};
  bool closed_ = false;
};

}  // namespace host
