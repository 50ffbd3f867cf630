// Message boxes: a centred, double-framed window with a drop shadow that shows lines of text, a
// title on its bottom frame line and one or two push buttons below the text. The same window
// without buttons is the message window that stays while the program works.
//
// One message box or window exists at a time: the module owns one window, the reserved choice
// group and three button choices. The lines (markup, a list ended by a null entry) stay the
// caller's.
#pragma once

#include <cstdint>

// Style word bits.
constexpr uint16_t kMessageTitleMask = 0x000F;          // index into kMessageTitles
constexpr uint16_t kMessageButtonUnavailable = 0x0010;  // shifted left by the button number
constexpr uint16_t kMessageButtonCountShift = 8;        // set by the boxes themselves
constexpr uint16_t kMessageButtonCountMask = 0x0300;
constexpr uint16_t kMessageCurrentShift = 10;  // the button current when the box is shown
constexpr uint16_t kMessageCurrentMask = 0x0C00;
constexpr uint16_t kMessageEscShift = 12;  // the button that answers Esc
constexpr uint16_t kMessageEscMask = 0x3000;
constexpr uint16_t kMessageNoWait = 0x4000;  // draw the buttons and return the group at once
constexpr uint16_t kMessageHighBit = 0x8000;

// Title numbers.
constexpr uint16_t kTitleNone = 0;
constexpr uint16_t kTitleRequest = 1;
constexpr uint16_t kTitleInformation = 2;
constexpr uint16_t kTitlePleaseWait = 3;
constexpr uint16_t kTitleSystemError = 4;
constexpr uint16_t kTitleMakerNotice = 5;
constexpr int kMessageTitleCount = 16;

// The text of title number 5, a build-time setting.
extern const char* const kMakerNoticeText;
// Markup titles drawn centred on the bottom frame line, in the hot-key role of the colour set.
extern const char* const kMessageTitles[kMessageTitleCount];

// The labels of the fixed-label boxes, six characters to fill a button.
constexpr int kButtonOk = 0;
constexpr int kButtonCancel = 1;
extern const char* const kMessageButtonLabels[2];

// Opens the message window (closing any open one first) and returns its window handle, or -1
// when no window could be opened. Callers pass 0 in the button count bits.
int16_t MessageWindowOpen(const char* const* lines, uint8_t colour, uint16_t style);
// Closes the message window (and frees the reserved group) if one is open.
void MessageWindowClose();

// The boxes answer the number of the chosen button; with kMessageNoWait they draw the box and
// answer the reserved group's number instead, and the caller runs the group and closes the box.
int16_t MessageBox1(const char* const* lines, uint8_t colour, const char* label, uint16_t style);
int16_t MessageBox2(const char* const* lines, uint8_t colour, const char* label0,
                    const char* label1, uint16_t style);
// One "  Ok  " button; answers kButtonOk.
int16_t MessageBoxOk(const char* const* lines, uint8_t colour, uint16_t style);
// "  Ok  " and "Cancel", Esc on Cancel; answers kButtonOk or kButtonCancel.
int16_t MessageBoxOkCancel(const char* const* lines, uint8_t colour, uint16_t style);
