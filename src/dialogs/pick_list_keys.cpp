// How a pick list answers keys: moves of the current row that pass over unavailable rows, the
// keys that end the list, the help key, and type-ahead that jumps to the first entry starting with
// the letters typed so far.
#include <cstdint>
#include <cstring>

#include "dialogs/choice_group.h"
#include "dialogs/pick_list.h"
#include "dialogs/pick_list_table.h"
#include "screen/colours.h"
#include "screen/direct_output.h"

namespace {

void Refuse(uint16_t mode) {
  if ((mode & kPickListSilent) == 0) ErrorBeep();
}

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

size_t LeadingBlanks(const char* text) {
  size_t n = 0;
  while (text[n] == ' ') ++n;
  return n;
}

// The first available row whose entry, after its leading blanks, starts with prefix in any
// letter case; -1 for none.
int16_t FindPrefix(const PickList& l, const char* prefix) {
  const size_t length = strlen(prefix);
  for (int16_t r = 0; r < l.count; ++r) {
    if (!IsRowAvailable(l, r)) continue;
    const char* text = l.entries[r] + LeadingBlanks(l.entries[r]);
    size_t i = 0;
    while (i < length && text[i] != '\0' && Lower(text[i]) == Lower(prefix[i])) ++i;
    if (i == length) return r;
  }
  return -1;
}

// Makes row r current for the prefix in buffer, which takes over the entry's own letter case.
void TakeMatch(const PickList& l, int16_t r, char* buffer, int16_t* current) {
  const char* text = l.entries[r] + LeadingBlanks(l.entries[r]);
  std::memcpy(buffer, text, strlen(buffer));
  *current = r;
}

// Type-ahead: the key extends the prefix (Backspace shortens it) and the current row jumps to the
// first entry that still matches. A key that would leave no match is refused and not kept.
void TypeAhead(const PickList& l, KeyCode key, char* buffer, uint16_t mode, int16_t* current) {
  if (buffer == nullptr || key >= kExtendedKeyBit) {
    Refuse(mode);
    return;
  }
  size_t length = strnlen(buffer, kTypeAheadSize - 1);
  buffer[length] = '\0';
  if (key == kKeyBackspace) {
    if (length > 0) buffer[--length] = '\0';
    // An empty prefix names no entry: the row stays where the letters had taken it.
    if (length == 0) return;
    const int16_t r = FindPrefix(l, buffer);
    if (r < 0) {
      Refuse(mode);
      return;
    }
    TakeMatch(l, r, buffer, current);
    return;
  }
  if ((key == kBlankChar && length == 0) || length + 1 >= size_t(kTypeAheadSize)) {
    Refuse(mode);
    return;
  }
  buffer[length] = char(key);
  buffer[length + 1] = '\0';
  const int16_t r = FindPrefix(l, buffer);
  if (r < 0) {
    buffer[length] = '\0';
    Refuse(mode);
    return;
  }
  TakeMatch(l, r, buffer, current);
}

void ClearTypeAhead(char* buffer) {
  if (buffer != nullptr) buffer[0] = '\0';
}

// The nearest available row from `from` on, in steps of d, below `positions`; -1 for none.
int16_t NextAvailable(const PickList& l, int32_t from, int d, int16_t positions) {
  for (int32_t r = from; r >= 0 && r < positions; r += d) {
    if (IsRowAvailable(l, int16_t(r))) return int16_t(r);
  }
  return -1;
}

// Writes the typed prefix over the current row in the hot-key role, from the entry's first
// non-blank character, so the user sees how much has matched.
void ShowPrefix(const PickList& l, const char* buffer) {
  const int16_t row = int16_t(l.textTop + l.current - l.top);
  const size_t blanks = LeadingBlanks(l.entries[l.current]);
  SetPos(row, int16_t(l.textLeft + 1 + int16_t(blanks)));
  PutClipped(buffer, ColourTable[ColourIndex(l.colour, kColourHotKey)]);
}

}  // namespace

int16_t PickListKey(int16_t list, KeyCode key, char* typeAhead, uint16_t mode) {
  PickList* l = UsedPickList(list);
  if (l == nullptr) return kPickListStays;
  const int16_t n = Positions(*l);
  if (!IsViewOnly(*l) && l->count == 0) return kPickListStays;

  switch (key) {
    case kKeyEnter:
    case kKeyLineFeed:
      return kPickListChosen;
    case kKeyEsc:
      return kPickListEscaped;
    case kKeyF1:
      // The help handler may draw anywhere, so it runs outside the list's clip.
      if (HelpKeyHook hook = GetHelpKeyHook()) {
        hook(kHelpFromPickList, list, l->current);
        return kPickListStays;
      }
      break;
    default:
      break;
  }

  const ClipColourGuard guard = ClipToListText(*l);
  int16_t current = l->current;
  int d = 1;
  uint16_t hint = kHintAllRows;
  switch (key) {
    case kKeyUp:
      if (current > 0)
        --current;
      else
        Refuse(mode);
      d = -1;
      hint = kHintCurrentRow | kHintRowBelow;
      ClearTypeAhead(typeAhead);
      break;
    case kKeyDown:
      if (current + 1 < n)
        ++current;
      else
        Refuse(mode);
      hint = kHintCurrentRow | kHintRowAbove;
      ClearTypeAhead(typeAhead);
      break;
    case kKeyPgUp:
      current = current < l->visible ? int16_t(0) : int16_t(current - l->visible);
      d = -1;
      ClearTypeAhead(typeAhead);
      break;
    case kKeyPgDn:
      current = current + l->visible >= n ? int16_t(n - 1) : int16_t(current + l->visible);
      ClearTypeAhead(typeAhead);
      break;
    case kKeyHome:
    case kKeyCtrlHome:
      current = 0;
      ClearTypeAhead(typeAhead);
      break;
    case kKeyEnd:
    case kKeyCtrlEnd:
      current = int16_t(n - 1);
      d = -1;
      ClearTypeAhead(typeAhead);
      break;
    default:
      TypeAhead(*l, key, typeAhead, mode, &current);
      break;
  }

  if (l->count > 0 && !IsRowAvailable(*l, current)) {
    hint |= kHintAllRows;
    const int16_t ahead = NextAvailable(*l, current + d, d, n);
    if (ahead < 0) {
      // Nothing available that way: the nearest row back the other way, or, when there is none
      // at all, the row the list had.
      const int16_t back = NextAvailable(*l, current - d, -d, n);
      l->current = back < 0 ? l->current : back;
      PickListAdjust(list);
      PickListDrawRows(list, kHintAllRows);
      DrawListScrollBar(*l);
      return back < 0 ? kPickListNoAvailableRow : kPickListStays;
    }
    current = ahead;
  }

  l->current = current;
  hint |= PickListAdjust(list);
  PickListDrawRows(list, hint);
  DrawListScrollBar(*l);
  if (typeAhead != nullptr && typeAhead[0] != '\0') ShowPrefix(*l, typeAhead);
  return kPickListStays;
}
