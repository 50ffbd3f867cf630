// The pick list table and the small rules about rows that the files implementing the pick list
// operations share.
#pragma once

#include <cstdint>

#include "dialogs/pick_list.h"
#include "pc/interface/regs.h"
#include "screen/clip_colour_guard.h"

struct PickListModule {
  // A slot is free while its rowFlags are null.
  PickList lists[kPickListSlots] = {};
  // The DOS memory block behind each slot's row flags.
  pc::FarPtr blocks[kPickListSlots] = {};
};

// This machine's table, zero-filled on first use.
PickListModule& PickLists();

inline bool IsViewOnly(const PickList& l) {
  return (l.flags & kListViewOnly) != 0;
}

// How many places the current row can take: every row, or for a view-only list every top row
// that still fills the box (at least one).
inline int16_t Positions(const PickList& l) {
  if (!IsViewOnly(l)) return l.count;
  const int16_t n = int16_t(l.count - l.visible + 1);
  return n < 1 ? int16_t(1) : n;
}

inline bool IsRow(const PickList& l, int16_t row) {
  return row >= 0 && row < l.count;
}

inline bool IsRowAvailable(const PickList& l, int16_t row) {
  return IsRow(l, row) && (l.rowFlags[row] & kRowUnavailable) == 0;
}

// While the guard lives, output is clipped to the inside of a list's box and the list's colour set
// is the current one (markup in entries refers to it).
inline ClipColourGuard ClipToListText(const PickList& l) {
  return ClipColourGuard(l.colour, {l.textLeft, l.textTop}, {l.textRight, l.textBottom});
}

// Draws row r of the list at its place in the box (nothing when it is not visible).
void DrawListRow(const PickList& l, int16_t r);
// The whole scroll bar of the list.
void DrawListScrollBar(const PickList& l);
