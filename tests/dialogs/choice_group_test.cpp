// The choice group table: slots, allocation, choices, hot keys with their marks, links and state.
#include "dialogs/choice_group.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "dialogs/dialog_fixture.h"
#include "dosutil/system_services.h"

namespace {

using dialogtest::DialogMachine;

constexpr uint8_t kColour = 14;
const std::map<uint8_t, char> kRoles = {{0x0F, 'n'}, {0x0E, 'c'}, {0x08, 'g'}, {0x0B, 'h'}};

int16_t NewGroup(uint16_t count) {
  int16_t group = kNoChoiceGroup;
  EXPECT_EQ(ChoiceGroupCreate(&group, count, kColour, 0, 0, 24, 79), kChoiceOk);
  return group;
}

TEST(ChoiceGroupTable, SlotsAreTakenLowestFirstAndReusedAfterFree) {
  DialogMachine m;
  for (int16_t slot = 0; slot < kChoiceGroupSlots; ++slot) EXPECT_EQ(NewGroup(2), slot);

  int16_t group = 99;
  EXPECT_EQ(ChoiceGroupCreate(&group, 2, kColour, 0, 0, 24, 79), kChoiceNoFreeSlot);
  EXPECT_EQ(group, kNoChoiceGroup);

  EXPECT_EQ(ChoiceGroupFree(5), kChoiceOk);
  EXPECT_EQ(ChoiceGroupFree(5), kChoiceOutOfRange);
  EXPECT_EQ(NewGroup(1), 5);
}

TEST(ChoiceGroupTable, ANewMachineStartsWithAnEmptyTable) {
  {
    DialogMachine first;
    NewGroup(3);
    NewGroup(3);
  }
  DialogMachine second;
  EXPECT_EQ(NewGroup(3), 0);
}

TEST(ChoiceGroupTable, NewChoicesHaveNoKeysAndRefuseEveryMove) {
  DialogMachine m;
  const int16_t group = NewGroup(3);
  char keys[kChoiceKeyBufferSize] = "xxxx";
  int16_t up = 0, down = 0, left = 0, right = 0;
  ASSERT_EQ(ChoiceGetKeys(group, 2, keys, &up, &down, &left, &right), kChoiceOk);
  EXPECT_STREQ(keys, "");
  EXPECT_EQ(up, kLinkNone);
  EXPECT_EQ(down, kLinkNone);
  EXPECT_EQ(left, kLinkNone);
  EXPECT_EQ(right, kLinkNone);
  uint16_t style = 0;
  ChoiceGroupGetState(group, nullptr, nullptr, nullptr, &style);
  EXPECT_EQ(style, kGroupHotMarks);
}

TEST(ChoiceGroupTable, AReusedSlotKeepsItsStateUntilSetCurrent) {
  DialogMachine m;
  int16_t group = NewGroup(4);
  ChoiceGroupSetCurrent(group, 3, 1, 2, kGroupShadow);
  ChoiceGroupFree(group);
  group = NewGroup(2);
  int16_t current = 0, first = 0, last = 0;
  uint16_t style = 0;
  ChoiceGroupGetState(group, &current, &first, &last, &style);
  EXPECT_EQ(current, 3);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 2);
  EXPECT_EQ(style, kGroupShadow | kGroupHotMarks);
}

TEST(ChoiceGroupTable, AllocationFailureLeavesTheSlotFree) {
  DialogMachine m;
  auto blocks = m.ExhaustDosMemory();
  int16_t group = 99;
  EXPECT_EQ(ChoiceGroupCreate(&group, 2, kColour, 0, 0, 24, 79), kChoiceNoMemory);
  EXPECT_EQ(group, kNoChoiceGroup);
  EXPECT_EQ(ChoiceSet(0, 0, "x", 0, 0, 1, 1, 0), kChoiceOutOfRange);

  for (pc::FarPtr block : blocks) DosFreeBlock(block);
  EXPECT_EQ(NewGroup(2), 0);
}

TEST(ChoiceGroupTable, ArraysBeyondOneBlockAreRefused) {
  DialogMachine m;
  int16_t group = 99;
  EXPECT_EQ(ChoiceGroupCreate(&group, 0xFFFF, kColour, 0, 0, 24, 79), kChoiceNoMemory);
  EXPECT_EQ(group, kNoChoiceGroup);
}

