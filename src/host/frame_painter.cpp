#include "host/frame_painter.h"

#include "host/terminal_session.h"

// Last: the curses header defines macros with ordinary names (erase, clear, refresh, OK).
#include <ncursesw/curses.h>

namespace host {

void FramePainter::Invalidate() {
  painted_.reset();
  cursor_.reset();
}

bool FramePainter::Paint(const TextFrame& frame, int top, int left) {
  const bool placed = painted_ && top == top_ && left == left_ &&
                      painted_->layout == frame.layout && painted_->rows == frame.rows &&
                      painted_->columns == frame.columns;
  if (!placed) {
    // Whatever the terminal shows around or under the frame is cleared with it.
    werase(stdscr);
    painted_.reset();
    cursor_.reset();
  }
  top_ = top;
  left_ = left;
  const std::vector<int> changed = ChangedCells(painted_ ? &*painted_ : nullptr, frame);
  if (changed.empty() && cursor_ == frame.cursor) return false;
  for (int index : changed) {
    // A wide character's second half is painted with its first.
    const int lead = frame.cells[size_t(index)].glyph == kWideTail && index % frame.columns > 0
                         ? index - 1
                         : index;
    PaintCell(frame, lead);
  }

  const FrameCursor& cursor = frame.cursor;
  if (!cursor_ || cursor_->visible != cursor.visible) {
    curs_set(cursor.visible ? 1 : 0);
    // Showing the cursor may reset its style on some terminals: it is sent again.
    shapeSent_.reset();
  }
  // Painting moved the library's cursor; the terminal's cursor goes where the frame's is.
  wmove(stdscr, top + (cursor.visible ? cursor.row : 0), left + (cursor.visible ? cursor.col : 0));
  wrefresh(stdscr);
  if (cursor.visible && shapeSent_ != cursor.shape) {
    session_.SetCursorShape(cursor.shape);
    shapeSent_ = cursor.shape;
  }
  painted_ = frame;
  cursor_ = cursor;
  return true;
}

void FramePainter::PaintCell(const TextFrame& frame, int index) {
  const FrameCell& cell = frame.cells[size_t(index)];
  if (cell.glyph == kWideTail) return;
  const CellStyle style = ForDepth(cell.style, session_.depth());
  attr_t attributes = A_NORMAL;
  if (style.bold) attributes |= A_BOLD;
  if (style.underline) attributes |= A_UNDERLINE;
  if (style.reverse) attributes |= A_REVERSE;
  if (style.blink) attributes |= A_BLINK;
  const int pair = style.foreground < 0 ? 0 : PairFor(style.foreground, style.background);
  const wchar_t text[] = {wchar_t(style.hidden ? U' ' : cell.glyph), L'\0'};
  cchar_t shown;
  setcchar(&shown, text, attributes, short(pair), nullptr);
  mvwadd_wch(stdscr, top_ + index / frame.columns, left_ + index % frame.columns, &shown);
}

int FramePainter::PairFor(int foreground, int background) {
  int& pair = pairs_[size_t(foreground)][size_t(background)];
  if (pair == 0) {
    const ColourDepth depth = session_.depth();
    pair = session_.Pair(TerminalColour(foreground, depth), TerminalColour(background, depth));
  }
  return pair;
}

}  // namespace host
