// Framed windows over saved screen regions, in a table of 16 slots identified by slot number.
//
// A window is placed from an origin, a size and an alignment word (low byte the vertical code,
// high byte the horizontal code), saves the cells it covers (its drop shadow included), and is
// cleared and framed in a ColourTable colour. Closing it puts the saved cells back. Window records
// and save buffers are DOS memory blocks.
#pragma once

#include <cstdint>

#include "screen/direct_output.h"

constexpr int kMaxWindows = 16;
constexpr int16_t kNoWindow = -1;

// Statuses of the window operations.
constexpr int16_t kWindowOk = 0;
constexpr int16_t kWindowTableFull = 1;
constexpr int16_t kWindowBadHandle = 2;
constexpr int16_t kWindowNoMemory = 3;
constexpr int16_t kWindowTextClipped = 4;
constexpr int16_t kWindowBadFrame = 6;

// Window flags. The low four bits are the frame style.
constexpr uint16_t kWindowFrameMask = 0x000F;
constexpr uint16_t kWindowNoSave = 0x0020;
constexpr uint16_t kWindowSaveRequired = 0x0040;
constexpr uint16_t kWindowShadow = 0xE000;

// Frame styles, indexes into kBoxSets.
constexpr uint16_t kFrameDouble = 0;
constexpr uint16_t kFrameSingle = 1;
constexpr uint16_t kFrameBlank = 2;
constexpr int kFrameStyles = 3;

// Alignment codes. Vertical (low byte): the origin row is the window's top or bottom row; the
// horizontal ones (high byte): the origin column is its left or right column; any other value
// centres the window on the origin. The Edge codes place windows like the plain ones but put text
// lines on the frame line itself instead of inside the frame.
constexpr uint8_t kAlignCentre = 0;
constexpr uint8_t kAlignTop = 1;
constexpr uint8_t kAlignBottom = 2;
constexpr uint8_t kAlignLeft = 3;
constexpr uint8_t kAlignRight = 4;
constexpr uint8_t kAlignTopEdge = 5;
constexpr uint8_t kAlignBottomEdge = 6;
constexpr uint8_t kAlignLeftEdge = 7;
constexpr uint8_t kAlignRightEdge = 8;

constexpr uint16_t MakeAlign(uint8_t vertical, uint8_t horizontal) {
  return uint16_t((horizontal << 8) | vertical);
}

// The characters of a frame: the four corners (top-left, top-right, bottom-left, bottom-right),
// then the top line, the bottom line, the left side and the right side.
constexpr int kBoxSetSize = 8;
extern const uint8_t kBoxSets[kFrameStyles][kBoxSetSize];

// Opens a window at the lowest free slot. size holds the width in col and the height in row.
// handle receives the slot, or kNoWindow on failure; topLeft and bottomRight (may be null) the
// window's corners. Returns kWindowOk, kWindowTableFull, kWindowNoMemory, or kWindowBadFrame for
// an invalid frame style, in which case the window is open and framed with blanks.
int16_t OpenWindow(int16_t* handle, ScreenPoint origin, ScreenPoint size, uint16_t align,
                   uint16_t flags, ScreenPoint* topLeft, ScreenPoint* bottomRight, uint8_t colour);

// Closes the window; with restore 1 the cells under it come back (or, when none were saved, the
// area is blanked in the current attribute), with any other value the screen is left alone.
int16_t CloseWindow(int16_t handle, int16_t restore);

// 1 when handle names no open window, else 0.
int16_t IsBadWindow(int16_t handle);

// Draws the edges of the rectangle with boxSet in ColourTable[colour]; the inside is untouched.
int16_t DrawFrame(ScreenPoint topLeft, ScreenPoint bottomRight, const uint8_t* boxSet,
                  uint8_t colour);

// The shadow (when flagged), the cleared inside and the frame of a window. Returns kWindowBadFrame
// when the frame style is invalid and blanks were used, else kWindowOk.
int16_t DrawWindowBox(ScreenPoint topLeft, ScreenPoint bottomRight, uint16_t flags, uint8_t colour);

// The bytes a region of rows x cols cells needs.
int32_t RegionBytes(int16_t rows, int16_t cols);

// Copies the cells of the rectangle row by row, packed, into buffer (size bytes long). Returns
// buffer, or null (copying nothing) when size is too small.
void* SaveRegion(void* buffer, uint16_t size, ScreenPoint topLeft, ScreenPoint bottomRight);
// Copies the cells back; size is not checked.
void RestoreRegion(const void* buffer, uint16_t size, ScreenPoint topLeft, ScreenPoint bottomRight);

// Writes the lines (a list ended by a null entry) of marked-up text into an open window in its
// colour set, placed by the alignment word (codes 1-4 inside the frame, 5-8 on the frame line).
// Returns kWindowOk, kWindowBadHandle, or kWindowTextClipped when any line was cut off.
int16_t WriteWindowLines(const char* const* lines, int16_t handle, uint16_t align);
