// Pick lists under the keys: moves and scrolling, unavailable rows passed over, the keys that end
// a list, the help key, type-ahead in the entry's own letter case, and view-only lists.
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "dialogs/choice_group.h"
#include "dialogs/dialog_fixture.h"
#include "dialogs/pick_list.h"
#include "screen/key_codes.h"

namespace {

using dialogtest::DialogMachine;

constexpr uint8_t kColour = 14;
const std::map<uint8_t, char> kRoles = {{0x0F, 'n'}, {0x0E, 'c'}, {0x08, 'g'}, {0x0B, 'h'}};
const char* const kTen[] = {"Zero", "One",   "Two",   "Three", "Four", "Five",
                            "Six",  "Seven", "Eight", "Nine",  nullptr};
const char* const kDevices[] = {" Display", "Digitizer", "Disk", "New York", "Newark", nullptr};

// A box from row 2 to row 7 (rows 3-6 inside) and column 10 to column 30: the pointer mark on
// column 11, the text from column 12, the scroll bar on column 30.
int16_t NewList(const char* const* entries, uint16_t mode = 0) {
  int16_t list = kNoPickList;
  EXPECT_EQ(PickListCreate(&list, entries, kColour, 2, 10, 7, 30), kPickListOk);
  EXPECT_EQ(PickListSetState(list, 0, 0, mode), kPickListOk);
  return list;
}

class Keys {
 public:
  explicit Keys(int16_t list, uint16_t mode = 0) : list_(list), mode_(mode) {}
  int16_t Press(std::initializer_list<KeyCode> keys) {
    int16_t result = -1;
    for (KeyCode k : keys) result = PickListKey(list_, k, typed_, mode_);
    return result;
  }
  int16_t Type(const std::string& text) {
    int16_t result = -1;
    for (char c : text) result = PickListKey(list_, KeyCode(uint8_t(c)), typed_, mode_);
    return result;
  }
  std::string typed() const { return typed_; }
  int16_t current() const { return UsedPickList(list_)->current; }
  int16_t top() const { return UsedPickList(list_)->top; }

