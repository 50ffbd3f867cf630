// Text the host lays out on the terminal by display width: how many columns a character takes,
// host text (file names, labels, notes) made safe and ready to draw, and cutting it to a width.
// None of it depends on the process's locale, so the layout is the same in every test.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// What the terminal's locale lets the host send: any Unicode character as UTF-8, or ASCII alone
// (every other character gets an ASCII stand-in).
enum class Charset { Unicode, Ascii };

// The columns a character takes on a terminal: 1, or 2 for East Asian wide characters and
// emoji; 0 for a mark that joins the character before it; -1 for one no terminal shows
// (controls, unassigned code points).
int CharacterWidth(char32_t c);

// The ASCII stand-in of a code page 437 code: box drawing as + - | =, blocks and shades as
// # : ., accented letters as their base letter.
char Cp437Ascii(uint8_t code);
// The same for any character: ASCII as it stands, what code page 437 has by its stand-in, a few
// signs of the host's own (the ellipsis, the multiplication sign), '?' for the rest.
char AsciiStandIn(char32_t c);

// Host text (UTF-8) as the characters to draw: controls (which a terminal would obey) and
// unprintable characters become '?', bytes that are no UTF-8 become U+FFFD, marks that join the
// character before them are dropped, and under Ascii every character is its ASCII stand-in.
// So every character of the result takes one or two columns.
std::u32string HostText(std::string_view utf8, Charset charset);

// The columns text takes; text as HostText gives it.
int TextWidth(std::u32string_view text);

// text cut to at most width columns, ending in the ellipsis when it was cut; a wide character
// that would cross the limit is left out whole.
std::u32string FitText(std::u32string_view text, int width, Charset charset);

// The mark at the end of cut text: one column.
char32_t Ellipsis(Charset charset);

}  // namespace host
