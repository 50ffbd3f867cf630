#include "host/terminal_colours.h"

#include <gtest/gtest.h>

namespace host {
namespace {

CellStyle Colour(int foreground, int background) {
  CellStyle s;
  s.foreground = foreground;
  s.background = background;
  return s;
}

TEST(TerminalColours, ColourAttributes) {
  struct Case {
    uint8_t attribute;
    bool blinkEnabled;
    CellStyle style;
  };
  CellStyle blinking = Colour(0xF, 0x1);
  blinking.blink = true;
  const Case cases[] = {
      {0x07, true, Colour(0x7, 0x0)},  {0x1F, false, Colour(0xF, 0x1)},
      {0x9F, true, blinking},           // bit 7 blinks while blinking is on
      {0x9F, false, Colour(0xF, 0x9)},  // and is a bright background when it is off
      {0xF8, false, Colour(0x8, 0xF)}, {0x47, false, Colour(0x7, 0x4)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StyleOf(c.attribute, false, c.blinkEnabled), c.style)
        << std::hex << int(c.attribute) << " blink " << c.blinkEnabled;
}

TEST(TerminalColours, MonochromeAttributes) {
  struct Case {
    uint8_t attribute;
    bool blinkEnabled;
    bool bold, underline, reverse, blink, hidden;
  };
  const Case cases[] = {
      {0x07, true, false, false, false, false, false},  // normal
      {0x0F, true, true, false, false, false, false},   // intense
      {0x01, true, false, true, false, false, false},   // underline
      {0x09, true, true, true, false, false, false},    // intense underline
      {0x70, true, false, false, true, false, false},   // reverse
      {0x78, true, true, false, true, false, false},
      {0xF0, true, false, false, true, true, false},  // blinking reverse
      {0xF0, false, false, false, true, false, false},
      {0x00, true, false, false, false, false, true},  // nothing shown
      {0x88, true, false, false, false, false, true},
      {0x71, true, false, false, false, false, false},  // underline only on black
      {0x17, true, false, false, false, false, false},  // colours mean nothing here
  };
  for (const Case& c : cases) {
    const CellStyle s = StyleOf(c.attribute, true, c.blinkEnabled);
    const std::string what =
        std::to_string(c.attribute) + " blink " + std::to_string(c.blinkEnabled);
    EXPECT_EQ(s.foreground, -1) << what;
    EXPECT_EQ(s.background, -1) << what;
    EXPECT_EQ(s.bold, c.bold) << what;
    EXPECT_EQ(s.underline, c.underline) << what;
    EXPECT_EQ(s.reverse, c.reverse) << what;
    EXPECT_EQ(s.blink, c.blink) << what;
    EXPECT_EQ(s.hidden, c.hidden) << what;
  }
}

TEST(TerminalColours, DepthFromTheTerminalDescription) {
  EXPECT_EQ(ColourDepthFor(1 << 24, false), ColourDepth::Direct);
  EXPECT_EQ(ColourDepthFor(256, true), ColourDepth::Direct);
  EXPECT_EQ(ColourDepthFor(256, false), ColourDepth::Palette256);
  EXPECT_EQ(ColourDepthFor(88, false), ColourDepth::Ansi16);
  EXPECT_EQ(ColourDepthFor(16, false), ColourDepth::Ansi16);
  EXPECT_EQ(ColourDepthFor(8, false), ColourDepth::Ansi8);
  EXPECT_EQ(ColourDepthFor(-1, false), ColourDepth::None);
}

TEST(TerminalColours, TerminalColourNumbers) {
  // PC blue, brown, dark grey and yellow on each kind of terminal.
  EXPECT_EQ(TerminalColour(1, ColourDepth::Direct), 0x0000AA);
  EXPECT_EQ(TerminalColour(6, ColourDepth::Direct), 0xAA5500);
  EXPECT_GE(TerminalColour(0, ColourDepth::Direct), 8) << "below 8 is a classic colour";
  EXPECT_EQ(TerminalColour(1, ColourDepth::Palette256), 19);
  EXPECT_EQ(TerminalColour(1, ColourDepth::Ansi16), 4);
  EXPECT_EQ(TerminalColour(6, ColourDepth::Ansi16), 3);
  EXPECT_EQ(TerminalColour(8, ColourDepth::Ansi16), 8);
  EXPECT_EQ(TerminalColour(14, ColourDepth::Ansi16), 11);
  EXPECT_EQ(TerminalColour(14, ColourDepth::Ansi8), 3);
}

TEST(TerminalColours, NearestPaletteEntriesAreTheNearest) {
  auto distance = [](uint32_t a, uint32_t b) {
    int sum = 0;
    for (int shift : {16, 8, 0}) {
      const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
      sum += d * d;
    }
    return sum;
  };
  // The terminal's system colours (0-15) vary, so only the fixed entries count.
  for (int pc = 0; pc < kPcColours; ++pc) {
    int best = 16;
    for (int i = 16; i < 256; ++i)
      if (distance(Xterm256Rgb(i), kPcPalette[pc]) < distance(Xterm256Rgb(best), kPcPalette[pc]))
        best = i;
    EXPECT_EQ(kPalette256Nearest[pc], best) << "PC colour " << pc;
  }
  EXPECT_EQ(Xterm256Rgb(16), 0x000000u);
  EXPECT_EQ(Xterm256Rgb(196), 0xFF0000u);
  EXPECT_EQ(Xterm256Rgb(145), 0xAFAFAFu);
  EXPECT_EQ(Xterm256Rgb(232), 0x080808u);
  EXPECT_EQ(Xterm256Rgb(255), 0xEEEEEEu);
}

TEST(TerminalColours, FewerColoursGiveWay) {
  CellStyle bright = Colour(0xE, 0x9);  // yellow on bright blue
  CellStyle eight = ForDepth(bright, ColourDepth::Ansi8);
  EXPECT_EQ(eight.foreground, 0x6);
  EXPECT_EQ(eight.background, 0x1);
  EXPECT_TRUE(eight.bold);
  EXPECT_EQ(ForDepth(bright, ColourDepth::Palette256), bright);

  // Without colours, a ground lighter than the text is reverse video, and text in the colour of
  // its ground stays unseen.
  CellStyle none = ForDepth(Colour(0x0, 0x7), ColourDepth::None);
  EXPECT_TRUE(none.reverse);
  EXPECT_EQ(none.foreground, -1);
  EXPECT_FALSE(ForDepth(Colour(0xF, 0x1), ColourDepth::None).reverse);
  EXPECT_TRUE(ForDepth(Colour(0xF, 0x1), ColourDepth::None).bold);
  EXPECT_TRUE(ForDepth(Colour(0x1, 0x1), ColourDepth::None).hidden);
}

}  // namespace
}  // namespace host