 private:
  int16_t list_;
  uint16_t mode_;
  char typed_[kTypeAheadSize] = {};
};

TEST(PickListKeys, MovesAndScrolling) {
  struct Case {
    const char* name;
    std::vector<KeyCode> keys;
    int16_t current, top;
    int beeps;
  };
  const Case cases[] = {
      {"down", {kKeyDown}, 1, 0, 0},
      {"down past the box scrolls one row", {kKeyDown, kKeyDown, kKeyDown, kKeyDown}, 4, 1, 0},
      {"up on the first row", {kKeyUp}, 0, 0, 1},
      {"end", {kKeyEnd}, 9, 6, 0},
      {"down on the last row", {kKeyEnd, kKeyDown}, 9, 6, 1},
      {"up above the box scrolls one row", {kKeyEnd, kKeyUp, kKeyUp, kKeyUp, kKeyUp}, 5, 5, 0},
      {"home", {kKeyEnd, kKeyHome}, 0, 0, 0},
      {"ctrl forms", {kKeyCtrlEnd, kKeyUp, kKeyCtrlHome, kKeyDown}, 1, 0, 0},
      {"page down", {kKeyPgDn}, 4, 1, 0},
      {"page down lands on the last row", {kKeyPgDn, kKeyPgDn, kKeyPgDn}, 9, 6, 0},
      {"page up", {kKeyEnd, kKeyPgUp}, 5, 5, 0},
      {"page up near the top", {kKeyDown, kKeyDown, kKeyPgUp}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogMachine m;
    Keys keys(NewList(kTen));
    for (KeyCode k : c.keys) EXPECT_EQ(keys.Press({k}), kPickListStays);
    EXPECT_EQ(keys.current(), c.current);
    EXPECT_EQ(keys.top(), c.top);
    EXPECT_EQ(m.ErrorBeeps(), c.beeps);
  }
}

// Every key redraws only what its hint names; the screen must still be the one a full redraw of
// the same state gives.
TEST(PickListKeys, PartialRedrawsShowTheSameAsAFullRedraw) {
  DialogMachine m;
  const int16_t list = NewList(kTen);
  PickListRedraw(list, 0);
  Keys keys(list);
  for (KeyCode k : {kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyUp, kKeyPgDn, kKeyUp,
                    kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyEnd, kKeyHome, kKeyUp}) {
    keys.Press({k});
    const std::string shown = m.Text(2, 7);
    PickListRedraw(list, 0);
    EXPECT_EQ(shown, m.Text(2, 7)) << "after key " << k;
  }
  EXPECT_EQ(m.Text(2, 7),
            "                              ↑\n"
            "           ►Zero              █\n"
            "            One               ▒\n"
            "            Two               ▒\n"
            "            Three             ▒\n"
            "                              ▼\n");
}

TEST(PickListKeys, UnavailableRowsArePassedOver) {
  struct Case {
    const char* name;
    std::vector<int16_t> unavailable;
    std::vector<KeyCode> keys;
    int16_t current;
    int16_t result;
    int beeps;
  };
  const Case cases[] = {
      {"down over two", {1, 2}, {kKeyDown}, 3, kPickListStays, 0},
      {"and back up", {1, 2}, {kKeyDown, kKeyUp}, 0, kPickListStays, 0},
      {"home onto an unavailable first row", {0}, {kKeyEnd, kKeyHome}, 1, kPickListStays, 0},
      {"end onto unavailable last rows", {8, 9}, {kKeyEnd}, 7, kPickListStays, 0},
      {"down with only unavailable rows below stays",
       {8, 9},
       {kKeyEnd, kKeyDown},
       7,
       kPickListStays,
       0},
      {"page down into unavailable rows", {4, 5}, {kKeyPgDn}, 6, kPickListStays, 0},
      {"nothing available", {1, 2, 3, 4, 5, 6, 7, 8, 9}, {kKeyDown}, 0, kPickListStays, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogMachine m;
    const int16_t list = NewList(kTen);
    for (int16_t r : c.unavailable) PickListSetRowFlags(list, r, kRowUnavailable);
    Keys keys(list);
    int16_t result = -1;
    for (KeyCode k : c.keys) result = keys.Press({k});
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(keys.current(), c.current);
    EXPECT_EQ(m.ErrorBeeps(), c.beeps);
  }
}

TEST(PickListKeys, AMoveThatFindsNoAvailableRowKeepsTheRowAndSaysSo) {
  DialogMachine m;
  const int16_t list = NewList(kTen);
  PickListSetState(list, 3, 0, 0);
  for (int16_t r = 0; r < 10; ++r) PickListSetRowFlags(list, r, kRowUnavailable);
  Keys keys(list);
  EXPECT_EQ(keys.Press({kKeyDown}), kPickListNoAvailableRow);
  EXPECT_EQ(keys.current(), 3);
}

TEST(PickListKeys, GreyedRowsCanBeCurrent) {
  DialogMachine m;
  const int16_t list = NewList(kTen);
  PickListSetRowFlags(list, 1, kRowGreyed);
  Keys keys(list);
  keys.Press({kKeyDown});
  EXPECT_EQ(keys.current(), 1);
}

TEST(PickListKeys, EnterLineFeedAndEscEndTheListWithoutMoving) {
  struct Case {
    KeyCode key;
    int16_t result;
  };
  for (Case c : {Case{kKeyEnter, kPickListChosen}, Case{kKeyLineFeed, kPickListChosen},
                 Case{kKeyEsc, kPickListEscaped}}) {
    SCOPED_TRACE(c.key);
    DialogMachine m;
    const int16_t list = NewList(kTen);
    PickListSetState(list, 2, 0, 0);
    m.FillPattern();
    const std::vector<uint16_t> before = m.Cells();
    Keys keys(list);
    EXPECT_EQ(keys.Press({c.key}), c.result);
    EXPECT_EQ(keys.current(), 2);
    EXPECT_EQ(m.Cells(), before);
  }
}

struct HelpCall {
  int16_t kind, number, current;
};
std::vector<HelpCall> helpCalls;
int16_t RecordHelp(int16_t kind, int16_t number, int16_t current) {
  helpCalls.push_back({kind, number, current});
  return 0;
}

TEST(PickListKeys, F1AsksTheHelpHookAboutTheListAndItsRow) {
  DialogMachine m;
  NewList(kTen);
  const int16_t list = NewList(kTen);
  PickListSetState(list, 4, 2, 0);
  helpCalls.clear();
  SetHelpKeyHook(RecordHelp);
  Keys keys(list);
  EXPECT_EQ(keys.Press({kKeyF1}), kPickListStays);
  ASSERT_EQ(helpCalls.size(), 1u);
  EXPECT_EQ(helpCalls[0].kind, kHelpFromPickList);
  EXPECT_EQ(helpCalls[0].number, list);
  EXPECT_EQ(helpCalls[0].current, 4);
  EXPECT_EQ(keys.current(), 4);
  EXPECT_EQ(m.ErrorBeeps(), 0);

  // Without a hook F1 is just another key nothing answers.
  SetHelpKeyHook(nullptr);
  EXPECT_EQ(keys.Press({kKeyF1}), kPickListStays);
  EXPECT_EQ(m.ErrorBeeps(), 1);
}

TEST(PickListTypeAhead, LettersMatchAfterLeadingBlanksInTheEntrysCase) {
  DialogMachine m;
  const int16_t list = NewList(kDevices);
  PickListSetState(list, 4, 1, 0);
  Keys keys(list);
  keys.Type("d");
  EXPECT_EQ(keys.current(), 0);
  EXPECT_EQ(keys.typed(), "D");
  keys.Type("i");
  EXPECT_EQ(keys.current(), 0);
  EXPECT_EQ(keys.typed(), "Di");
  // The matched prefix stands out over the entry's first letters.
  EXPECT_EQ(m.Text(3, 11, 20), "► Display ");
  EXPECT_EQ(m.AttrMap(3, 11, 20, kRoles), "cchhcccccc");

  keys.Type("G");
  EXPECT_EQ(keys.current(), 1);
  EXPECT_EQ(keys.typed(), "Dig");
  EXPECT_EQ(m.AttrMap(4, 11, 16, kRoles), "chhhcc");
  EXPECT_EQ(m.ErrorBeeps(), 0);
}

TEST(PickListTypeAhead, RefusedKeysBeepAndKeepTheBuffer) {
  struct Case {
    const char* name;
    std::string typed;
    int16_t current;
    std::string buffer;
    int beeps;
  };
  const Case cases[] = {
      {"no entry starts so", "dx", 0, "D", 1},
      {"a blank first", " ", 4, "", 1},
      {"a blank after letters is a letter", "new ", 3, "New ", 0},
      {"and may tell entries apart", "newa", 4, "Newa", 0},
      {"tab is no letter of an entry", "d\t", 0, "D", 1},
      {"backspace searches again with the shorter prefix", "disk\b", 0, "Dis", 0},
      {"backspace to nothing leaves the row", "n\b", 3, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogMachine m;
    const int16_t list = NewList(kDevices);
    PickListSetState(list, 4, 1, 0);
    Keys keys(list);
    keys.Type(c.typed);
    EXPECT_EQ(keys.current(), c.current);
    EXPECT_EQ(keys.typed(), c.buffer);
    EXPECT_EQ(m.ErrorBeeps(), c.beeps);
  }
}

TEST(PickListTypeAhead, UnavailableEntriesAreNotMatched) {
  DialogMachine m;
  const int16_t list = NewList(kDevices);
  PickListSetRowFlags(list, 0, kRowUnavailable);
  PickListSetState(list, 4, 1, 0);
  Keys keys(list);
  keys.Type("d");
  EXPECT_EQ(keys.current(), 1);
  EXPECT_EQ(keys.typed(), "D");
}

TEST(PickListTypeAhead, MovesEmptyTheBufferAndExtendedKeysOnlyBeep) {
  DialogMachine m;
  Keys keys(NewList(kDevices));
  keys.Type("di");
  keys.Press({kKeyIns});
  EXPECT_EQ(keys.typed(), "Di");
  EXPECT_EQ(m.ErrorBeeps(), 1);
  keys.Press({kKeyDown});
  EXPECT_EQ(keys.typed(), "");
  EXPECT_EQ(keys.current(), 1);
  // With the buffer empty the next letter starts a new prefix.
  keys.Type("n");
  EXPECT_EQ(keys.current(), 3);
}

TEST(PickListTypeAhead, AFullBufferTakesNoMoreLetters) {
  const std::string longEntry(100, 'a');
  const char* const entries[] = {longEntry.c_str(), nullptr};
  DialogMachine m;
  Keys keys(NewList(entries));
  keys.Type(std::string(kTypeAheadSize + 5, 'a'));
  EXPECT_EQ(keys.typed(), std::string(kTypeAheadSize - 1, 'a'));
  EXPECT_EQ(m.ErrorBeeps(), 6);
}

TEST(PickListKeys, SilentModeNeverBeeps) {
  DialogMachine m;
  Keys keys(NewList(kDevices), kPickListSilent);
  keys.Press({kKeyUp, kKeyF1});
  keys.Type("x ");
  EXPECT_EQ(m.ErrorBeeps(), 0);
}

TEST(PickListKeys, AnEmptyListTakesNoKeys) {
  DialogMachine m;
  m.FillPattern();
  const std::vector<uint16_t> before = m.Cells();
  Keys keys(NewList(nullptr));
  EXPECT_EQ(keys.Press({kKeyDown, kKeyEnter, kKeyEsc}), kPickListStays);
  keys.Type("a");
  EXPECT_EQ(m.Cells(), before);
  EXPECT_EQ(m.ErrorBeeps(), 0);
}

TEST(PickListViewOnly, TenEntriesInFourRowsHaveSevenPositions) {
  DialogMachine m;
  const int16_t list = NewList(kTen, kListViewOnly | kListNoPointer);
  Keys keys(list);
  keys.Press({kKeyEnd});
  EXPECT_EQ(keys.top(), 6);
  EXPECT_EQ(keys.current(), 6);
  EXPECT_EQ(m.Text(2, 7),
            "                              ▲\n"
            "            Six               ▒\n"
            "            Seven             ▒\n"
            "            Eight             ▒\n"
            "            Nine              █\n"
            "                              ↓\n");
  // No row is highlighted.
  EXPECT_EQ(m.AttrMap(3, 11, 29, kRoles), std::string(19, 'n'));

  keys.Press({kKeyDown});
  EXPECT_EQ(keys.top(), 6);
  EXPECT_EQ(m.ErrorBeeps(), 1);
  keys.Press({kKeyUp, kKeyPgUp});
  EXPECT_EQ(keys.top(), 1);
  keys.Press({kKeyPgDn, kKeyPgDn});
  EXPECT_EQ(keys.top(), 6);
}

}  // namespace
