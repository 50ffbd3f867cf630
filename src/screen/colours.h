// Where every attribute of the library comes from, and the rectangle text output is held to.
//
// ColourTable holds 16 colour sets of 16 attributes; a colour index is set * 16 + role. The
// current colour set and the clip rectangle are shared by all callers: whoever changes them for a
// window puts the previous values back afterwards.
#pragma once

#include <cstdint>

#include "screen/direct_output.h"

constexpr int kColourSets = 16;
constexpr int kColoursPerSet = 16;

// Roles within a colour set.
constexpr uint8_t kColourNormal = 0;
constexpr uint8_t kColourCurrent = 1;
constexpr uint8_t kColourGreyed = 2;
constexpr uint8_t kColourHotKey = 3;

// The colour sets the installer uses for its dialogs, the copying status and its message boxes.
constexpr uint8_t kDialogColourSet = 12;
constexpr uint8_t kStatusColourSet = 13;
constexpr uint8_t kMessageColourSet = 14;

// The colour index of a role in a set.
constexpr uint8_t ColourIndex(uint8_t set, uint8_t role) {
  return uint8_t(set * kColoursPerSet + role);
}

extern const uint8_t ColourTable[kColourSets * kColoursPerSet];

// Makes n the current colour set when it is 0-15 (any other value only asks) and returns the set
// that was current before.
uint8_t SetColourSet(int16_t n);

// The clip rectangle, corners included; initially the whole screen.
int16_t SetClip(ScreenPoint topLeft, ScreenPoint bottomRight);
int16_t GetClip(ScreenPoint* topLeft, ScreenPoint* bottomRight);

// How far row (col) lies outside the clip rectangle: negative above (left of) it, positive below
// (right of) it, 0 inside.
int16_t ClipRowDistance(int16_t row);
int16_t ClipColDistance(int16_t col);

// PutClipped: 0 when the whole text was inside the clip rectangle.
constexpr int16_t kPutWhole = 0;
constexpr int16_t kPutClipped = 1;

// Writes the part of text that lies inside the clip rectangle at the write position, in attr,
// and leaves the write position just after the whole text (row, col + length), whatever was cut.
int16_t PutClipped(const char* text, uint16_t attr);
