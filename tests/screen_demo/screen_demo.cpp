// A small DOS program for trying the host's front ends before the installer exists: it draws
// framed windows with shadows and marked-up text through the screen library, shows the cursor,
// and echoes the KeyCode of every key it reads until Esc ends it; F5 to F8 open the dialogs of
// dialog_demo.h instead, and F9 sounds the refusal beep besides. It takes the host's command
// line (screen_demo -A DIR -C DIR [--headless --keys ...]).
//
// The layout is fixed, so that tests can look for things where they belong:
//   row 0          title on light grey
//   rows 1-24      a shaded backdrop in white on blue
//   rows 3-11      "Windows" window, double frame and shadow, cols 4-47, black on light grey
//   rows 3-9       "Bright" window, single frame and shadow, cols 52-75, bright white ground
//   rows 14-20     "Keys" window, single frame and shadow, cols 4-63; the dialog keys on row 18,
//                  the cursor waits on row 19
//   row 23         attributes a monochrome adapter shows as underline, intense and reverse
#include <cstdint>
#include <cstdio>
#include <string>

#include "crt/streams.h"
#include "dialog_demo.h"
#include "dialogs/choice_group.h"
#include "host/host_main.h"
#include "screen/colours.h"
#include "screen/cursor.h"
#include "screen/direct_output.h"
#include "screen/display.h"
#include "screen/input.h"
#include "screen/key_codes.h"
#include "screen/markup.h"
#include "screen/windows.h"