TEST(ChoiceGroupTable, AnEmptyGroupIsValid) {
  DialogMachine m;
  const int16_t group = NewGroup(0);
  EXPECT_EQ(ChoiceGroupSetCurrent(group, 0, 0, -1, 0), kChoiceOk);
  EXPECT_EQ(ChoiceGroupDraw(group), kChoiceOk);
  EXPECT_EQ(ChoiceGroupKey(group, kKeyRight, 0), kNavNotApplicable);
  EXPECT_EQ(ChoiceGroupKey(group, kKeyEnter, 0), kNavNotApplicable);
  EXPECT_EQ(ChoiceGroupKey(group, 'A', kModeSilent), kNavNoMatch);
  EXPECT_EQ(ChoiceGroupFree(group), kChoiceOk);
}

TEST(ChoiceGroupTable, TheReservedSlotHoldsTheCallersArrayAndNeverFreesIt) {
  DialogMachine m;
  Choice buttons[2];
  buttons[1].text = "stale";
  int16_t group = -5;
  ASSERT_EQ(ChoiceGroupAttach(&group, buttons, 2, kColour, {10, 5}, {40, 12}), kChoiceOk);
  EXPECT_EQ(group, kReservedChoiceGroup);
  EXPECT_EQ(buttons[1].text, nullptr);
  EXPECT_EQ(buttons[1].right, kLinkNone);

  int16_t second = 0;
  EXPECT_EQ(ChoiceGroupAttach(&second, buttons, 2, kColour, {0, 0}, {1, 1}), kChoiceNoFreeSlot);
  EXPECT_EQ(second, kNoChoiceGroup);

  ASSERT_EQ(ChoiceSet(group, 1, "Go", 12, 6, 4, 2, 0), kChoiceOk);
  EXPECT_EQ(ChoiceGroupFree(group), kChoiceOk);
  EXPECT_STREQ(buttons[1].text, "Go");
  EXPECT_EQ(buttons[1].x2, 16);
  EXPECT_EQ(NewGroup(1), 0);
  EXPECT_EQ(ChoiceGroupAttach(&group, buttons, 2, kColour, {0, 0}, {1, 1}), kChoiceOk);
}

TEST(ChoiceGroupTable, BadGroupsAndIndexesChangeNothing) {
  DialogMachine m;
  const int16_t group = NewGroup(2);
  ChoiceSet(group, 1, "One", 0, 0, 5, 2, 0);
  ChoiceSetKeys(group, 1, "O", kLinkNone, 0, kLinkNone, kLinkNone);
  char keys[kChoiceKeyBufferSize];
  int16_t link = 0;
  struct Case {
    int16_t group;
    int16_t index;
  };
  for (Case c : {Case{group, 2}, Case{group, -1}, Case{3, 0}, Case{17, 0}, Case{-1, 0}}) {
    SCOPED_TRACE(testing::Message() << "group " << c.group << " index " << c.index);
    EXPECT_EQ(ChoiceSet(c.group, c.index, "x", 0, 0, 1, 1, 0), kChoiceOutOfRange);
    EXPECT_EQ(ChoiceSetKeys(c.group, c.index, "X", 0, 0, 0, 0), kChoiceOutOfRange);
    EXPECT_EQ(ChoiceGetKeys(c.group, c.index, keys, &link, &link, &link, &link), kChoiceOutOfRange);
    EXPECT_EQ(ChoiceDraw(c.group, c.index, 0), kChoiceOutOfRange);
    EXPECT_EQ(ChoiceClear(c.group, c.index), kChoiceOutOfRange);
    EXPECT_EQ(ChoiceIsUnavailable(c.group, c.index), 0);
  }
  EXPECT_EQ(ChoiceGroupSetCurrent(9, 0, 0, 0, 0), kChoiceOutOfRange);
  EXPECT_EQ(ChoiceGroupKey(9, kKeyEnter, 0), kNavNotApplicable);
  EXPECT_EQ(ChoiceGroupRun(9, 0), kNavNotApplicable);
  ASSERT_EQ(ChoiceGetKeys(group, 1, keys, nullptr, &link, nullptr, nullptr), kChoiceOk);
  EXPECT_STREQ(keys, "O");
  EXPECT_EQ(link, 0);
}

