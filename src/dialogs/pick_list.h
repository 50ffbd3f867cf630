// Pick lists: a vertical list of text entries inside a framed box, with a highlighted current row
// moved by the cursor keys or by typing an entry's first letters, rows that can be unavailable,
// greyed or ticked, and a scroll bar on the box's right frame line.
//
// A list does not draw its frame: that belongs to the dialog item's choice, whose rectangle the
// list shares. Lists live in one fixed table of 5 slots, identified by slot number. The entries
// stay the caller's; the row flags are the list's own, in a DOS memory block.
#pragma once

#include <cstdint>

#include "screen/key_codes.h"

constexpr int16_t kPickListSlots = 5;
constexpr int16_t kNoPickList = -1;

// Statuses.
constexpr int16_t kPickListOk = 0;
constexpr int16_t kPickListNoFreeSlot = 1;
constexpr int16_t kPickListNoMemory = 2;
constexpr int16_t kPickListBadRow = 4;  // also: no list in that slot

// What PickListKey answers.
constexpr int16_t kPickListStays = 0;
constexpr int16_t kPickListChosen = 7;    // Enter or line feed
constexpr int16_t kPickListEscaped = 10;  // Esc
// Also answered when every row is unavailable and a move found none to stop at.
constexpr int16_t kPickListNoAvailableRow = 4;

// PickListKey mode bit: no error beep.
constexpr uint16_t kPickListSilent = 0x8000;

// Row flags.
constexpr uint16_t kRowUnavailable = 0x0080;  // never current, skipped by moves and typing
constexpr uint16_t kRowGreyed = 0x0100;       // drawn greyed (as are unavailable rows)
constexpr uint16_t kRowTicked = 0x2000;       // a tick mark in the row's last column

// List mode bits.
constexpr uint16_t kListViewOnly = 0x4000;   // scrolls as a block; the current row is the top row
constexpr uint16_t kListUnfocused = 0x2000;  // the current row is drawn like the others
constexpr uint16_t kListNoPointer = 0x0800;  // no pointer mark before the current row

// Redraw hints of PickListAdjust and PickListDrawRows.
constexpr uint16_t kHintAllRows = 0x0100;
constexpr uint16_t kHintScrollDown = 0x0008;  // the rows move down one line (top went up)
constexpr uint16_t kHintScrollUp = 0x0010;    // the rows move up one line (top went down)
constexpr uint16_t kHintCurrentRow = 0x0001;
constexpr uint16_t kHintRowAbove = 0x0002;  // with kHintCurrentRow
constexpr uint16_t kHintRowBelow = 0x0004;  // with kHintCurrentRow

// PickListRedraw: bit 0 draws only the scroll arrows instead of the whole bar; bit 15 with it
// draws no arrows either.
constexpr uint16_t kRedrawArrowsOnly = 0x0001;
constexpr uint16_t kRedrawNoArrows = 0x8000;

// The type-ahead buffer a caller of PickListKey keeps: the letters typed so far, NUL-terminated.
constexpr int kTypeAheadSize = 80;

// Characters of the rows and the scroll bar (code page 437).
constexpr uint8_t kPointerMark = 16;
constexpr uint8_t kTickMark = 251;
constexpr uint8_t kTrackChar = 177;
constexpr uint8_t kFullTrackChar = 219;  // the track of a list that fits, and the thumb
constexpr uint8_t kArrowMoreAbove = 30;
constexpr uint8_t kArrowTop = 24;
constexpr uint8_t kArrowMoreBelow = 31;
constexpr uint8_t kArrowBottom = 25;

struct PickList {
  const char* const* entries;  // ended by a null entry; the caller's
  uint16_t* rowFlags;          // count flag words; null while the slot is free
  int16_t count;               // entries counted at creation
  uint8_t colour;              // colour set
  int16_t current;
  int16_t top;  // first visible row
  uint16_t flags;
  int16_t visible;                                   // rows inside the box
  int16_t width;                                     // columns inside the box
  int16_t textLeft, textTop, textRight, textBottom;  // inside the frame, inclusive
};

// Takes the first free slot for the entries (null: none) shown inside the box (top, left)-(bottom,
// right), frame lines included. list receives the slot, or kNoPickList on failure. current = top
// = 0, mode 0, every row flag 0.
int16_t PickListCreate(int16_t* list, const char* const* entries, uint8_t colour, int16_t top,
                       int16_t left, int16_t bottom, int16_t right);
int16_t PickListFree(int16_t list);
// The list in a slot, or null when the slot is free or out of range.
PickList* UsedPickList(int16_t list);

// A row outside the list gives kPickListBadRow and changes nothing (its flags read as 0).
int16_t PickListSetRowFlags(int16_t list, int16_t row, uint16_t flags);
int16_t PickListGetRowFlags(int16_t list, int16_t row, uint16_t* flags);

// current must be an available row and top a row (both 0 in an empty list): a bad current gives
// kPickListBadRow with nothing changed, a bad top gives it after current has been stored.
// Otherwise the mode is stored and the rows re-adjusted (PickListAdjust).
int16_t PickListSetState(int16_t list, int16_t current, int16_t top, uint16_t mode);
// Any out pointer may be null.
int16_t PickListGetState(int16_t list, int16_t* current, int16_t* top, uint16_t* mode);
int16_t PickListGetCurrent(int16_t list, int16_t* current);

// Brings current into the list and top to where current is visible; returns the redraw hint
// that shows the change (a view-only list keeps current as its top row and is redrawn whole).
uint16_t PickListAdjust(int16_t list);

// Applies one key: moves (Up, Down, PgUp, PgDn, Home, End, with their Ctrl forms), type-ahead
// through typeAhead (kTypeAheadSize bytes, may be null), or ends the list. Answers kPickListStays,
// kPickListChosen (Enter, line feed), kPickListEscaped (Esc) or, when no row is available,
// kPickListNoAvailableRow. Refused keys beep unless mode has kPickListSilent.
int16_t PickListKey(int16_t list, KeyCode key, char* typeAhead, uint16_t mode);

// Draws every visible row and the scroll bar as how says (kRedrawArrowsOnly, kRedrawNoArrows).
int16_t PickListRedraw(int16_t list, uint16_t how);
// Draws the rows a redraw hint names.
int16_t PickListDrawRows(int16_t list, uint16_t hint);

// The scroll bar on column `column`, rows textTop..textBottom, with its arrows on the rows just
// above and below, for a list of count entries and `positions` current positions whose first
// visible entry is top. Drawn straight to the screen: it lies on the frame, outside any list's
// clip. Text boxes use it too.
void DrawScrollBar(int16_t column, int16_t textTop, int16_t textBottom, int16_t current,
                   int16_t top, int16_t count, int16_t positions, uint8_t colour);
// Blanks the column right of the text, from the frame row above it to the frame row below it, in
// role 0 of the colour set.
void PickListEraseScrollBar(int16_t textTop, int16_t textRight, int16_t textBottom, uint8_t colour);
