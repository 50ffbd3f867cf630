// The pick list table and a list's state: slots, allocation failure, the derived box geometry, row
// flags, PickListSetState's checks and the adjustment that keeps current and top consistent.
#include "dialogs/pick_list.h"

#include <gtest/gtest.h>

#include "dialogs/dialog_fixture.h"

namespace {

using dialogtest::DialogMachine;

constexpr uint8_t kColour = 14;
const char* const kTen[] = {"Zero", "One",   "Two",   "Three", "Four", "Five",
                            "Six",  "Seven", "Eight", "Nine",  nullptr};
const char* const kThree[] = {"Red", "Green", "Blue", nullptr};

// A box from row 2 to row 7 (4 rows inside) and column 10 to column 30.
int16_t NewList(const char* const* entries, int16_t bottom = 7) {
  int16_t list = kNoPickList;
  EXPECT_EQ(PickListCreate(&list, entries, kColour, 2, 10, bottom, 30), kPickListOk);
  return list;
}

struct State {
  int16_t current;
  int16_t top;
  uint16_t mode;
};

State StateOf(int16_t list) {
  State s{};
  EXPECT_EQ(PickListGetState(list, &s.current, &s.top, &s.mode), kPickListOk);
  return s;
}

TEST(PickListTable, FiveSlotsTakenInOrderAndReused) {
  DialogMachine m;
  for (int16_t i = 0; i < kPickListSlots; ++i) EXPECT_EQ(NewList(kThree), i);
  int16_t list = 99;
  EXPECT_EQ(PickListCreate(&list, kThree, kColour, 2, 10, 7, 30), kPickListNoFreeSlot);
  EXPECT_EQ(list, kNoPickList);

  EXPECT_EQ(PickListFree(2), kPickListOk);
  EXPECT_EQ(UsedPickList(2), nullptr);
  EXPECT_EQ(PickListFree(2), kPickListBadRow);
  EXPECT_EQ(NewList(kTen), 2);
  EXPECT_EQ(UsedPickList(2)->count, 10);
}

TEST(PickListTable, CreationCountsEntriesAndDerivesTheInside) {
  DialogMachine m;
  const PickList& l = *UsedPickList(NewList(kTen));
  EXPECT_EQ(l.count, 10);
  EXPECT_EQ(l.colour, kColour);
  EXPECT_EQ(l.visible, 4);
  EXPECT_EQ(l.width, 19);
  EXPECT_EQ(l.textLeft, 11);
  EXPECT_EQ(l.textTop, 3);
  EXPECT_EQ(l.textRight, 29);
  EXPECT_EQ(l.textBottom, 6);
  EXPECT_EQ(l.current, 0);
  EXPECT_EQ(l.top, 0);
  EXPECT_EQ(l.flags, 0);
  for (int16_t r = 0; r < l.count; ++r) EXPECT_EQ(l.rowFlags[r], 0);
}

TEST(PickListTable, AllocationFailureLeavesTheSlotFree) {
  DialogMachine m;
  auto blocks = m.ExhaustDosMemory();
  int16_t list = 99;
  EXPECT_EQ(PickListCreate(&list, kThree, kColour, 2, 10, 7, 30), kPickListNoMemory);
  EXPECT_EQ(list, kNoPickList);
  EXPECT_EQ(UsedPickList(0), nullptr);
  for (pc::FarPtr block : blocks) DosFreeBlock(block);
  EXPECT_EQ(NewList(kThree), 0);
}

TEST(PickListTable, AnEmptyListHoldsItsSlot) {
  DialogMachine m;
  const int16_t list = NewList(nullptr);
  EXPECT_EQ(UsedPickList(list)->count, 0);
  EXPECT_EQ(NewList(kThree), list + 1);
  EXPECT_EQ(PickListSetState(list, 0, 0, kListUnfocused), kPickListOk);
  EXPECT_EQ(StateOf(list).mode, kListUnfocused);
  EXPECT_EQ(PickListSetState(list, 1, 0, 0), kPickListBadRow);
}

TEST(PickListRows, FlagsAreKeptPerRowAndRowsOutsideTheListRefused) {
  DialogMachine m;
  const int16_t list = NewList(kThree);
  EXPECT_EQ(PickListSetRowFlags(list, 1, kRowTicked | kRowGreyed), kPickListOk);
  uint16_t flags = 99;
  EXPECT_EQ(PickListGetRowFlags(list, 1, &flags), kPickListOk);
  EXPECT_EQ(flags, kRowTicked | kRowGreyed);
  EXPECT_EQ(PickListGetRowFlags(list, 0, &flags), kPickListOk);
  EXPECT_EQ(flags, 0);

  for (int16_t row : {-1, 3, 200}) {
    EXPECT_EQ(PickListSetRowFlags(list, row, kRowUnavailable), kPickListBadRow);
    EXPECT_EQ(PickListGetRowFlags(list, row, &flags), kPickListBadRow);
    EXPECT_EQ(flags, 0);
  }
  EXPECT_EQ(PickListSetRowFlags(list + 1, 0, 0), kPickListBadRow);
}

TEST(PickListState, BadRowsAreRefusedInOrder) {
  DialogMachine m;
  const int16_t list = NewList(kTen);
  PickListSetRowFlags(list, 5, kRowUnavailable);
  ASSERT_EQ(PickListSetState(list, 2, 1, kListNoPointer), kPickListOk);

  // A bad current changes nothing.
  for (int16_t current : {-1, 5, 10}) {
    EXPECT_EQ(PickListSetState(list, current, 0, 0), kPickListBadRow);
    EXPECT_EQ(StateOf(list).current, 2);
    EXPECT_EQ(StateOf(list).top, 1);
    EXPECT_EQ(StateOf(list).mode, kListNoPointer);
  }
  // A bad top comes after current has been stored; the mode stays.
  EXPECT_EQ(PickListSetState(list, 3, 10, 0), kPickListBadRow);
  EXPECT_EQ(StateOf(list).current, 3);
  EXPECT_EQ(StateOf(list).top, 1);
  EXPECT_EQ(StateOf(list).mode, kListNoPointer);
  // Greyed rows may be current.
  PickListSetRowFlags(list, 4, kRowGreyed);
  EXPECT_EQ(PickListSetState(list, 4, 4, 0), kPickListOk);
}

TEST(PickListState, SettingTheStateAdjustsTheRowsForTheNewMode) {
  struct Case {
    const char* name;
    const char* const* entries;
    int16_t current, top;
    uint16_t mode;
    State expected;
  };
  const Case cases[] = {
      {"visible as given", kTen, 5, 3, 0, {5, 3, 0}},
      {"current below the box", kTen, 9, 0, kListUnfocused, {9, 6, kListUnfocused}},
      {"current above the box", kTen, 2, 7, 0, {2, 2, 0}},
      {"view-only: current is the top row", kTen, 4, 0, kListViewOnly, {4, 4, kListViewOnly}},
      {"view-only: the last full page", kTen, 8, 0, kListViewOnly, {6, 6, kListViewOnly}},
      {"view-only shorter than its box", kThree, 2, 0, kListViewOnly, {2, 2, kListViewOnly}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogMachine m;
    const int16_t list = NewList(c.entries);
    EXPECT_EQ(PickListSetState(list, c.current, c.top, c.mode), kPickListOk);
    const State s = StateOf(list);
    EXPECT_EQ(s.current, c.expected.current);
    EXPECT_EQ(s.top, c.expected.top);
    EXPECT_EQ(s.mode, c.expected.mode);
    int16_t current = -1;
    EXPECT_EQ(PickListGetCurrent(list, &current), kPickListOk);
    EXPECT_EQ(current, c.expected.current);
  }
}

TEST(PickListAdjust, HintsTellHowTheViewMoved) {
  struct Case {
    int16_t current, top;
    uint16_t hint;
    int16_t adjustedCurrent, adjustedTop;
  };
  const Case cases[] = {
      {4, 2, 0, 4, 2},                // inside the view
      {1, 2, kHintScrollDown, 1, 1},  // one above: the rows move down
      {6, 2, kHintScrollUp, 6, 3},    // one below: the rows move up
      {12, 2, kHintScrollUp, 9, 6},   // past the end: back to the last row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current << "/" << c.top);
    DialogMachine m;
    PickList& l = *UsedPickList(NewList(kTen));
    l.current = c.current;
    l.top = c.top;
    EXPECT_EQ(PickListAdjust(0), c.hint);
    EXPECT_EQ(l.current, c.adjustedCurrent);
    EXPECT_EQ(l.top, c.adjustedTop);
  }
}

TEST(PickListAdjust, ViewOnlyListsAreRedrawnWhole) {
  DialogMachine m;
  const int16_t list = NewList(kTen);
  PickList& l = *UsedPickList(list);
  l.flags = kListViewOnly;
  l.current = 2;
  EXPECT_EQ(PickListAdjust(list), kHintAllRows);
  EXPECT_EQ(l.top, 2);
}

}  // namespace
