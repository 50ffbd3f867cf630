// Texts with layout and colour codes introduced by a tilde:
//   ~aXY          switch to colour index XY ("~a?3": entry 3 of the current set; "~a??" back to
//                 the entry in force before the last ~a)
//   ~cXY ~c+XY ~c-XY   move the pen to column XY, or XY columns right or left
//   ~rXY ~r+XY ~r-XY   the same for the pen row
//   ~l            next line, starting at the column where the text just written began
//   ~sXY          skip XY columns
//   ~nXYc         XY copies of the character c
//   ~x            any other character x as it stands ("~~" is one tilde)
// XY are two hexadecimal digits; in PutMarkup a '?' as the first digit stands for the current
// colour set and as the second for the remembered entry. Code letters may be either case.
#pragma once

#include <cstdint>

constexpr char kMarkupEscape = '~';

// Writes text at (row, col) through the clip rectangle, starting in colour index colour (0: entry
// 0 of the current colour set). Returns kPutClipped when any piece was cut off, else kPutWhole;
// the write position is left after the last piece written.
int16_t PutMarkup(int16_t row, int16_t col, const char* text, uint8_t colour);

// The number of columns a single-line text occupies: ~a adds nothing, ~n and ~s add their
// count, any other escaped character counts as one. ~c, ~r and ~l are not understood here.
int16_t MarkupWidth(const char* text);
