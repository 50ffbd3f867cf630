// How a dialog is drawn: its window, the title on the top frame line in the hot-key role, the
// choices, each item's contents (a list's rows and arrows, a text box's lines) and the static
// texts.
#include <algorithm>
#include <cstring>
#include <string>

#include "dialogs/choice_group.h"
#include "dialogs/dialog_model.h"
#include "dialogs/pick_list.h"
#include "screen/clip_colour_guard.h"
#include "screen/colours.h"
#include "screen/direct_output.h"
#include "screen/markup.h"
#include "screen/windows.h"

namespace {

// Switches a markup text to the hot-key entry of the current colour set. A title that switches
// back with "~a??" lands on the hot-key entry again, so the whole title stands out.
constexpr char kHotKeyColourCode[] = "~a?3";

// Written on the window's top frame line, centred, through the window's own text writer.
void DrawTitle(const Dialog& d) {
  if (d.window == kNoWindow || d.title[0] == '\0') return;
  const std::string title = std::string(kHotKeyColourCode) + d.title;
  const char* const lines[] = {title.c_str(), nullptr};
  WriteWindowLines(lines, d.window, MakeAlign(kAlignTopEdge, kAlignCentre));
}

void DrawContents(const Dialog& d, int16_t index) {
  const DialogItem& item = d.items[index];
  if (item.kind != kItemList && item.kind != kItemTextBox) return;
  if (ChoiceIsUnavailable(d.group, index)) {
    ChoiceClear(d.group, index);
    return;
  }
  if (item.kind == kItemList) {
    PickListRedraw(item.list, kRedrawArrowsOnly);
  } else {
    const TextBoxControl& c = *item.textBox;
    TextBoxDrawLines(c, c.editing ? kColourCurrent : kColourNormal);
  }
}

// Static texts stay inside the dialog's rectangle, so none lands outside the screen area its
// window saved.
void DrawText(const Dialog& d, const DialogText& t) {
  if (t.text == nullptr) return;
  const ClipColourGuard guard(d.colour, {d.left, d.top},
                              {int16_t(d.left + d.width), int16_t(d.top + d.height)});
  PutMarkup(t.row, t.column, t.text, ColourIndex(d.colour, kColourNormal));
}

}  // namespace

uint16_t DialogDraw(int16_t dialog) {
  Dialog* d = nullptr;
  if (const uint16_t status = CheckDialog(dialog, &d); status != kDialogOk) return status;
  if (d->state == kDialogOpening) {
    int16_t window = kNoWindow;
    const int16_t status = ChoiceGroupOpenWindow(d->group, &window);
    if (window == kNoWindow) {
      d->state = kDialogClosed;
      return uint16_t(kDialogLayerError + status);
    }
    d->window = window;
    d->state = kDialogShown;
  }
  DrawTitle(*d);
  if (d->state != kDialogShown) return kDialogOk;
  ChoiceGroupDraw(d->group);
  for (int16_t i = 0; i < d->itemCount; ++i) DrawContents(*d, i);
  for (uint16_t i = 0; i < d->textCapacity; ++i) DrawText(*d, d->texts[i]);
  return kDialogOk;
}

uint16_t DialogDrawItem(int16_t dialog, int16_t index) {
  Dialog* d = nullptr;
  if (const uint16_t status = CheckDialog(dialog, &d); status != kDialogOk) return status;
  if (index < 0 || index >= d->itemCount) return kDialogNoSuchItem;
  ChoiceDraw(d->group, index, 0);
  DrawContents(*d, index);
  return kDialogOk;
}

uint16_t DialogDrawText(int16_t dialog, uint16_t slot) {
  Dialog* d = nullptr;
  if (const uint16_t status = CheckDialog(dialog, &d); status != kDialogOk) return status;
  if (slot >= d->textCapacity) return kDialogFull;
  if (d->state == kDialogShown) DrawText(*d, d->texts[slot]);
  return kDialogOk;
}

void TextBoxDrawLines(const TextBoxControl& c, uint8_t role) {
  const ClipColourGuard guard(c.colour, {c.textLeft, c.textTop},
                              {c.textRight, int16_t(c.rowLimit - 1)});
  const uint8_t attr = ColourTable[ColourIndex(c.colour, role)];
  const int16_t width = int16_t(c.textRight - c.textLeft + 1);
  if (width <= 0) return;
  const int16_t rows = c.visible < c.lineCount ? c.visible : c.lineCount;
  const size_t offset = c.field.scroll > 0 ? size_t(c.field.scroll) : 0;
  for (int16_t i = 0; i < rows; ++i) {
    std::string shown(size_t(width), ' ');
    const int16_t line = int16_t(c.top + i);
    if (line < c.lineCount && c.lines[line] != nullptr) {
      const size_t length = strnlen(c.lines[line], size_t(c.lineLength > 0 ? c.lineLength : 0));
      if (length > offset) {
        const size_t n = std::min(length - offset, shown.size());
        shown.replace(0, n, c.lines[line] + offset, n);
      }
    }
    SetPos(int16_t(c.textTop + i), c.textLeft);
    PutClipped(shown.c_str(), attr);
  }
}
