// How a choice group answers keys, one at a time and in its run loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/choice_group.h"
#include "dialogs/dialog_fixture.h"

namespace {

using dialogtest::DialogMachine;

constexpr uint8_t kColour = 14;
constexpr int16_t kRow = 2;

// Four framed choices in a row: Right and Tab go round the ring 0-1-2-3, Left and Shift-Tab the
// other way, Up is refused everywhere and Down leaves the group.
struct Ring {
  static constexpr int kCount = 4;
  const char* labels[kCount] = {" Alpha  ", " Beta   ", " Gamma  ", " Delta  "};
  const char* keys[kCount] = {"A", "B\x1b", "G", "D"};
  int16_t group = kNoChoiceGroup;

  Ring(unsigned unavailable, int16_t current) {
    ChoiceGroupCreate(&group, kCount, kColour, 0, 0, 24, 79);
    for (int16_t i = 0; i < kCount; ++i) {
      const uint16_t flags = (unavailable & (1u << i)) ? kChoiceUnavailable : 0;
      ChoiceSet(group, i, labels[i], int16_t(2 + 10 * i), kRow, 9, 2, flags);
      ChoiceSetKeys(group, i, keys[i], kLinkNone, kLinkLeave, int16_t((i + 3) % kCount),
                    int16_t((i + 1) % kCount));
    }
    ChoiceGroupSetCurrent(group, current, 0, kCount - 1, 0);
  }
  int16_t Current() const {
    int16_t current = 0;
    ChoiceGroupGetCurrent(group, &current);
    return current;
  }
};

constexpr unsigned kNone = 0;
constexpr unsigned kFirst = 1u << 0;
constexpr unsigned kSecond = 1u << 1;
constexpr unsigned kThird = 1u << 2;
constexpr unsigned kLast = 1u << 3;

TEST(ChoiceGroupKey, AnswersEachKeyByTheLinksAvailabilityAndHotKeys) {
  struct Case {
    const char* what;
    unsigned unavailable;
    int16_t current;
    KeyCode key;
    uint16_t mode;
    int16_t result;
    int16_t after;
    int beeps;
  };
  const Case cases[] = {
      {"Right follows the link", kNone, 0, kKeyRight, 0, kNavMoved, 1, 0},
      {"Tab is Right", kNone, 3, kKeyTab, 0, kNavMoved, 0, 0},
      {"Left follows the link", kNone, 0, kKeyLeft, 0, kNavMoved, 3, 0},
      {"Shift-Tab is Left", kNone, 2, kKeyShiftTab, 0, kNavMoved, 1, 0},
      {"moves pass over unavailable choices", kThird, 1, kKeyRight, 0, kNavMoved, 3, 0},
      {"and back", kThird, 3, kKeyLeft, 0, kNavMoved, 1, 0},
      {"a refused link beeps and stays", kNone, 2, kKeyUp, 0, kNavMoved, 2, 1},
      {"silently in silent mode", kNone, 2, kKeyUp, kModeSilent, kNavMoved, 2, 0},
      {"a way out leaves downward", kNone, 1, kKeyDown, 0, kNavLeaveDown, 1, 0},
      {"a way out from an unavailable current", kSecond, 1, kKeyDown, 0, kNavLeaveDown, 1, 0},
      {"back round to an unavailable current", kSecond | kThird | kLast | kFirst, 1, kKeyRight, 0,
       kNavNotApplicable, 1, 0},
      {"Enter chooses the current choice", kNone, 2, kKeyEnter, 0, kNavChosen, 2, 0},
      {"Enter on an unavailable current", kThird, 2, kKeyEnter, 0, kNavNoMatch, 2, 0},
      {"a hot key chooses", kNone, 0, 'G', 0, kNavChosen, 2, 0},
      {"a typed lower-case letter too", kNone, 0, 'g', 0, kNavChosen, 2, 0},
      {"only the low byte counts", kNone, 0, 0x2267, 0, kNavChosen, 2, 0},
      {"an unavailable choice's key", kThird, 0, 'G', 0, kNavNoMatch, 0, 1},
      {"a key nobody has", kNone, 0, 'X', 0, kNavNoMatch, 0, 1},
      {"silently", kNone, 0, 'X', kModeSilent, kNavNoMatch, 0, 0},
      {"Esc is a hot key", kNone, 3, kKeyEsc, 0, kNavChosen, 1, 0},
      {"Esc with nobody having it", kSecond, 3, kKeyEsc, 0, kNavNoMatch, 3, 1},
      {"Esc leaves in its mode", kNone, 3, kKeyEsc, kModeEscLeaves, kNavLeave, 3, 0},
      {"F1 without a hook is a hot key", kNone, 0, kKeyF1, 0, kNavNoMatch, 0, 1},
      {"Home", kNone, 3, kKeyHome, 0, kNavMoved, 0, 0},
      {"Home over unavailable firsts", kFirst | kSecond, 3, kKeyCtrlHome, 0, kNavMoved, 2, 0},
      {"End over an unavailable last", kLast, 0, kKeyEnd, 0, kNavMoved, 2, 0},
      {"Ctrl-End", kNone, 0, kKeyCtrlEnd, 0, kNavMoved, 3, 0},
      {"Home with nothing available", kFirst | kSecond | kThird | kLast, 2, kKeyHome, 0,
       kNavNotApplicable, 2, 1},
      {"no current: moves do not apply", kNone, kNoCurrentChoice, kKeyRight, 0, kNavNotApplicable,
       kNoCurrentChoice, 0},
      {"no current: Home", kNone, kNoCurrentChoice, kKeyHome, 0, kNavNotApplicable,
       kNoCurrentChoice, 0},
      {"no current: Enter", kNone, kNoCurrentChoice, kKeyEnter, 0, kNavNotApplicable,
       kNoCurrentChoice, 0},
      {"no current: a hot key", kNone, kNoCurrentChoice, 'd', 0, kNavChosen, 3, 0},
      {"a current past the end counts as none", kNone, 9, kKeyLeft, 0, kNavNotApplicable, 9, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DialogMachine m;
    Ring ring(c.unavailable, c.current);
    EXPECT_EQ(ChoiceGroupKey(ring.group, c.key, c.mode), c.result);
    EXPECT_EQ(ring.Current(), c.after);
    EXPECT_EQ(m.ErrorBeeps(), c.beeps);
  }
}

TEST(ChoiceGroupKey, AWalkThatCannotEndIsRefused) {
  struct Case {
    const char* what;
    int16_t secondRight;
    int16_t thirdRight;
  };
  // Choice 0 leads right to 1; 1 and 2 are unavailable and lead on as given.
  for (Case c : {Case{"into a refused link", kLinkNone, kLinkNone},
                 Case{"round a ring of unavailable choices", 2, 1}}) {
    SCOPED_TRACE(c.what);
    DialogMachine m;
    int16_t group = 0;
    ChoiceGroupCreate(&group, 3, kColour, 0, 0, 24, 79);
    for (int16_t i = 0; i < 3; ++i)
      ChoiceSet(group, i, "X", 0, 0, 2, 2, i == 0 ? 0 : kChoiceUnavailable);
    ChoiceSetKeys(group, 0, "", kLinkNone, kLinkNone, kLinkNone, 1);
    ChoiceSetKeys(group, 1, "", kLinkNone, kLinkNone, kLinkNone, c.secondRight);
    ChoiceSetKeys(group, 2, "", kLinkNone, kLinkNone, kLinkNone, c.thirdRight);
    ChoiceGroupSetCurrent(group, 0, 0, 2, 0);
    EXPECT_EQ(ChoiceGroupKey(group, kKeyRight, 0), kNavMoved);
    int16_t current = -1;
    ChoiceGroupGetCurrent(group, &current);
    EXPECT_EQ(current, 0);
    EXPECT_EQ(m.ErrorBeeps(), 1);
  }
}

TEST(ChoiceGroupKey, LeavingInEachDirection) {
  DialogMachine m;
  int16_t group = 0;
  ChoiceGroupCreate(&group, 1, kColour, 0, 0, 24, 79);
  ChoiceSet(group, 0, "X", 0, 0, 2, 2, 0);
  ChoiceSetKeys(group, 0, "", kLinkLeave, kLinkLeave, kLinkLeave, kLinkLeave);
  ChoiceGroupSetCurrent(group, 0, 0, 0, 0);
  EXPECT_EQ(ChoiceGroupKey(group, kKeyUp, 0), kNavLeaveUp);
  EXPECT_EQ(ChoiceGroupKey(group, kKeyDown, 0), kNavLeaveDown);
  EXPECT_EQ(ChoiceGroupKey(group, kKeyShiftTab, 0), kNavLeaveLeft);
  EXPECT_EQ(ChoiceGroupKey(group, kKeyTab, 0), kNavLeaveRight);
}

struct HookCall {
  int16_t kind, number, current;
};
std::vector<HookCall> hookCalls;
int16_t hookAnswer = 0;
int16_t RecordingHook(int16_t kind, int16_t number, int16_t current) {
  hookCalls.push_back({kind, number, current});
  return hookAnswer;
}

TEST(ChoiceGroupKey, F1AsksTheHelpHook) {
  DialogMachine m;
  EXPECT_EQ(GetHelpKeyHook(), nullptr);
  Ring ring(kNone, 2);
  SetHelpKeyHook(RecordingHook);
  EXPECT_EQ(GetHelpKeyHook(), &RecordingHook);
  hookCalls.clear();

  hookAnswer = 1;
  EXPECT_EQ(ChoiceGroupKey(ring.group, kKeyF1, 0), kNavLeave);
  hookAnswer = 0;
  EXPECT_EQ(ChoiceGroupKey(ring.group, kKeyF1, 0), kNavNoMatch);
  EXPECT_EQ(ChoiceGroupKey(ring.group, kKeyF1, kModeNoDraw), kNavNoMatch);
  ASSERT_EQ(hookCalls.size(), 2u);
  EXPECT_EQ(hookCalls[0].kind, kHelpFromChoiceGroup);
  EXPECT_EQ(hookCalls[0].number, ring.group);
  EXPECT_EQ(hookCalls[0].current, 2);
  EXPECT_EQ(m.ErrorBeeps(), 0);
  SetHelpKeyHook(nullptr);
}

TEST(ChoiceGroupKey, AMoveRedrawsTheOldAndTheNewCurrentChoice) {
  DialogMachine m;
  Ring ring(kNone, 0);
  ChoiceGroupDraw(ring.group);
  EXPECT_EQ(m.Text(kRow, 2, 21), "╔════════╗┌────────┐");
  ChoiceGroupKey(ring.group, kKeyRight, 0);
  EXPECT_EQ(m.Text(kRow, 2, 21), "┌────────┐╔════════╗");
  ChoiceGroupKey(ring.group, 'a', 0);
  EXPECT_EQ(m.Text(kRow, 2, 21), "╔════════╗┌────────┐");

  const std::vector<uint16_t> before = m.Cells();
  ChoiceGroupKey(ring.group, kKeyRight, kModeNoDraw);
  EXPECT_EQ(ring.Current(), 1);
  EXPECT_EQ(m.Cells(), before);
}

TEST(ChoiceGroupKey, LeavingAndEnterDrawNothing) {
  DialogMachine m;
  Ring ring(kNone, 1);
  m.FillPattern();
  const std::vector<uint16_t> before = m.Cells();
  EXPECT_EQ(ChoiceGroupKey(ring.group, kKeyDown, 0), kNavLeaveDown);
  EXPECT_EQ(ChoiceGroupKey(ring.group, kKeyEnter, 0), kNavChosen);
  EXPECT_EQ(m.Cells(), before);
}

TEST(ChoiceGroupRun, DrawsTheGroupAndRunsUntilAChoiceIsMade) {
  DialogMachine m;
  Ring ring(kNone, 0);
  m.Press({dialogtest::kKeyWordRight, dialogtest::kKeyWordUp, dialogtest::CharKey('x'),
           dialogtest::kKeyWordEnter, dialogtest::kKeyWordEsc});
  EXPECT_EQ(ChoiceGroupRun(ring.group, 0), kNavChosen);
  EXPECT_EQ(ring.Current(), 1);
  EXPECT_EQ(m.ErrorBeeps(), 2);
  EXPECT_EQ(m.KeysLeft(), 1u);
  EXPECT_EQ(m.Text(kRow, 2, 41), "┌────────┐╔════════╗┌────────┐┌────────┐");
  EXPECT_EQ(m.Text(kRow + 1, 2, 41), "│ Alpha  │║ Beta   ║│ Gamma  ││ Delta  │");
}

TEST(ChoiceGroupRun, EndsOnEveryResultButAMoveAndNoMatch) {
  struct Case {
    uint16_t keyWord;
    uint16_t mode;
    int16_t result;
  };
  const Case cases[] = {
      {dialogtest::kKeyWordDown, 0, kNavLeaveDown},
      {dialogtest::kKeyWordEsc, kModeEscLeaves, kNavLeave},
      {dialogtest::CharKey('d'), 0, kNavChosen},
      {dialogtest::CharKey('q'), kModeReturnNoMatch, kNavNoMatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyWord);
    DialogMachine m;
    Ring ring(kNone, 0);
    m.Press({c.keyWord, dialogtest::kKeyWordEnter});
    EXPECT_EQ(ChoiceGroupRun(ring.group, c.mode), c.result);
    EXPECT_EQ(m.KeysLeft(), 1u);
  }
}

TEST(ChoiceGroupRun, KeepsPollingWhileNoKeyEndsIt) {
  DialogMachine m;
  Ring ring(kNone, 0);
  m.Press({dialogtest::CharKey('q'), dialogtest::kKeyWordTab});
  EXPECT_THROW(ChoiceGroupRun(ring.group, kModeSilent), pc::KeyboardExhausted);
  EXPECT_EQ(ring.Current(), 1);
  EXPECT_EQ(m.KeysLeft(), 0u);
}

TEST(ChoiceGroupRun, NoDrawModeDrawsNothingBeforeTheFirstKey) {
  DialogMachine m;
  Ring ring(kNone, 0);
  m.FillPattern();
  const std::vector<uint16_t> before = m.Cells();
  m.Press({dialogtest::kKeyWordEnter});
  EXPECT_EQ(ChoiceGroupRun(ring.group, kModeNoDraw), kNavChosen);
  EXPECT_EQ(m.Cells(), before);
}

}  // namespace
