// How a pick list looks: its rows with the pointer mark, greyed rows and ticks, the hinted partial
// redraws after a key, and the scroll bar or its arrows on the box's right frame line.
#include <cstdint>
#include <string>

#include "dialogs/pick_list.h"
#include "dialogs/pick_list_table.h"
#include "screen/colours.h"
#include "screen/direct_output.h"
#include "screen/markup.h"

namespace {

uint8_t Attr(uint8_t colourSet, uint8_t role) {
  return ColourTable[ColourIndex(colourSet, role)];
}

uint8_t RowRole(const PickList& l, int16_t r) {
  if (l.rowFlags[r] & (kRowUnavailable | kRowGreyed)) return kColourGreyed;
  // A view-only list shows no current row, and an unfocused one shows it like the rest.
  const bool highlighted = !IsViewOnly(l) && (l.flags & kListUnfocused) == 0;
  return (r == l.current && highlighted) ? kColourCurrent : kColourNormal;
}

// Writes count blanks from (row, col) through the clip rectangle.
void Blanks(int16_t row, int16_t col, int count, uint8_t attr) {
  if (count <= 0) return;
  SetPos(row, col);
  PutClipped(std::string(size_t(count), ' ').c_str(), attr);
}

void PutCell(int16_t row, int16_t col, uint8_t ch, uint8_t attr) {
  SetPos(row, col);
  PutCharAttr(ch, attr);
}

bool IsVisible(const PickList& l, int16_t r) {
  return r >= l.top && r < l.top + l.visible && r >= 0;
}

}  // namespace

void DrawListRow(const PickList& l, int16_t r) {
  if (!IsVisible(l, r)) return;
  const int16_t row = int16_t(l.textTop + r - l.top);
  if (r >= l.count) {
    Blanks(row, l.textLeft, l.width, Attr(l.colour, kColourNormal));
    return;
  }
  const uint8_t role = RowRole(l, r);
  const uint8_t attr = Attr(l.colour, role);
  const bool marked = r == l.current && (l.flags & kListNoPointer) == 0;
  const char mark[] = {char(marked ? kPointerMark : kBlankChar), '\0'};
  SetPos(row, l.textLeft);
  PutClipped(mark, attr);

  const int16_t textStart = int16_t(l.textLeft + 1);
  SetPos(row, textStart);
  PutMarkup(row, textStart, l.entries[r], ColourIndex(l.colour, role));
  int16_t endRow = 0;
  int16_t end = textStart;
  GetPos(&endRow, &end);
  if (end < textStart) end = textStart;
  Blanks(row, end, l.textRight - end + 1, attr);

  if (l.rowFlags[r] & kRowTicked) {
    const char tick[] = {char(kTickMark), '\0'};
    SetPos(row, l.textRight);
    PutClipped(tick, attr);
  }
}

int16_t PickListDrawRows(int16_t list, uint16_t hint) {
  PickList* l = UsedPickList(list);
  if (l == nullptr) return kPickListBadRow;
  const ClipColourGuard guard = ClipToListText(*l);
  if (hint & kHintAllRows) {
    for (int16_t i = 0; i < l->visible; ++i) DrawListRow(*l, int16_t(l->top + i));
    return kPickListOk;
  }
  const uint8_t blank = Attr(l->colour, kColourNormal);
  if (hint & kHintScrollDown) {
    ScrollDown(1, blank, l->textTop, l->textLeft, l->textBottom, l->textRight);
  } else if (hint & kHintScrollUp) {
    ScrollUp(1, blank, l->textTop, l->textLeft, l->textBottom, l->textRight);
  }
  if (hint & kHintCurrentRow) {
    if (hint & kHintRowAbove) DrawListRow(*l, int16_t(l->current - 1));
    if (hint & kHintRowBelow) DrawListRow(*l, int16_t(l->current + 1));
    DrawListRow(*l, l->current);
  }
  return kPickListOk;
}

void DrawScrollBar(int16_t column, int16_t textTop, int16_t textBottom, int16_t current,
                   int16_t top, int16_t count, int16_t positions, uint8_t colour) {
  const int16_t visible = int16_t(textBottom - textTop + 1);
  const bool longer = count > visible;
  const uint8_t normal = Attr(colour, kColourNormal);
  for (int16_t row = textTop; row <= textBottom; ++row)
    PutCell(row, column, longer ? kTrackChar : kFullTrackChar, normal);

  if (visible <= count) {
    int32_t thumb = textTop + 1;
    if (positions > 1) thumb = textTop + int32_t(visible - 1) * current / (positions - 1);
    // The thumb stays on the track even for a one-row box or a row past the last position.
    if (thumb > textBottom) thumb = textBottom;
    if (thumb < textTop) thumb = textTop;
    PutCell(int16_t(thumb), column, kFullTrackChar,
            Attr(colour, longer ? kColourCurrent : kColourNormal));
  }
  PutCell(int16_t(textTop - 1), column, top > 0 ? kArrowMoreAbove : kArrowTop, normal);
  const bool lastPage = top >= count - visible;
  PutCell(int16_t(textBottom + 1), column, lastPage ? kArrowBottom : kArrowMoreBelow, normal);
}

void DrawListScrollBar(const PickList& l) {
  DrawScrollBar(int16_t(l.textRight + 1), l.textTop, l.textBottom, l.current, l.top, l.count,
                Positions(l), l.colour);
}

int16_t PickListRedraw(int16_t list, uint16_t how) {
  PickList* l = UsedPickList(list);
  if (l == nullptr) return kPickListBadRow;
  PickListDrawRows(list, kHintAllRows);
  const int16_t column = int16_t(l->textRight + 1);
  const uint8_t normal = Attr(l->colour, kColourNormal);
  if ((how & kRedrawArrowsOnly) == 0) {
    DrawListScrollBar(*l);
  } else if ((how & kRedrawNoArrows) == 0) {
    // Only the arrows that say there is more; the frame line stays elsewhere. A view-only list
    // always shows that it can scroll down.
    if (l->top > 0) PutCell(int16_t(l->textTop - 1), column, kArrowMoreAbove, normal);
    if (l->count - l->top > l->visible || IsViewOnly(*l))
      PutCell(int16_t(l->textBottom + 1), column, kArrowMoreBelow, normal);
  }
  return kPickListOk;
}

void PickListEraseScrollBar(int16_t textTop, int16_t textRight, int16_t textBottom,
                            uint8_t colour) {
  const uint8_t normal = Attr(colour, kColourNormal);
  for (int16_t row = int16_t(textTop - 1); row <= textBottom + 1; ++row)
    PutCell(row, int16_t(textRight + 1), kBlankChar, normal);
}
