// Draws the virtual PC's text screen on the terminal, centred, with the host's status line below
// it and the host's media picker over it. A copy of the cells last drawn is kept, so that each
// update touches only the cells that changed and the terminal receives only those.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/status_line.h"
#include "host/terminal_colours.h"

namespace pc {
class Machine;
}

namespace host {

class DrivePicker;
class TerminalSession;

class TerminalScreen {
 public:
  explicit TerminalScreen(TerminalSession& session);

  // Brings the terminal up to date with the machine's screen and cursor, the status line (note,
  // when not empty, in place of the key hint) and picker (when not null). Returns whether
  // anything was sent to the terminal.
  bool Present(pc::Machine& machine, const DrivePicker* picker, std::string_view note);

  // Draw everything again on the next Present: the terminal changed size or was left.
  void Invalidate();
  // The picker opened, closed or moved its selection.
  void PickerChanged() { pickerDirty_ = true; }

  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  static constexpr int kCells = kColumns * kRows;

 private:
  struct Rect {
    int top = 0, left = 0, rows = 0, columns = 0;
    bool Contains(int row, int col) const {
      return row >= top && row < top + rows && col >= left && col < left + columns;
    }
  };
  struct CursorState {
    bool visible = false;
    int row = 0, col = 0;
    bool operator==(const CursorState&) const = default;
  };

  void Lay();
  // Whether anything the terminal shows may have changed since the last Present.
  bool Stale(pc::Machine& machine, const DrivePicker* picker, std::string_view note);
  bool ShowNotice();
  void DrawCell(int row, int col, char32_t glyph, uint8_t attribute, bool monochrome, bool blink);
  // text from column col of screen row row, cut or padded with blanks to width cells.
  void DrawText(int row, int col, const std::u32string& text, int width, uint8_t attribute);
  bool DrawStatus(std::string_view note);
  Rect PickerRect(const DrivePicker& picker) const;
  void DrawPicker(const DrivePicker& picker);
  int PairFor(int foreground, int background);

  TerminalSession& session_;
  // What was shown is what the machine had at this activity count, with these media and note.
  bool current_ = false;
  uint64_t presentedActivity_ = 0;
  uint64_t presentedMachine_ = 0;  // boot generation
  bool presentedPicker_ = false;
  std::string presentedNote_;
  std::vector<DisketteDrive> drives_;

  bool fits_ = false;
  int top_ = 0, left_ = 0;  // where the virtual screen's top left cell is on the terminal
  bool statusShown_ = false;
  bool noticeShown_ = false;

  std::array<uint16_t, kCells> shown_{};  // character low, attribute high, as last drawn
  std::array<bool, kCells> valid_{};
  bool shownMonochrome_ = false, shownBlink_ = false;
  std::u32string shownStatus_;
  bool statusValid_ = false;
  bool pickerDirty_ = false;
  bool pickerShown_ = false;
  Rect pickerRect_;
  CursorState cursor_;
  bool cursorValid_ = false;

  // Colour pairs by PC foreground and background; 0 until made.
  std::array<std::array<int, kPcColours>, kPcColours> pairs_{};
};

}  // namespace host
