#include "screen/direct_output.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "crt/module_state.h"
#include "screen/display.h"

namespace {

constexpr int kLastRow = kScreenRows - 1;
constexpr int kLastColumn = kScreenColumns - 1;
constexpr uint16_t kAttrMask = 0x00FF;

struct WriteState {
  int16_t row = 0;
  int16_t col = 0;
  uint16_t attr = kDefaultAttr;
};

WriteState& State() {
  return crt::ModuleState<WriteState>();
}

// The linear cell index of the write position; it may lie off the screen either way.
int PositionIndex() {
  const WriteState& state = State();
  return state.row * kScreenColumns + state.col;
}

// After n cells the position moves on along the row; past the row's end the row advances by
// whole rows only, and the column keeps growing, so the linear index still points behind the
// last cell written (unless the row limit of 24 held it back).
void Advance(int n) {
  WriteState& state = State();
  if (state.col + n <= kLastColumn) {
    state.col = int16_t(state.col + n);
    return;
  }
  state.row = int16_t(std::min(state.row + n / kScreenColumns, kLastRow));
  state.col = int16_t(state.col + n % kScreenColumns);
}

// How many of count cells from linear index first lie on the screen; 0 when first itself does
// not. Cells are only ever cut at the end.
int CellsOnScreen(int first, int count) {
  if (first < 0 || first >= kScreenCells || count <= 0) return 0;
  return std::min(count, kScreenCells - first);
}

uint8_t* CellAt(int index) {
  return VideoBasePointer() + index * kCellBytes;
}

uint16_t Blank(uint16_t attr) {
  return MakeCell(kBlankChar, attr & kAttrMask);
}

// A run of cells of one rectangle row, shifted by `shift` cells for a scroll: the part of it that
// lies on the screen at both its destination and its source.
struct RowRun {
  int first = 0;
  int count = 0;
};

RowRun ClipRun(int first, int count, int shift) {
  const int from = first + shift;
  const int lo = std::max({0, -first, -from});
  const int hi = std::min({count, kScreenCells - first, kScreenCells - from});
  if (hi <= lo) return {};
  return {first + lo, hi - lo};
}

void FillRun(int first, int count, uint16_t cell) {
  const RowRun run = ClipRun(first, count, 0);
  if (run.count > 0) VideoFill(CellAt(run.first), cell, uint16_t(run.count));
}

void CopyRun(int first, int count, int shift) {
  const RowRun run = ClipRun(first, count, shift);
  if (run.count > 0)
    VideoCopy(CellAt(run.first), CellAt(run.first + shift), uint16_t(run.count * kCellBytes));
}

struct Rectangle {
  int top, left, bottom, right;
  int width() const { return right - left + 1; }
};

// One row of a scroll: row `row` of the rectangle either receives the cells `lines` rows away in
// `direction` (+1 below, -1 above) or, when that row lies outside the rectangle, is blanked. Rows
// that start beyond the screen are skipped, and no cell off the screen is read or written.
void ScrollRow(const Rectangle& r, int row, int lines, int direction, uint16_t blank) {
  const int first = row * kScreenColumns + r.left;
  if (first >= kScreenCells) return;
  const int sourceRow = row + direction * lines;
  const bool sourceInside = direction > 0 ? sourceRow <= r.bottom : sourceRow >= r.top;
  if (lines == 0 || !sourceInside) {
    FillRun(first, r.width(), blank);
  } else {
    CopyRun(first, r.width(), direction * lines * kScreenColumns);
  }
}

}  // namespace

void SetPos(int16_t row, int16_t col) {
  WriteState& state = State();
  state.row = row;
  state.col = col;
}

void GetPos(int16_t* row, int16_t* col) {
  if (row) *row = State().row;
  if (col) *col = State().col;
}

uint16_t SetAttr(uint16_t attr) {
  ScreenInit();
  const uint16_t previous = State().attr;
  State().attr = attr;
  return previous;
}

void PutStrAttr(const char* text, uint16_t attr) {
  if (!text || !*text) return;
  ScreenInit();
  const int length = int(strnlen(text, kScreenColumns));
  const int cells = CellsOnScreen(PositionIndex(), length);
  if (cells > 0) {
    std::array<uint8_t, kScreenColumns * kCellBytes> row;
    for (int i = 0; i < cells; ++i) {
      row[i * kCellBytes] = uint8_t(text[i]);
      row[i * kCellBytes + 1] = uint8_t(attr & kAttrMask);
    }
    VideoCopy(CellAt(PositionIndex()), row.data(), uint16_t(cells * kCellBytes));
  }
  Advance(cells);
}

void PutStr(const char* text) {
  PutStrAttr(text, State().attr);
}

void PutCharAttr(uint8_t ch, uint16_t attr) {
  ScreenInit();
  if (CellsOnScreen(PositionIndex(), 1) == 0) return;
  VideoFill(CellAt(PositionIndex()), MakeCell(ch, attr & kAttrMask), 1);
  Advance(1);
}

void PutChar(uint8_t ch) {
  PutCharAttr(ch, State().attr);
}

void RepeatChar(uint8_t ch, uint16_t count, uint16_t attr) {
  ScreenInit();
  const int cells = CellsOnScreen(PositionIndex(), count);
  if (cells == 0) return;
  VideoFill(CellAt(PositionIndex()), MakeCell(ch, attr & kAttrMask), uint16_t(cells));
  Advance(count);
}

void* ReadCells(uint16_t count, void* buffer) {
  if (count == 0) return nullptr;
  ScreenInit();
  const int cells = CellsOnScreen(PositionIndex(), count);
  if (cells > 0) VideoCopy(buffer, CellAt(PositionIndex()), uint16_t(cells * kCellBytes));
  return buffer;
}

void WriteCells(uint16_t count, const void* buffer) {
  ScreenInit();
  const int cells = CellsOnScreen(PositionIndex(), count);
  if (cells > 0) VideoCopy(CellAt(PositionIndex()), buffer, uint16_t(cells * kCellBytes));
}

void ClearToEnd() {
  ScreenInit();
  const int index = PositionIndex();
  const int cells = CellsOnScreen(index, kScreenCells - index);
  if (cells > 0) VideoFill(CellAt(index), Blank(State().attr), uint16_t(cells));
}

void ClearScreen() {
  SetPos(0, 0);
  ClearToEnd();
}

void ScrollUp(uint16_t lines, uint16_t attr, int16_t top, int16_t left, int16_t bottom,
              int16_t right) {
  ScreenInit();
  const Rectangle r{top, left, bottom, right};
  if (r.width() <= 0) return;
  for (int row = r.top; row <= r.bottom; ++row) ScrollRow(r, row, lines, +1, Blank(attr));
}

void ScrollDown(uint16_t lines, uint16_t attr, int16_t top, int16_t left, int16_t bottom,
                int16_t right) {
  ScreenInit();
  const Rectangle r{top, left, bottom, right};
  if (r.width() <= 0) return;
  for (int row = r.bottom; row >= r.top; --row) ScrollRow(r, row, lines, -1, Blank(attr));
}

void ClearRegion(uint16_t attr, ScreenPoint topLeft, ScreenPoint bottomRight) {
  ScrollUp(0, attr, topLeft.row, topLeft.col, bottomRight.row, bottomRight.col);
}
