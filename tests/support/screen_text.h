// A text screen read back as a person sees it: every cell's code page 437 character as UTF-8, so
// that a test compares a screen with a literal block that shows the same frames and symbols.
#pragma once

#include <cstdint>
#include <string>

#include "pc/interface/video_bios.h"

namespace testsupport {

// What a cell holding code shows, in UTF-8: the PC's glyphs for the control range and the upper
// half, and a blank for code 0 as the PC draws it.
std::string CellGlyph(uint8_t code);

// Columns first..last of one row of a screen (anything with Char(row, col)), nothing dropped.
template <class Screen>
std::string ScreenColumns(const Screen& screen, int row, int first, int last) {
  std::string text;
  for (int col = first; col <= last; ++col) text += CellGlyph(screen.Char(row, col));
  return text;
}

// Whole rows first..last, blanks at their ends dropped, each ended by "\n".
template <class Screen>
std::string ScreenRows(const Screen& screen, int first, int last) {
  std::string text;
  for (int row = first; row <= last; ++row) {
    std::string line = ScreenColumns(screen, row, 0, pc::kTextColumns - 1);
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  return text;
}

}  // namespace testsupport
