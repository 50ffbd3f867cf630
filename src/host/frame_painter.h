// Paints frames on the terminal through the curses library: only the cells in which a frame
// differs from the one painted before, then the cursor, its place and its shape.
#pragma once

#include <array>
#include <optional>

#include "host/terminal_colours.h"
#include "host/text_frame.h"

namespace host {

class TerminalSession;

class FramePainter {
 public:
  explicit FramePainter(TerminalSession& session) : session_(session) {}

  // Brings the terminal from the frame painted last to frame, with the frame's top left cell at
  // (top, left) of the terminal. Returns whether anything was sent.
  bool Paint(const TextFrame& frame, int top, int left);

  // The terminal no longer shows the frame painted last (it was left or resized): the next
  // Paint paints every cell.
  void Invalidate();

 private:
  void PaintCell(const TextFrame& frame, int index);
  int PairFor(int foreground, int background);

  TerminalSession& session_;
  std::optional<TextFrame> painted_;
  int top_ = 0, left_ = 0;
  std::optional<FrameCursor> cursor_;
  // The cursor shape the terminal was last told; none since it was shown again.
  std::optional<CursorShape> shapeSent_;
  // Colour pairs by PC foreground and background; 0 until made.
  std::array<std::array<int, kPcColours>, kPcColours> pairs_{};
};

}  // namespace host
