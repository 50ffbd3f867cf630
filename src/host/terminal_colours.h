// How a cell of the PC's text screen looks on a terminal: the 16 colours of the PC (or the
// monochrome adapter's underline, intense and reverse) turned into what the terminal can show.
// Pure functions; the curses calls that use them live in the terminal screen.
#pragma once

#include <array>
#include <cstdint>

namespace host {

// The PC's text colours as 0xRRGGBB, by colour number (attribute nibble): black, blue, green,
// cyan, red, magenta, brown, light grey, and their bright forms.
constexpr std::array<uint32_t, 16> kPcPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
constexpr int kPcColours = int(kPcPalette.size());
constexpr int kBrightBit = 0x08;

// What the terminal can show, best first. Direct: any 24-bit colour. Palette256: the xterm
// palette of 256 colours, whose entries the host may be able to redefine. Ansi16 and Ansi8: the
// classic terminal colours, in their own order (red before blue), bold standing in for bright
// foregrounds where only eight exist.
enum class ColourDepth { Direct, Palette256, Ansi16, Ansi8, None };

// From what the terminal description says: its number of colours and whether it takes direct
// (24-bit) colour numbers.
ColourDepth ColourDepthFor(int colours, bool directColour);

// The entry of the xterm palette of 256 colours nearest to each PC colour; these are the entries
// the host redefines to the exact PC colour when the terminal lets it.
constexpr std::array<int, kPcColours> kPalette256Nearest = {
    16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231,
};

// The RGB value of an entry of the xterm palette of 256 colours, as xterm defines it.
uint32_t Xterm256Rgb(int index);

// The colour number a terminal of this depth is given for PC colour pc (0-15). Ansi8 gives the
// colour without its bright bit (see CellStyle::bold); None gives -1.
int TerminalColour(int pc, ColourDepth depth);

// One cell's look: colours as PC colour numbers, or -1 for the terminal's own default colours
// (the monochrome adapter's look), and the text attributes.
struct CellStyle {
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool underline = false;
  bool reverse = false;
  bool blink = false;
  bool hidden = false;  // the character is not shown: draw a blank
  bool operator==(const CellStyle&) const = default;
};

// The look of a PC attribute byte. A colour adapter shows bit 7 as blink while blinkEnabled and
// as a bright background otherwise. A monochrome adapter knows only underline (foreground 1 on
// black), intense (bit 3), reverse (70h) and blank (00h, 08h, 80h, 88h); everything else is plain
// text.
CellStyle StyleOf(uint8_t attribute, bool monochrome, bool blinkEnabled);

// The same look on a terminal of this depth: where bright colours must give way (Ansi8 shows a
// bright foreground as bold and a bright background as the plain colour) or colours are missing
// altogether (None shows a background brighter than the text as reverse video).
CellStyle ForDepth(CellStyle style, ColourDepth depth);

}  // namespace host
