#include "dialogs/message_box.h"

#include <cstdint>

#include "crt/module_state.h"
#include "dialogs/choice_group.h"
#include "dosutil/system_services.h"
#include "screen/colours.h"
#include "screen/key_codes.h"
#include "screen/markup.h"
#include "screen/windows.h"

#ifndef INSTMENU_MAKER_NOTICE
#error "INSTMENU_MAKER_NOTICE must name the text of the maker's notice title"
#endif

const char* const kMakerNoticeText = INSTMENU_MAKER_NOTICE;

const char* const kMessageTitles[kMessageTitleCount] = {
    "",
    "~a?3 Request for Information ~a??",
    "~a?3 For Your Information ~a??",
    "~a?3 Please Wait ~a??",
    "~a?3 System Error ~a??",
    // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): the maker's notice goes inside the title
    "~a?3 " INSTMENU_MAKER_NOTICE " ~a??",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
};

const char* const kMessageButtonLabels[2] = {"  Ok  ", "Cancel"};

namespace {

// The window is centred on this cell.
constexpr int16_t kCentreColumn = 39;
constexpr int16_t kCentreRow = 12;
// Width: the button row (10 columns a button, less the gap after the last) or the widest line,
// plus the frame and side margins; height: the lines, the three rows of the buttons and the frame.
constexpr int16_t kButtonPitch = 10;
constexpr int16_t kButtonGap = 2;
constexpr int16_t kSideMargins = 12;
constexpr int16_t kButtonRows = 3;
constexpr int16_t kFrameRows = 2;
constexpr int16_t kMinWidth = 30;
constexpr int16_t kMaxWidth = 78;
constexpr int16_t kMinHeight = 7;
constexpr int16_t kMaxHeight = 21;
// Double frame and a drop shadow.
constexpr uint16_t kMessageWindowShadow = 0x4000;
static_assert((kMessageWindowShadow & kWindowShadow) != 0);
constexpr uint16_t kMessageWindowFlags = kFrameDouble | kMessageWindowShadow;

// Buttons are 8 x 3 boxes whose bottom line lies just above the window's bottom frame line: one
// centred on the centre column, or two side by side, kButtonPitch apart.
constexpr int kMaxButtons = 3;
constexpr int16_t kButtonWidth = 7;
constexpr int16_t kButtonHeight = 2;
constexpr int16_t kSingleButtonOffset = 4;
constexpr int16_t kPairOffset = 9;
constexpr int16_t kButtonRowsAboveFrame = 3;

// The caller's style bits MessageBoxOkCancel keeps: do-not-wait, bit 15, the current button, the
// title and the unavailable buttons.
constexpr uint16_t kOkCancelKeptStyle =
    kMessageNoWait | kMessageHighBit | kMessageCurrentMask | 0x00FF;

struct MessageBoxModule {
  int16_t window = kNoWindow;
  bool open = false;
  int16_t group = kReservedChoiceGroup;
  int16_t width = 0;
  int16_t height = 0;
  ScreenPoint topLeft;
  ScreenPoint bottomRight;
  Choice buttons[kMaxButtons] = {};
};

MessageBoxModule& State() {
  return crt::ModuleState<MessageBoxModule>();
}

const char* const kNoLines[] = {nullptr};

// The hot keys of button i: its label's first non-blank character, then Esc on the Esc button, or
// Esc and line feed for the only button.
void ButtonKeys(const char* label, bool only, bool esc, char keys[kChoiceKeyBufferSize]) {
  int n = 0;
  for (const char* p = label; p && *p; ++p) {
    if (*p != ' ') {
      keys[n++] = *p;
      break;
    }
  }
  if (only || esc) keys[n++] = char(kKeyEsc);
  if (only) keys[n++] = char(kKeyLineFeed);
  keys[n] = '\0';
}

// The answer of a box that could not be shown: what Esc would have chosen, so that no question is
// taken as accepted unseen.
int16_t UnseenAnswer(int16_t count, uint16_t style) {
  if (count == 1) return 0;
  const int16_t esc = int16_t((style & kMessageEscMask) >> kMessageEscShift);
  return esc < count ? esc : int16_t((style >> kMessageCurrentShift) & 1);
}

int16_t RunBox(const char* const* lines, uint8_t colour, const char* const* labels, int16_t count,
               uint16_t style) {
  style = uint16_t((style & ~kMessageButtonCountMask) | (count << kMessageButtonCountShift));
  MessageWindowOpen(lines, colour, style);
  MessageBoxModule& st = State();
  if (st.window == kNoWindow) {
    // Buttons drawn without their window could never be taken off the screen again.
    MessageWindowClose();
    return (style & kMessageNoWait) ? kReservedChoiceGroup : UnseenAnswer(count, style);
  }

  ChoiceGroupAttach(&st.group, st.buttons, uint16_t(count), colour, st.topLeft, st.bottomRight);
  const int16_t escButton = int16_t((style & kMessageEscMask) >> kMessageEscShift);
  for (int16_t i = 0; i < count; ++i) {
    const int16_t col = count == 1 ? int16_t(kCentreColumn - kSingleButtonOffset)
                                   : int16_t(kCentreColumn - kPairOffset + kButtonPitch * i);
    const int16_t row = int16_t(st.bottomRight.row - kButtonRowsAboveFrame);
    uint16_t flags = kChoiceRaised;
    if (style & (kMessageButtonUnavailable << i)) flags |= kChoiceUnavailable;
    ChoiceSet(st.group, i, labels[i], col, row, kButtonWidth, kButtonHeight, flags);

    char keys[kChoiceKeyBufferSize];
    ButtonKeys(labels[i], count == 1, i == escButton, keys);
    const int16_t other = count == 1 ? kLinkLeave : int16_t(1 - i);
    ChoiceSetKeys(st.group, i, keys, other, other, other, other);
  }
  const int16_t current = count == 2 ? int16_t((style >> kMessageCurrentShift) & 1) : 0;
  ChoiceGroupSetCurrent(st.group, current, 0, int16_t(count - 1), kGroupShadow);

  if (style & kMessageNoWait) {
    ChoiceGroupDraw(st.group);
    return st.group;
  }
  const HelpKeyHook hook = GetHelpKeyHook();
  SetHelpKeyHook(nullptr);
  ChoiceGroupRun(st.group, 0);
  int16_t chosen = current;
  ChoiceGroupGetCurrent(st.group, &chosen);
  MessageWindowClose();
  SetHelpKeyHook(hook);
  return chosen;
}

}  // namespace

