// The controlling terminal in full-screen mode: opened on /dev/tty (so standard output may go to
// a file), taken over by the curses library, and always given back in its shell state.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/display_text.h"
#include "host/terminal_colours.h"
#include "host/text_frame.h"

struct screen;  // the curses library's SCREEN

namespace host {

class TerminalSession {
 public:
  // Opens the controlling terminal and enters the full screen. nullptr, with failure saying why,
  // when the process has no terminal or the terminal cannot be driven.
  static std::unique_ptr<TerminalSession> Open(std::string& failure);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  int fd() const { return fd_; }
  ColourDepth depth() const { return depth_; }
  // Unicode where the locale's character set is UTF-8, ASCII otherwise.
  Charset charset() const { return charset_; }
  // Whether host file descriptor fd writes to this terminal.
  bool IsThisTerminal(int fd) const;

  bool fullScreen() const { return fullScreen_; }
  // Leaves the full screen so that text written to the terminal stays in its normal scrollback.
  void Leave();
  // Puts the terminal into the full screen now, cleared, before anything is drawn on it.
  void Show();
  // Before drawing: back into the full screen if it was left. Returns true when it was, and so
  // everything must be drawn again.
  bool Resume();

  // Takes a change of the terminal's size that has been signalled, if any; returns whether there
  // was one.
  bool TakeResize();
  int height() const;  // in rows
  int width() const;   // in columns

  // The cursor takes the shape, in the terminal's cursor styles (blinking, as the PC's cursor
  // does), where the terminal description has them; the user's style comes back on leaving.
  void SetCursorShape(CursorShape shape);
  // Rings the terminal's bell.
  void Bell();
  // Bytes the terminal sent while it was asked about its palette that were no answer: keys the
  // user typed, for the input decoder. Empty after the first call.
  std::string TakeEarlyInput();

  // The colour pair for terminal colours foreground and background (as TerminalColour gives
  // them), made on first use. When the terminal has no pairs left, one with the same background.
  int Pair(int foreground, int background);

 private:
  explicit TerminalSession(int fd);
  bool Start(std::string& failure);
  void SetUpColours();
  void SavePalette(const std::vector<int>& entries);
  // Sets the changed entries to the PC's colours.
  void ApplyPalette();
  std::string LeaveSequence() const;
  // What the curses library does not give back itself: the palette entries and the cursor style.
  std::string GiveBackSequence() const;

  int fd_;
  ::screen* screen_ = nullptr;
  std::FILE* input_ = nullptr;  // the streams the curses library was given
  std::FILE* output_ = nullptr;
  ColourDepth depth_ = ColourDepth::None;
  Charset charset_ = Charset::Unicode;
  std::vector<int> changedEntries_;          // palette entries set to the PC's colours
  std::map<int, std::string> savedColours_;  // their colours before, where the terminal said
  std::string paletteReset_;                 // the terminal's own palette reset
  std::string cursorStyle_;                  // the description's cursor style sequence, or empty
  std::string cursorStyleReset_;
  bool cursorStyled_ = false;
  std::string earlyInput_;
  bool fullScreen_ = false;
  bool resizeTaken_ = false;
  struct PairEntry {
    int foreground, background;
  };
  std::vector<PairEntry> pairs_;  // pair n + 1 is pairs_[n]
};

}  // namespace host