namespace {

constexpr uint8_t kTitleAttr = 0x70;
constexpr uint8_t kBackdropAttr = 0x17;
constexpr uint8_t kBackdropChar = 0xB0;  // light shade, so that a shadow shows on it
constexpr int16_t kLastRow = kScreenRows - 1;
constexpr KeyCode kBeepKey = 195;  // F9
constexpr int16_t kLastCol = kScreenColumns - 1;

// Colour sets of the library's table: black on light grey with emphasis (12), and one whose
// ground is bright white once blinking is off (2).
constexpr uint8_t kWindowColour = ColourIndex(kDialogColourSet, kColourNormal);
constexpr uint8_t kBrightColour = ColourIndex(2, kColourNormal);
constexpr uint8_t kKeysColour = ColourIndex(1, kColourNormal);

constexpr ScreenPoint kWindowsOrigin{4, 3}, kWindowsSize{44, 9};
constexpr ScreenPoint kBrightOrigin{52, 3}, kBrightSize{24, 7};
constexpr ScreenPoint kKeysOrigin{4, 14}, kKeysSize{60, 7};
constexpr uint16_t kTopLeftAlign = MakeAlign(kAlignTop, kAlignLeft);
constexpr uint16_t kCentreAlign = MakeAlign(kAlignCentre, kAlignCentre);

// Lines inside the keys window (absolute rows) and where the cursor waits.
constexpr int16_t kLastKeyRow = 16;
constexpr int16_t kHistoryRow = 17;
constexpr int16_t kDialogKeysRow = 18;
constexpr int16_t kPromptRow = 19;
constexpr int16_t kKeysTextCol = 6;
constexpr int16_t kKeysTextWidth = 56;
constexpr size_t kHistoryKeys = 12;

struct AttributeSample {
  const char* text;
  uint8_t attr;
};
constexpr int16_t kSampleRow = 23;
constexpr int16_t kSampleCol = 4;
constexpr AttributeSample kSamples[] = {
    {" underline ", 0x01},
    {" intense ", 0x0F},
    {" reverse ", 0x70},
};

const char* const kWindowsLines[] = {
    "Double frame, drop shadow",
    "~a?3Emphasis~a?? in role 3 of the set",
    "~a?1Current~a?? in role 1, ~a?2greyed~a?? in 2",
    "Box: \xDA\xC4\xBF \xC9\xCD\xBB \xB0\xB1\xB2\xDB \xFB \x18\x19\x1A\x1B",
    nullptr,
};
const char* const kBrightLines[] = {
    "Blinking off:",
    "bright backgrounds",
    nullptr,
};

int16_t Open(ScreenPoint origin, ScreenPoint size, uint16_t frame, uint8_t colour) {
  int16_t handle = kNoWindow;
  OpenWindow(&handle, origin, size, kTopLeftAlign, uint16_t(frame | kWindowShadow), nullptr,
             nullptr, colour);
  return handle;
}

// Writes text at (row, col) in attr, padded with blanks to width cells.
void PutField(int16_t row, int16_t col, const std::string& text, int16_t width, uint8_t attr) {
  std::string field = text.substr(0, size_t(width));
  field.resize(size_t(width), ' ');
  SetPos(row, col);
  PutStrAttr(field.c_str(), attr);
}

uint8_t KeysAttr() {
  return ColourTable[kKeysColour];
}

void ShowKey(int count, KeyCode key, uint8_t scan, const std::string& history) {
  char line[64];
  std::snprintf(line, sizeof line, "Key %d: %u (scan %02Xh)", count, unsigned(key), unsigned(scan));
  PutField(kLastKeyRow, kKeysTextCol, line, kKeysTextWidth, KeysAttr());
  std::string keys = "Keys:";
  keys += history;
  PutField(kHistoryRow, kKeysTextCol, keys, kKeysTextWidth, KeysAttr());
}

void ShowCursor() {
  SetCursorShape(kUnderlineCursorShape);
  SetCursorPos(uint8_t(kPromptRow), uint8_t(kKeysTextCol + 8));
  CursorOn();
}

void DrawScreen() {
  DetectDisplay();
  SetBlink(false);
  ClearRegion(kTitleAttr, {0, 0}, {kLastCol, 0});
  SetPos(0, 0);
  PutStrAttr(" screen_demo: windows, shadows, markup and keys", kTitleAttr);
  SetPos(1, 0);
  RepeatChar(kBackdropChar, uint16_t(kScreenColumns * kLastRow), kBackdropAttr);

  WriteWindowLines(kWindowsLines, Open(kWindowsOrigin, kWindowsSize, kFrameDouble, kWindowColour),
                   kTopLeftAlign);
  WriteWindowLines(kBrightLines, Open(kBrightOrigin, kBrightSize, kFrameSingle, kBrightColour),
                   kCentreAlign);
  SetPos(kSampleRow, kSampleCol);
  for (const AttributeSample& sample : kSamples) PutStrAttr(sample.text, sample.attr);
  Open(kKeysOrigin, kKeysSize, kFrameSingle, kKeysColour);
  PutField(kLastKeyRow, kKeysTextCol, "Press keys; Esc ends.", kKeysTextWidth, KeysAttr());
  PutField(kDialogKeysRow, kKeysTextCol, kDialogDemoKeys, kKeysTextWidth, KeysAttr());
  PutField(kPromptRow, kKeysTextCol, "Cursor:", kKeysTextWidth, KeysAttr());
  ShowCursor();
}

int ScreenDemo() {
  DrawScreen();
  std::string history;
  int count = 0;
  for (;;) {
    if (!PollEvent()) continue;
    const KeyCode key = GetEventKey();
    if (key == kKeyEsc) break;
    if (IsDialogDemoKey(key)) {
      PutField(kLastKeyRow, kKeysTextCol, RunDialogDemo(key), kKeysTextWidth, KeysAttr());
      ShowCursor();
      continue;
    }
    if (key == kBeepKey) ErrorBeep();
    ++count;
    history += " " + std::to_string(key);
    while (history.size() > kHistoryKeys * 4) history.erase(0, history.find(' ', 1));
    ShowKey(count, key, GetEventScanCode(), history);
  }
  CursorOff();
  crt::Printf("screen_demo: Esc after %d keys\n", count);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return host::HostMain(argc, argv, ScreenDemo);
}
