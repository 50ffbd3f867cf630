#include "host/text_frame.h"

#include <algorithm>
#include <cctype>

#include "host/code_page_437.h"
#include "host/drive_picker.h"
#include "host/frame_drawing.h"
#include "pc/machine.h"
#include "pc/memory.h"

namespace host {

namespace {

constexpr int kCellBytes = 2;
constexpr uint8_t kBlankAttribute = 0x07;
// A cursor of this many scan lines or more is a block; the underline the BIOS starts with has
// two, the line editor's overwrite shape four.
constexpr int kBlockCursorLines = 4;
// "disk" may follow "insert" on the same row or this many rows below.
constexpr int kDiskRequestRows = 3;

CursorShape ShapeOf(const pc::DisplayState& display) {
  const int lines = int(display.cursorEnd) - int(display.cursorStart) + 1;
  return lines >= kBlockCursorLines ? CursorShape::Block : CursorShape::Underline;
}

TextFrame BlankFrame(FrameLayout layout, int rows, int columns) {
  TextFrame frame;
  frame.layout = layout;
  frame.rows = std::max(0, rows);
  frame.columns = std::max(0, columns);
  frame.cells.assign(size_t(frame.rows) * size_t(frame.columns), FrameCell{});
  return frame;
}

// The screen's cells into the top 25 rows of frame, with its cursor and display state.
void PutScreen(const ScreenImage& screen, TextFrame& frame, Charset charset) {
  const pc::DisplayState& display = screen.display;
  frame.video = display.present;
  frame.monochrome = display.present && display.monochrome;
  frame.blinkEnabled = display.present && display.blinkEnabled;
  for (int i = 0; i < kScreenCells; ++i) {
    FrameCell& cell = frame.At(i / kScreenColumns, i % kScreenColumns);
    const uint8_t code = display.present ? screen.bytes[size_t(i * kCellBytes)] : uint8_t(' ');
    cell.attribute = display.present ? screen.bytes[size_t(i * kCellBytes + 1)] : kBlankAttribute;
    cell.glyph = charset == Charset::Ascii ? char32_t(Cp437Ascii(code)) : Cp437Glyph(code);
    cell.style = StyleOf(cell.attribute, frame.monochrome, frame.blinkEnabled);
  }
  frame.cursor.visible = display.present && display.cursorVisible &&
                         display.cursorRow < kScreenRows && display.cursorCol < kScreenColumns;
  frame.cursor.row = display.cursorRow;
  frame.cursor.col = display.cursorCol;
  frame.cursor.shape = ShapeOf(display);
  frame.asksForDiskette = AsksForDiskette(screen);
}

}  // namespace

ScreenImage ReadScreen(pc::Machine& machine) {
  ScreenImage screen;
  screen.display = machine.video().Display();
  if (screen.display.present)
    machine.memory().ReadBlock(screen.display.textBase, screen.bytes.data(),
                               uint32_t(screen.bytes.size()));
  return screen;
}

TextFrame ComposeScreen(const ScreenImage& screen) {
  TextFrame frame = BlankFrame(FrameLayout::NoStatusLine, kScreenRows, kScreenColumns);
  PutScreen(screen, frame, Charset::Unicode);
  return frame;
}

TextFrame ComposeFrame(const ScreenImage& screen, const HostLayer& host, TerminalSize terminal,
                       Charset charset) {
  const bool wide = terminal.columns >= kScreenColumns;
  if (!wide || terminal.rows < kScreenRows) {
    TextFrame frame = BlankFrame(FrameLayout::Notice, terminal.rows, terminal.columns);
    frame.asksForDiskette = AsksForDiskette(screen);
    PutNotice(frame, NoticeText(terminal), charset);
    return frame;
  }
  const bool status = terminal.rows >= kLayoutRows;
  TextFrame frame = BlankFrame(status ? FrameLayout::Full : FrameLayout::NoStatusLine,
                               status ? kLayoutRows : kScreenRows, kScreenColumns);
  PutScreen(screen, frame, charset);
  if (status)
    PutStatusLine(frame, kScreenRows, host, charset);
  else if (host.hiddenStatusHint || frame.asksForDiskette)
    PutHiddenStatusHint(frame, charset);
  if (host.picker != nullptr) {
    PutPicker(frame, *host.picker, charset);
    frame.cursor.visible = false;
  }
  return frame;
}

std::vector<int> ChangedCells(const TextFrame* before, const TextFrame& after) {
  std::vector<int> changed;
  const bool comparable = before != nullptr && before->layout == after.layout &&
                          before->rows == after.rows && before->columns == after.columns;
  for (int i = 0; i < int(after.cells.size()); ++i)
    if (!comparable || !(before->cells[size_t(i)] == after.cells[size_t(i)])) changed.push_back(i);
  return changed;
}

bool AsksForDiskette(const ScreenImage& screen) {
  if (!screen.display.present) return false;
  std::array<std::string, kScreenRows> rows;
  for (int i = 0; i < kScreenCells; ++i) {
    const uint8_t code = screen.bytes[size_t(i * kCellBytes)];
    rows[size_t(i / kScreenColumns)] += code < 0x80 ? char(std::tolower(code)) : ' ';
  }
  for (int row = 0; row < kScreenRows; ++row) {
    const size_t insert = rows[size_t(row)].find("insert");
    if (insert == std::string::npos) continue;
    if (rows[size_t(row)].find("disk", insert) != std::string::npos) return true;
    for (int next = row + 1; next < std::min(kScreenRows, row + kDiskRequestRows); ++next)
      if (rows[size_t(next)].find("disk") != std::string::npos) return true;
  }
  return false;
}

std::string NoticeText(TerminalSize terminal) {
  return "The screen needs 80\u00D726 (80\u00D725 without the status line); this terminal is " +
         std::to_string(terminal.columns) + "\u00D7" + std::to_string(terminal.rows) +
         ". Please enlarge it. Keys are ignored until then.";
}

}  // namespace host
