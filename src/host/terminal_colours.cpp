#include "host/terminal_colours.h"

namespace host {

namespace {

constexpr int kDirectColours = 1 << 24;
constexpr int kMinPalette256 = 256;
constexpr int kMinAnsi16 = 16;
constexpr int kMinAnsi8 = 8;

// PC colour numbers are blue-green-red from the low bit, terminal colours red-green-blue.
constexpr std::array<int, kPcColours> kPcToAnsi = {0, 4,  2,  6,  1, 5,  3,  7,
                                                   8, 12, 10, 14, 9, 13, 11, 15};
constexpr int kAnsiBaseColours = 8;

// Terminal descriptions for direct colour treat colour numbers below 8 as the classic colours,
// so PC black goes out as the darkest value above them.
constexpr uint32_t kDirectBlack = 0x000008;

// The system colours 0-15 of xterm; terminals differ here, which is why the host never picks them.
constexpr std::array<uint32_t, 16> kXtermSystem = {
    0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
    0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};
constexpr int kCubeFirst = 16;
constexpr int kCubeSide = 6;
constexpr int kGreyFirst = kCubeFirst + kCubeSide * kCubeSide * kCubeSide;  // 232
constexpr std::array<uint32_t, kCubeSide> kCubeLevels = {0, 95, 135, 175, 215, 255};
constexpr uint32_t kGreyStart = 8;
constexpr uint32_t kGreyStep = 10;

constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kColourMask = 0x07;
constexpr uint8_t kMonoUnderlineColour = 0x01;
constexpr uint8_t kMonoReverseBackground = 0x07;

int Luma(int pc) {
  const uint32_t rgb = kPcPalette[pc];
  return int(((rgb >> 16) & 0xFF) * 3 + ((rgb >> 8) & 0xFF) * 6 + (rgb & 0xFF));
}

CellStyle MonochromeStyle(uint8_t attribute, bool blinkEnabled) {
  CellStyle style;
  const uint8_t foreground = attribute & kColourMask;
  const uint8_t background = (attribute >> 4) & kColourMask;
  style.blink = blinkEnabled && (attribute & kBlinkBit);
  if (foreground == 0 && background == 0) {
    style.hidden = true;
    style.blink = false;
    return style;
  }
  style.bold = attribute & kBrightBit;
  if (background == kMonoReverseBackground && foreground == 0)
    style.reverse = true;
  else if (background == 0 && foreground == kMonoUnderlineColour)
    style.underline = true;
  return style;
}

}  // namespace

ColourDepth ColourDepthFor(int colours, bool directColour) {
  if (directColour || colours >= kDirectColours) return ColourDepth::Direct;
  if (colours >= kMinPalette256) return ColourDepth::Palette256;
  if (colours >= kMinAnsi16) return ColourDepth::Ansi16;
  if (colours >= kMinAnsi8) return ColourDepth::Ansi8;
  return ColourDepth::None;
}

uint32_t Xterm256Rgb(int index) {
  if (index < kCubeFirst) return kXtermSystem[index];
  if (index < kGreyFirst) {
    const int cube = index - kCubeFirst;
    const int r = cube / (kCubeSide * kCubeSide), g = cube / kCubeSide % kCubeSide,
              b = cube % kCubeSide;
    return kCubeLevels[r] << 16 | kCubeLevels[g] << 8 | kCubeLevels[b];
  }
  const uint32_t grey = kGreyStart + kGreyStep * uint32_t(index - kGreyFirst);
  return grey << 16 | grey << 8 | grey;
}

int TerminalColour(int pc, ColourDepth depth) {
  switch (depth) {
    case ColourDepth::Direct:
      return kPcPalette[pc] == 0 ? int(kDirectBlack) : int(kPcPalette[pc]);
    case ColourDepth::Palette256:
      return kPalette256Nearest[pc];
    case ColourDepth::Ansi16:
      return kPcToAnsi[pc];
    case ColourDepth::Ansi8:
      return kPcToAnsi[pc] % kAnsiBaseColours;
    case ColourDepth::None:
      break;
  }
  return -1;
}

CellStyle StyleOf(uint8_t attribute, bool monochrome, bool blinkEnabled) {
  if (monochrome) return MonochromeStyle(attribute, blinkEnabled);
  CellStyle style;
  style.foreground = attribute & 0x0F;
  style.background = (attribute >> 4) & kColourMask;
  if (attribute & kBlinkBit) {
    if (blinkEnabled)
      style.blink = true;
    else
      style.background |= kBrightBit;
  }
  return style;
}

CellStyle ForDepth(CellStyle style, ColourDepth depth) {
  if (style.foreground < 0) return style;
  switch (depth) {
    case ColourDepth::Direct:
    case ColourDepth::Palette256:
    case ColourDepth::Ansi16:
      return style;
    case ColourDepth::Ansi8:
      style.bold = style.bold || (style.foreground & kBrightBit);
      style.foreground &= ~kBrightBit;
      style.background &= ~kBrightBit;
      return style;
    case ColourDepth::None:
      break;
  }
  style.bold = style.bold || (style.foreground & kBrightBit);
  style.reverse = Luma(style.background) > Luma(style.foreground);
  style.hidden = style.foreground == style.background;
  style.foreground = style.background = -1;
  return style;
}

}  // namespace host
