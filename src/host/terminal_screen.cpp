#include "host/terminal_screen.h"

#include <algorithm>

#include "host/code_page_437.h"
#include "host/drive_picker.h"
#include "host/terminal_session.h"
#include "pc/dos/file_system.h"
#include "pc/dos/kernel.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/video/bios_data.h"
#include "pc/video/video.h"

// Last: the curses header defines macros with ordinary names (erase, clear, refresh, OK).
#include <ncursesw/curses.h>

namespace host {

namespace {

constexpr int kCellBytes = 2;
constexpr uint8_t kBlankAttribute = pc::kBlankCell >> 8;
constexpr char32_t kBlank = ' ';
// The host's own drawing (status line, picker) in the PC's colours: black on light grey, the
// picker's selection bright white on blue.
constexpr uint8_t kHostAttribute = 0x70;
constexpr uint8_t kSelectedAttribute = 0x1F;
constexpr bool kHostBlink = true;  // bit 7 is never set in the host's attributes

// The picker's frame and its space inside.
constexpr char32_t kFrameTopLeft = 0x250C, kFrameTopRight = 0x2510;
constexpr char32_t kFrameBottomLeft = 0x2514, kFrameBottomRight = 0x2518;
constexpr char32_t kFrameHorizontal = 0x2500, kFrameVertical = 0x2502;
constexpr int kPickerMargin = 2;        // columns between the frame and the text, each side
constexpr int kPickerScreenMargin = 2;  // rows and columns left free around the picker
constexpr int kPickerFrameRows = 2;
constexpr char32_t kTimes = 0x00D7;

std::u32string Text(std::string_view ascii) {
  return std::u32string(ascii.begin(), ascii.end());
}

std::u32string Number(int n) {
  return Text(std::to_string(n));
}

}  // namespace

TerminalScreen::TerminalScreen(TerminalSession& session) : session_(session) {
  Invalidate();
}

void TerminalScreen::Invalidate() {
  werase(stdscr);
  current_ = false;
  valid_.fill(false);
  statusValid_ = false;
  pickerDirty_ = true;
  noticeShown_ = false;
  cursorValid_ = false;
  Lay();
}

void TerminalScreen::Lay() {
  const int rows = session_.height(), columns = session_.width();
  fits_ = rows >= kRows && columns >= kColumns;
  statusShown_ = rows > kRows;
  const int used = statusShown_ ? kRows + 1 : kRows;
  top_ = std::max(0, (rows - used) / 2);
  left_ = std::max(0, (columns - kColumns) / 2);
}

bool TerminalScreen::Stale(pc::Machine& machine, const DrivePicker* picker, std::string_view note) {
  bool stale = !current_ || pickerDirty_ || machine.activity() != presentedActivity_ ||
               (picker != nullptr) != presentedPicker_ || note != presentedNote_;
  if (machine.bootGeneration() != presentedMachine_) {
    drives_ = DisketteDrives(machine);
    presentedMachine_ = machine.bootGeneration();
    stale = true;
  }
  // Media change from the host's side (script, picker), which is no activity of the machine.
  const pc::DosFileSystem& files = machine.dos().files();
  for (DisketteDrive& drive : drives_) {
    const int inserted = files.InsertedMedium(drive.letter);
    if (inserted != drive.inserted) stale = true;
    drive.inserted = inserted;
  }
  return stale;
}

bool TerminalScreen::Present(pc::Machine& machine, const DrivePicker* picker,
                             std::string_view note) {
  if (session_.Resume()) Invalidate();
  // An idle program changes nothing: most calls end here.
  if (!Stale(machine, picker, note)) return false;
  current_ = true;
  presentedActivity_ = machine.activity();
  presentedPicker_ = picker != nullptr;
  presentedNote_ = std::string(note);
  if (!fits_) return ShowNotice();

  const pc::DisplayState display = machine.video().Display();
  std::array<uint8_t, kCells * kCellBytes> bytes;
  if (display.present) {
    machine.memory().ReadBlock(display.textBase, bytes.data(), uint32_t(bytes.size()));
  } else {
    for (int i = 0; i < kCells; ++i) {
      bytes[size_t(i) * kCellBytes] = uint8_t(kBlank);
      bytes[size_t(i) * kCellBytes + 1] = kBlankAttribute;
    }
  }
  const bool monochrome = display.present && display.monochrome;
  const bool blink = display.present && display.blinkEnabled;
  if (monochrome != shownMonochrome_ || blink != shownBlink_) {
    valid_.fill(false);
    shownMonochrome_ = monochrome;
    shownBlink_ = blink;
  }

  bool drawn = false;
  if (pickerShown_ && (picker == nullptr || pickerDirty_)) {
    // What the picker covered is drawn again from the screen.
    for (int row = pickerRect_.top; row < pickerRect_.top + pickerRect_.rows; ++row)
      for (int col = pickerRect_.left; col < pickerRect_.left + pickerRect_.columns; ++col)
        valid_[size_t(row * kColumns + col)] = false;
    pickerShown_ = false;
  }
  const Rect covered = picker != nullptr ? PickerRect(*picker) : Rect{};
  for (int i = 0; i < kCells; ++i) {
    const int row = i / kColumns, col = i % kColumns;
    if (covered.Contains(row, col)) continue;
    const uint8_t character = bytes[size_t(i) * kCellBytes];
    const uint8_t attribute = bytes[size_t(i) * kCellBytes + 1];
    const uint16_t cell = uint16_t(attribute << 8 | character);
    if (valid_[size_t(i)] && shown_[size_t(i)] == cell) continue;
    DrawCell(row, col, Cp437Glyph(character), attribute, monochrome, blink);
    shown_[size_t(i)] = cell;
    valid_[size_t(i)] = true;
    drawn = true;
  }
  if (picker != nullptr && (pickerDirty_ || !pickerShown_)) {
    DrawPicker(*picker);
    drawn = true;
  }
  pickerDirty_ = false;
  if (statusShown_ && DrawStatus(note)) drawn = true;

  CursorState cursor;
  cursor.visible = display.present && display.cursorVisible && picker == nullptr &&
                   display.cursorRow < kRows && display.cursorCol < kColumns;
  cursor.row = display.cursorRow;
  cursor.col = display.cursorCol;
  if (!drawn && cursorValid_ && cursor == cursor_) return false;
  if (!cursorValid_ || cursor.visible != cursor_.visible) curs_set(cursor.visible ? 1 : 0);
  cursor_ = cursor;
  cursorValid_ = true;
  // Drawing moved the library's cursor; the terminal's cursor goes where the PC's is.
  wmove(stdscr, top_ + (cursor.visible ? cursor.row : 0),
        left_ + (cursor.visible ? cursor.col : 0));
  wrefresh(stdscr);
  return true;
}

bool TerminalScreen::ShowNotice() {
  if (noticeShown_) return false;
  werase(stdscr);
  const std::u32string notice = Text("The screen needs 80") + kTimes +
                                Text("25; the terminal is ") + Number(session_.width()) + kTimes +
                                Number(session_.height()) + Text(". Please enlarge it.");
  const std::wstring wide(notice.begin(), notice.end());
  mvwaddnwstr(stdscr, 0, 0, wide.c_str(), std::max(0, session_.width()));
  curs_set(0);
  cursorValid_ = false;
  wrefresh(stdscr);
  noticeShown_ = true;
  return true;
}

int TerminalScreen::PairFor(int foreground, int background) {
  int& pair = pairs_[size_t(foreground)][size_t(background)];
  if (pair == 0) {
    const ColourDepth depth = session_.depth();
    pair = session_.Pair(TerminalColour(foreground, depth), TerminalColour(background, depth));
  }
  return pair;
}

void TerminalScreen::DrawCell(int row, int col, char32_t glyph, uint8_t attribute, bool monochrome,
                              bool blink) {
  const CellStyle style = ForDepth(StyleOf(attribute, monochrome, blink), session_.depth());
  attr_t attributes = A_NORMAL;
  if (style.bold) attributes |= A_BOLD;
  if (style.underline) attributes |= A_UNDERLINE;
  if (style.reverse) attributes |= A_REVERSE;
  if (style.blink) attributes |= A_BLINK;
  const int pair = style.foreground < 0 ? 0 : PairFor(style.foreground, style.background);
  const wchar_t text[] = {wchar_t(style.hidden ? kBlank : glyph), L'\0'};
  cchar_t cell;
  setcchar(&cell, text, attributes, short(pair), nullptr);
  mvwadd_wch(stdscr, top_ + row, left_ + col, &cell);
}

void TerminalScreen::DrawText(int row, int col, const std::u32string& text, int width,
                              uint8_t attribute) {
  for (int i = 0; i < width; ++i) {
    const char32_t c = i < int(text.size()) ? text[size_t(i)] : kBlank;
    DrawCell(row, col + i, c, attribute, false, kHostBlink);
  }
}

bool TerminalScreen::DrawStatus(std::string_view note) {
  const std::u32string drives = ShowableText(StatusLineText(drives_));
  const std::u32string right = ShowableText(note.empty() ? kPickerHint : note);
  std::u32string line = Text(" ") + drives;
  // The right part keeps its place; the drives give way when both do not fit.
  const size_t room = kColumns - std::min<size_t>(right.size() + 1, kColumns);
  if (line.size() + 1 > room) line.resize(room > 0 ? room - 1 : 0);
  line.resize(room, kBlank);
  line += right;
  line.resize(kColumns, kBlank);
  if (statusValid_ && line == shownStatus_) return false;
  DrawText(kRows, 0, line, kColumns, kHostAttribute);
  shownStatus_ = line;
  statusValid_ = true;
  return true;
}

TerminalScreen::Rect TerminalScreen::PickerRect(const DrivePicker& picker) const {
  size_t widest = std::max(std::char_traits<char>::length(DrivePicker::kTitle),
                           std::char_traits<char>::length(DrivePicker::kHint));
  for (const DrivePicker::Entry& entry : picker.entries())
    widest = std::max(widest, ShowableText(entry.text).size());
  Rect rect;
  rect.columns = std::min(int(widest) + 2 * kPickerMargin + 2, kColumns - 2 * kPickerScreenMargin);
  const int maxRows = kRows - 2 * kPickerScreenMargin;
  rect.rows = std::min(int(picker.entries().size()) + kPickerFrameRows, maxRows);
  rect.top = (kRows - rect.rows) / 2;
  rect.left = (kColumns - rect.columns) / 2;
  return rect;
}

void TerminalScreen::DrawPicker(const DrivePicker& picker) {
  const Rect rect = PickerRect(picker);
  const int inner = rect.columns - 2;
  const int shownRows = rect.rows - kPickerFrameRows;
  const int bottom = rect.top + rect.rows - 1;

  auto edge = [&](int row, char32_t leftCorner, const char* label, char32_t rightCorner) {
    std::u32string line(1, leftCorner);
    std::u32string middle(size_t(inner), kFrameHorizontal);
    const std::u32string text = Text(label);
    if (text.size() <= middle.size())
      middle.replace((middle.size() - text.size()) / 2, text.size(), text);
    line += middle;
    line += rightCorner;
    DrawText(row, rect.left, line, rect.columns, kHostAttribute);
  };
  edge(rect.top, kFrameTopLeft, DrivePicker::kTitle, kFrameTopRight);
  edge(bottom, kFrameBottomLeft, DrivePicker::kHint, kFrameBottomRight);

  const int first = picker.FirstShown(shownRows);
  for (int i = 0; i < shownRows; ++i) {
    const int index = first + i;
    const int row = rect.top + 1 + i;
    DrawCell(row, rect.left, kFrameVertical, kHostAttribute, false, kHostBlink);
    DrawCell(row, rect.left + rect.columns - 1, kFrameVertical, kHostAttribute, false, kHostBlink);
    std::u32string text;
    if (index < int(picker.entries().size()))
      text = std::u32string(size_t(kPickerMargin - 1), kBlank) +
             ShowableText(picker.entries()[size_t(index)].text);
    const uint8_t attribute = index == picker.selected() ? kSelectedAttribute : kHostAttribute;
    DrawText(row, rect.left + 1, text, inner, attribute);
  }
  pickerRect_ = rect;
  pickerShown_ = true;
}

}  // namespace host
