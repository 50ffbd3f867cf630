// The library's only writer of the text screen: one logical write position and one current
// attribute, characters, strings and raw cells written straight into video memory, and scrolled
// or cleared rectangles. The hardware cursor is never moved here (cursor.h does that).
//
// Every operation that touches video memory, and SetAttr, initialises screen access first
// (ScreenInit), so callers never need to. Nothing reports an error: output that falls outside the
// 2000 cells of the screen is dropped, and the write position itself is never validated.
#pragma once

#include <cstdint>

#include "pc/interface/video_bios.h"

// The fixed text screen: 25 rows of 80 columns, two bytes per cell (character, then attribute).
constexpr int16_t kScreenRows = pc::kTextRows;
constexpr int16_t kScreenColumns = pc::kTextColumns;
constexpr int16_t kScreenCells = kScreenRows * kScreenColumns;
constexpr int16_t kCellBytes = 2;
constexpr int16_t kScreenRowBytes = kScreenColumns * kCellBytes;
constexpr int16_t kScreenBytes = kScreenCells * kCellBytes;
constexpr uint8_t kBlankChar = 0x20;
// Light grey on black, the attribute the write state starts with.
constexpr uint16_t kDefaultAttr = 0x07;

// A corner of a rectangle on the screen, counted from 0 at the top left.
struct ScreenPoint {
  int16_t col = 0;
  int16_t row = 0;
};

// The cell value VideoFill stores: character in the low byte, attribute in the high byte.
constexpr uint16_t MakeCell(uint8_t ch, uint16_t attr) {
  return uint16_t((attr << 8) | ch);
}

// The write position. A column of 80 or more is allowed: cells are addressed by the linear index
// row * 80 + col, so it denotes a cell on a following row.
void SetPos(int16_t row, int16_t col);
void GetPos(int16_t* row, int16_t* col);

// Sets the current attribute (its low byte is used) and returns the previous one.
uint16_t SetAttr(uint16_t attr);

// Writes at most 80 characters of text at the write position and advances it by the cells
// written; cells past the end of the screen are dropped.
void PutStrAttr(const char* text, uint16_t attr);
void PutStr(const char* text);
// One cell; the position advances by 1.
void PutCharAttr(uint8_t ch, uint16_t attr);
void PutChar(uint8_t ch);
// count cells holding ch in attr; the position advances by count.
void RepeatChar(uint8_t ch, uint16_t count, uint16_t attr);

// Copy count cells (2 * count bytes) between the screen at the write position and buffer; the
// position does not move. ReadCells returns buffer, or a null pointer when count is 0.
void* ReadCells(uint16_t count, void* buffer);
void WriteCells(uint16_t count, const void* buffer);

// Blanks in the current attribute from the write position to the end of the screen; the position
// does not move.
void ClearToEnd();
// Sets the write position to (0, 0), then ClearToEnd.
void ClearScreen();

// Scroll the rectangle (rows top..bottom, columns left..right) by lines rows, blanking the freed
// rows with blanks in attr; lines = 0 blanks the whole rectangle.
void ScrollUp(uint16_t lines, uint16_t attr, int16_t top, int16_t left, int16_t bottom,
              int16_t right);
void ScrollDown(uint16_t lines, uint16_t attr, int16_t top, int16_t left, int16_t bottom,
                int16_t right);
// ScrollUp with 0 lines over the rectangle between the two corners.
void ClearRegion(uint16_t attr, ScreenPoint topLeft, ScreenPoint bottomRight);