int16_t MessageWindowOpen(const char* const* lines, uint8_t colour, uint16_t style) {
  MessageWindowClose();
  if (lines == nullptr) lines = kNoLines;
  MessageBoxModule& st = State();

  const int16_t buttons = int16_t((style & kMessageButtonCountMask) >> kMessageButtonCountShift);
  int16_t width = buttons > 0 ? int16_t(kButtonPitch * buttons - kButtonGap) : 0;
  int16_t height = 0;
  for (const char* const* line = lines; *line != nullptr; ++line) {
    width = MaxInt(width, MarkupWidth(*line));
    if (height < kMaxHeight) ++height;
  }
  if (buttons > 0) height = int16_t(height + kButtonRows);
  width = int16_t(width + kSideMargins);
  height = int16_t(height + kFrameRows);
  const char* title = kMessageTitles[style & kMessageTitleMask];
  if ((style & kMessageTitleMask) != kTitleNone) width = MaxInt(width, MarkupWidth(title));
  st.width = ClampInt(width, kMinWidth, kMaxWidth);
  st.height = ClampInt(height, kMinHeight, kMaxHeight);

  const ScreenPoint origin{kCentreColumn, kCentreRow};
  const ScreenPoint size{st.width, st.height};
  const uint16_t centred = MakeAlign(kAlignCentre, kAlignCentre);
  const uint8_t windowColour = ColourIndex(uint8_t(colour & 0x0F), kColourNormal);
  if (OpenWindow(&st.window, origin, size, centred, kMessageWindowFlags, &st.topLeft,
                 &st.bottomRight, windowColour) != kWindowOk) {
    OpenWindow(&st.window, origin, size, centred, kMessageWindowFlags, &st.topLeft, &st.bottomRight,
               windowColour);
  }
  st.open = true;
  WriteWindowLines(lines, st.window, MakeAlign(kAlignTop, kAlignCentre));
  const char* const titleLines[] = {title, nullptr};
  WriteWindowLines(titleLines, st.window, MakeAlign(kAlignBottomEdge, kAlignCentre));
  return st.window;
}

void MessageWindowClose() {
  MessageBoxModule& st = State();
  if (!st.open) return;
  constexpr int16_t kRestoreScreen = 1;
  if (st.window != kNoWindow) CloseWindow(st.window, kRestoreScreen);
  ChoiceGroupFree(kReservedChoiceGroup);
  st.window = kNoWindow;
  st.open = false;
}

int16_t MessageBox1(const char* const* lines, uint8_t colour, const char* label, uint16_t style) {
  const char* const labels[] = {label};
  return RunBox(lines, colour, labels, 1, style);
}

int16_t MessageBox2(const char* const* lines, uint8_t colour, const char* label0,
                    const char* label1, uint16_t style) {
  const char* const labels[] = {label0, label1};
  return RunBox(lines, colour, labels, 2, style);
}

int16_t MessageBoxOk(const char* const* lines, uint8_t colour, uint16_t style) {
  return MessageBox1(lines, colour, kMessageButtonLabels[kButtonOk], style);
}

int16_t MessageBoxOkCancel(const char* const* lines, uint8_t colour, uint16_t style) {
  const uint16_t boxStyle =
      uint16_t((style & kOkCancelKeptStyle) | (kButtonCancel << kMessageEscShift));
  return MessageBox2(lines, colour, kMessageButtonLabels[kButtonOk],
                     kMessageButtonLabels[kButtonCancel], boxStyle);
}