TEST(ChoiceGroupTable, KeyStringsOfFourOrMoreChangeNothing) {
  DialogMachine m;
  const int16_t group = NewGroup(2);
  ChoiceSetKeys(group, 0, "AB", 1, 1, 1, 1);
  EXPECT_EQ(ChoiceSetKeys(group, 0, "WXYZ", 0, 0, 0, 0), kChoiceBadArgument);
  char keys[kChoiceKeyBufferSize];
  int16_t up = 0;
  ChoiceGetKeys(group, 0, keys, &up, nullptr, nullptr, nullptr);
  EXPECT_STREQ(keys, "AB");
  EXPECT_EQ(up, 1);

  EXPECT_EQ(ChoiceSetKeys(group, 0, "XYZ", 1, 1, 1, 1), kChoiceOk);
  EXPECT_EQ(ChoiceSetKeys(group, 0, nullptr, 1, 1, 1, 1), kChoiceOk);
  ChoiceGetKeys(group, 0, keys, nullptr, nullptr, nullptr, nullptr);
  EXPECT_STREQ(keys, "");
}

TEST(ChoiceGroupTable, ABadLinkIsStoredAsRefusedAndTheLinksAfterItAreKept) {
  DialogMachine m;
  const int16_t group = NewGroup(3);
  ASSERT_EQ(ChoiceSetKeys(group, 0, "A", 2, 2, 2, 2), kChoiceOk);
  EXPECT_EQ(ChoiceSetKeys(group, 0, "B", kLinkLeave, 3, 1, -3), kChoiceBadArgument);
  char keys[kChoiceKeyBufferSize];
  int16_t up = 0, down = 0, left = 0, right = 0;
  ChoiceGetKeys(group, 0, keys, &up, &down, &left, &right);
  EXPECT_STREQ(keys, "B");
  EXPECT_EQ(up, kLinkLeave);
  EXPECT_EQ(down, kLinkNone);
  EXPECT_EQ(left, 2);
  EXPECT_EQ(right, 2);
}

TEST(ChoiceGroupTable, SetCurrentReportsAnUnavailableChoiceButStoresIt) {
  DialogMachine m;
  const int16_t group = NewGroup(2);
  ChoiceSet(group, 1, "No", 0, 0, 3, 2, kChoiceUnavailable);
  EXPECT_EQ(ChoiceIsUnavailable(group, 1), 1);
  EXPECT_EQ(ChoiceIsUnavailable(group, 0), 0);
  EXPECT_EQ(ChoiceGroupSetCurrent(group, 1, 0, 1, 0), kChoiceOutOfRange);
  int16_t current = 0;
  ChoiceGroupGetCurrent(group, &current);
  EXPECT_EQ(current, 1);
  EXPECT_EQ(ChoiceGroupSetCurrent(group, 0, 0, 1, 0), kChoiceOk);
  EXPECT_EQ(ChoiceGroupSetCurrent(group, kNoCurrentChoice, 0, 1, 0), kChoiceOk);
}

// The mark is seen as the one character a plain, non-current choice shows in the hot-key role.
TEST(ChoiceGroupMarks, TheEarliestMatchOfAnyKeyInUpperCaseIsMarked) {
  struct Case {
    const char* text;
    const char* keys;
    const char* roles;
  };
  const Case cases[] = {
      {" OK ", "oO\r", "nhnn"},    // a lower-case key never marks; '\r' matches nothing
      {"Cancel", "C", "hnnnnn"},   //
      {"Cancel", "N", "nnhnnn"},   // text letters are taken in upper case
      {"abcdef", "CA", "hnnnnn"},  // keys matching at 3 and 1: the mark is at 1
      {"Exit", "x", "nnnn"},       //
      {"Exit", "", "nnnn"},        //
      {"123456789012345Z", "Z", "nnnnnnnnnnnnnnnn"},  // only 15 characters are looked at
      {"12345678901234Z", "Z", "nnnnnnnnnnnnnnh"},    //
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.keys);
    DialogMachine m;
    const int16_t group = NewGroup(2);
    ChoiceSet(group, 0, c.text, 4, 3, 0, 0, kChoicePlain);
    ChoiceSetKeys(group, 0, c.keys, kLinkNone, kLinkNone, kLinkNone, kLinkNone);
    ChoiceGroupSetCurrent(group, 1, 0, 1, 0);
    ChoiceDraw(group, 0, 0);
    const int last = 4 + int(std::string(c.roles).size()) - 1;
    EXPECT_EQ(m.AttrMap(3, 4, last, kRoles), c.roles);
  }
}

}  // namespace
