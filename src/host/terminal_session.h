// The controlling terminal in full-screen mode: opened on /dev/tty (so standard output may go to
// a file), taken over by the curses library, and always given back in its shell state.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/terminal_colours.h"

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
  // Whether host file descriptor fd writes to this terminal.
  bool IsThisTerminal(int fd) const;

  bool fullScreen() const { return fullScreen_; }
  // Leaves the full screen so that text written to the terminal stays in its normal scrollback.
  void Leave();
  // Before drawing: back into the full screen if it was left. Returns true when it was, and so
  // everything must be drawn again.
  bool Resume();

  // Takes a change of the terminal's size that has been signalled, if any; returns whether there
  // was one.
  bool TakeResize();
  int height() const;  // in rows
  int width() const;   // in columns

  // The colour pair for terminal colours foreground and background (as TerminalColour gives
  // them), made on first use. When the terminal has no pairs left, one with the same background.
  int Pair(int foreground, int background);

 private:
  explicit TerminalSession(int fd);
  bool Start(std::string& failure);
  void SetUpColours();
  std::string LeaveSequence() const;

  int fd_;
  ::screen* screen_ = nullptr;
  std::FILE* input_ = nullptr;  // the streams the curses library was given
  std::FILE* output_ = nullptr;
  ColourDepth depth_ = ColourDepth::None;
  bool paletteChanged_ = false;
  bool fullScreen_ = false;
  bool resizeTaken_ = false;
  struct PairEntry {
    int foreground, background;
  };
  std::vector<PairEntry> pairs_;  // pair n + 1 is pairs_[n]
};

}  // namespace host
