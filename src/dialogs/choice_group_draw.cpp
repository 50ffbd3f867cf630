// How choices look: frames by role, hot-key marks, the cleared inside of a box, the window over a
// group, the status line that shows the current choice's help, and the refusal beep.
#include <cstdint>
#include <cstring>

#include "dialogs/choice_group.h"
#include "dialogs/choice_group_table.h"
#include "screen/clip_colour_guard.h"
#include "screen/colours.h"
#include "screen/input.h"
#include "screen/markup.h"
#include "screen/windows.h"

const uint8_t kDoubleFrameSet[kChoiceFrameSize] = {201, 187, 200, 188, 205, 205, 186, 186};
const uint8_t kRaisedFrameSet[kChoiceFrameSize] = {218, 183, 212, 188, 196, 205, 179, 186};
const uint8_t kSingleFrameSet[kChoiceFrameSize] = {218, 191, 192, 217, 196, 196, 179, 179};

namespace {

constexpr uint16_t kErrorBeepHighHz = 2092;
constexpr uint16_t kErrorBeepLowHz = 1760;
constexpr uint16_t kErrorBeepDuration = 6;

uint8_t RoleOf(const ChoiceGroup& g, int16_t index) {
  const Choice& c = g.choices[index];
  if (c.flags & (kChoiceUnavailable | kChoiceGreyed)) return kColourGreyed;
  return index == g.current ? kColourCurrent : kColourNormal;
}

const uint8_t* FrameSetOf(const ChoiceGroup& g, int16_t index) {
  if (index == g.current) return kDoubleFrameSet;
  return (g.choices[index].flags & kChoiceRaised) ? kRaisedFrameSet : kSingleFrameSet;
}

// Writes the character at markPos of text again, in the hot-key role, when the text still reaches
// that far (a text replaced after its keys were set may be shorter).
void DrawMark(const Choice& c, uint8_t colour, int16_t row, int16_t col) {
  const int position = c.markPos & kMarkPosMask;
  if (position == 0 || strnlen(c.text, kMarkScanLength) < size_t(position)) return;
  const char mark[] = {c.text[position - 1], '\0'};
  SetPos(row, int16_t(col + position - 1));
  PutClipped(mark, ColourTable[ColourIndex(colour, kColourHotKey)]);
}

}  // namespace

int16_t ChoiceDraw(int16_t group, int16_t index, uint16_t) {
  ChoiceGroup* g = UsedChoiceGroup(group);
  const Choice* c = g ? ChoiceAt(*g, index) : nullptr;
  if (c == nullptr) return kChoiceOutOfRange;
  if (c->text == nullptr) return kChoiceOk;

  const int16_t inset = (g->style & kGroupShadow) ? 1 : 0;
  const ClipColourGuard guard(g->colour, {g->left, g->top},
                              {int16_t(g->right - inset), int16_t(g->bottom - inset)});

  const uint8_t role = RoleOf(*g, index);
  const uint8_t colour = ColourIndex(g->colour, role);
  int16_t row = c->y;
  int16_t col = c->x;
  if ((g->style & kGroupPlain) == 0 && (c->flags & kChoicePlain) == 0) {
    DrawFrame({c->x, c->y}, {c->x2, c->y2}, FrameSetOf(*g, index), colour);
    col = int16_t(c->x + 1);
    if ((c->flags & kChoiceTextOnFrame) == 0) row = int16_t(c->y + 1);
  }
  PutMarkup(row, col, c->text, colour);
  if (role == kColourNormal) DrawMark(*c, g->colour, row, col);
  if (index == g->current) ShowStatusText(c->helpText);
  return kChoiceOk;
}

int16_t ChoiceGroupDraw(int16_t group) {
  ChoiceGroup* g = UsedChoiceGroup(group);
  if (g == nullptr) return kChoiceOutOfRange;
  for (int16_t i = 0; i < int16_t(g->count); ++i) ChoiceDraw(group, i, 0);
  return kChoiceOk;
}

int16_t ChoiceClear(int16_t group, int16_t index) {
  ChoiceGroup* g = UsedChoiceGroup(group);
  const Choice* c = g ? ChoiceAt(*g, index) : nullptr;
  if (c == nullptr) return kChoiceOutOfRange;
  // A box less than three cells high or wide has no inside to clear.
  if (c->x2 - c->x < 2 || c->y2 - c->y < 2) return kChoiceOk;
  ScrollUp(0, ColourTable[ColourIndex(g->colour, kColourGreyed)], int16_t(c->y + 1),
           int16_t(c->x + 1), int16_t(c->y2 - 1), int16_t(c->x2 - 1));
  return kChoiceOk;
}

int16_t ChoiceGroupOpenWindow(int16_t group, int16_t* window) {
  *window = kNoWindow;
  ChoiceGroup* g = UsedChoiceGroup(group);
  if (g == nullptr) return kChoiceOutOfRange;
  const uint16_t flags = uint16_t(kFrameDouble | ((g->style & kGroupShadow) ? kWindowShadow : 0));
  return OpenWindow(window, {g->left, g->top},
                    {int16_t(g->right - g->left + 1), int16_t(g->bottom - g->top + 1)},
                    MakeAlign(kAlignTop, kAlignLeft), flags, nullptr, nullptr,
                    ColourIndex(g->colour, kColourNormal));
}

int16_t ChoiceGroupCloseWindow(int16_t window) {
  constexpr int16_t kRestoreScreen = 1;
  return CloseWindow(window, kRestoreScreen);
}

void SetStatusLine(int16_t column, int16_t row, int16_t width, uint8_t colour) {
  StatusLineSettings& s = ChoiceGroups().statusLine;
  s.column = column;
  s.row = row;
  s.width = width;
  s.colour = uint8_t(colour & 0x0F);
}

void ShowStatusText(const char* text) {
  const StatusLineSettings s = ChoiceGroups().statusLine;
  if (s.width <= 0) return;
  const int16_t end = int16_t(s.column + s.width);
  ScreenPoint clipTopLeft;
  ScreenPoint clipBottomRight;
  GetClip(&clipTopLeft, &clipBottomRight);
  SetClip({s.column, s.row}, {int16_t(end - 1), s.row});

  const uint8_t colour = ColourIndex(s.colour, kColourNormal);
  int16_t padFrom = s.column;
  if (text != nullptr && text[0] != '\0') {
    PutMarkup(s.row, s.column, text, colour);
    int16_t row = 0;
    GetPos(&row, &padFrom);
  }
  // The clip keeps the blanks on the line, so they never need to be more than a screen wide.
  char blanks[kScreenColumns + 1];
  const int16_t pad = end - padFrom > kScreenColumns ? kScreenColumns : int16_t(end - padFrom);
  if (pad > 0) {
    std::memset(blanks, ' ', size_t(pad));
    blanks[pad] = '\0';
    PutMarkup(s.row, padFrom, blanks, colour);
  }
  SetClip(clipTopLeft, clipBottomRight);
}

void ErrorBeep() {
  Tone(kErrorBeepHighHz, kErrorBeepDuration);
  Tone(kErrorBeepLowHz, kErrorBeepDuration);
}
