// Turns the bytes a terminal sends into BIOS key words.
//
// Accepts the sequences of xterm, tmux, screen, rxvt, PuTTY and the Linux console all at once,
// whatever TERM says, since a terminal inside tmux or over ssh often claims to be something
// else. A sequence this decoder does not know is swallowed whole, never typed as Esc and stray
// characters. A lone Esc cannot be told from the start of a sequence until the terminal has been
// quiet for a moment: the caller waits for that and then calls Timeout(). Esc before a key or a
// sequence (ESC x, ESC ESC, ESC ESC [ C) is Alt held with that key: the BIOS word of the Alt
// form, or nothing where the BIOS has none, never Esc followed by what came after it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/utf8.h"

namespace host {

struct TerminalKey {
  // The host's own keys (F12, and Ctrl-D for terminals that take F12 for themselves), which open
  // the host's media picker and never reach the program.
  bool hostKey = false;
  uint16_t word = 0;  // the BIOS key word, when not the host key

  static TerminalKey Bios(uint16_t word) { return {false, word}; }
  static TerminalKey Host() { return {true, 0}; }
  bool operator==(const TerminalKey&) const = default;
};

class KeyDecoder {
 public:
  std::vector<TerminalKey> Feed(std::string_view bytes);
  // The terminal has sent nothing for the Esc delay: what was begun is complete as it stands.
  std::vector<TerminalKey> Timeout();
  // A key has been begun: the caller should call Timeout() if nothing follows soon.
  bool pending() const { return state_ != State::Ground || utf8_.pending(); }

  // Longest sequence kept; anything longer is no key and is dropped.
  static constexpr size_t kMaxSequence = 32;

 private:
  enum class State { Ground, Escape, AltEscape, Csi, Ss3, LinuxFunction };

  void Byte(uint8_t b, std::vector<TerminalKey>& out);
  void Ground(uint8_t b, std::vector<TerminalKey>& out);
  void Escape(uint8_t b, std::vector<TerminalKey>& out);
  void Sequence(uint8_t b, std::vector<TerminalKey>& out);
  // Esc followed by a printable character: Alt with it, where the BIOS has such a key.
  static void EscapeThen(char c, std::vector<TerminalKey>& out);
  void Finish(char final, std::vector<TerminalKey>& out);

  State state_ = State::Ground;
  std::string params_;  // parameter and intermediate bytes of the sequence being read
  bool overlong_ = false;
  bool alt_ = false;      // the sequence came after an Esc of its own: Alt is held
  bool afterCr_ = false;  // a LF right after a CR is the same Enter
  Utf8Decoder utf8_;
};

}  // namespace host
