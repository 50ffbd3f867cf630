// A frame: everything the terminal front end shows at one moment, as a plain value. It is
// composed without the terminal from the virtual screen (its cells, cursor and display state)
// and the host's own drawing (the status line, the media picker, the too-small notice), so that
// composing, the difference of two frames and the screen files are all tested without curses;
// the painter only sends the cells in which two frames differ.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/display_text.h"
#include "host/status_line.h"
#include "host/terminal_colours.h"
#include "pc/interface/video_bios.h"
#include "pc/video/video.h"

namespace pc {
class Machine;
}

namespace host {

class DrivePicker;

constexpr int kScreenColumns = pc::kTextColumns;
constexpr int kScreenRows = pc::kTextRows;
constexpr int kScreenCells = kScreenColumns * kScreenRows;
// The full layout: the screen and the status line below it.
constexpr int kLayoutRows = kScreenRows + 1;

// The glyph of the column that the second half of a wide character takes.
constexpr char32_t kWideTail = 0;

enum class CursorShape { Underline, Block };

struct FrameCell {
  char32_t glyph = U' ';
  uint8_t attribute = 0x07;  // the PC attribute the cell was drawn in
  CellStyle style;           // how the attribute looks with the frame's display state
  // Cells are the same when they look the same, whatever attribute made them.
  bool operator==(const FrameCell& other) const {
    return glyph == other.glyph && style == other.style;
  }
};

struct FrameCursor {
  bool visible = false;
  int row = 0, col = 0;
  CursorShape shape = CursorShape::Underline;
  bool operator==(const FrameCursor&) const = default;
};

enum class FrameLayout {
  Full,          // the screen and the status line: kLayoutRows rows
  NoStatusLine,  // the screen alone, for a terminal of kScreenRows rows
  Notice,        // the terminal is too small: a notice, in the terminal's size
};

struct TextFrame {
  FrameLayout layout = FrameLayout::Full;
  int rows = 0, columns = 0;
  std::vector<FrameCell> cells;  // rows x columns, a row at a time
  FrameCursor cursor;
  // The display state the screen's cells were read with.
  bool video = true;
  bool monochrome = false;
  bool blinkEnabled = true;
  // The screen asks the user to insert a diskette (see AsksForDiskette).
  bool asksForDiskette = false;

  const FrameCell& At(int row, int col) const { return cells[size_t(row * columns + col)]; }
  FrameCell& At(int row, int col) { return cells[size_t(row * columns + col)]; }
  bool operator==(const TextFrame&) const = default;
};

// The virtual screen as the host reads it: the shown page's cells (character, attribute) and the
// display state.
struct ScreenImage {
  std::array<uint8_t, kScreenCells * 2> bytes{};
  pc::DisplayState display{};
};
ScreenImage ReadScreen(pc::Machine& machine);

// What the host draws beside and over the screen.
struct HostLayer {
  std::vector<DisketteDrive> drives;
  const DrivePicker* picker = nullptr;  // drawn over the screen when not null
  std::string note;                     // in place of the key's hint when not empty
  // Where the status line is hidden (a terminal of 25 rows), the key's hint is shown over the
  // screen's bottom row while this is set, and whenever the screen asks for a diskette.
  bool hiddenStatusHint = false;
};

struct TerminalSize {
  int rows = 0, columns = 0;
};

// The frame for a terminal of that size: the full layout where it fits, the screen without the
// status line on 25 rows, the notice otherwise. The cursor is shown where the PC shows it, unless
// the picker or the notice is up.
TextFrame ComposeFrame(const ScreenImage& screen, const HostLayer& host, TerminalSize terminal,
                       Charset charset);

// The screen alone, 80x25, in Unicode: what screen files show.
TextFrame ComposeScreen(const ScreenImage& screen);

// The indices of the cells of after that look different from before's; every cell when the
// frames differ in layout or size, or there is no before.
std::vector<int> ChangedCells(const TextFrame* before, const TextFrame& after);

// Whether the screen asks the user to put a diskette in: it shows the word "insert" and, on the
// same row or the next two, "disk" (either case), as "Please insert the disk labelled" does.
bool AsksForDiskette(const ScreenImage& screen);

// The notice's words for a terminal of that size.
std::string NoticeText(TerminalSize terminal);
// The hint shown over the bottom row when the status line is hidden.
constexpr std::string_view kHiddenStatusHint = "F12: change diskette (26 rows show the drives)";

// The PC attributes of the host's drawing: black on light grey, and for what asks for the
// user's eye (the picker's selection, the hint while a diskette is asked for) bright white on
// blue.
constexpr uint8_t kHostAttribute = 0x70;
constexpr uint8_t kHostHighlight = 0x1F;

}  // namespace host
