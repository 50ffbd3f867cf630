// Keys from the BIOS and DOS, the push-back slot, input events and the speaker.
#include "screen/input.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/clock.h"
#include "pc/keyboard.h"
#include "pc/speaker.h"
#include "screen/key_codes.h"
#include "screen_fixture.h"

namespace {

using screentest::ScreenMachine;

void Type(ScreenMachine& screen, std::initializer_list<uint16_t> words) {
  for (uint16_t word : words) screen.machine().keyboard().Push(word);
}

TEST(KeyEvents, TurnBiosKeyWordsIntoKeyCodes) {
  struct Case {
    uint16_t word;
    KeyCode key;
    uint8_t scan;
  } cases[] = {
      {0x4800, kKeyUp, 0x48},        {0x1E61, 97, 0x1E},
      {0x1C0D, kKeyEnter, 0x1C},     {0x011B, kKeyEsc, 0x01},
      {0x0F00, kKeyShiftTab, 0x0F},  {0x3B00, kKeyF1, 0x3B},
      {0x5300, kKeyDel, 0x53},       {0x7300, kKeyCtrlLeft, 0x73},
      {0x7700, kKeyCtrlHome, 0x77},  {0x8400, kKeyCtrlPgUp, 0x84},
      {0x0E08, kKeyBackspace, 0x0E},
  };
  ScreenMachine screen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    Type(screen, {c.word});
    ASSERT_EQ(PollEvent(), 1);
    EXPECT_EQ(GetEventFlags(), kEventKey);
    EXPECT_EQ(GetEventKey(), c.key);
    EXPECT_EQ(GetEventScanCode(), c.scan);
  }
  EXPECT_EQ(PollEvent(), 0);
  EXPECT_EQ(GetEventFlags(), 0u);
  EXPECT_EQ(GetEventKey(), 0);
}

TEST(KeyEvents, OnlyKeyboardKindsTakeKeys) {
  ScreenMachine screen;
  Type(screen, {0x1E61});
  EXPECT_EQ(GetEvent(0x0002), 0);
  EXPECT_EQ(screen.machine().keyboard().size(), 1u);
  EXPECT_EQ(GetEvent(kEventKindKeyboard), 1);
  EXPECT_EQ(GetEventKey(), 'a');
}

TEST(KeyEvents, APushedBackEventComesBackOnceWhole) {
  ScreenMachine screen;
  Type(screen, {0x5000});
  ASSERT_EQ(PollEvent(), 1);
  PushBackEvent();
  EXPECT_EQ(GetEventFlags(), 0u);
  EXPECT_EQ(GetEventKey(), 0);
  EXPECT_EQ(PollEvent(), 1);
  EXPECT_EQ(GetEventKey(), kKeyDown);
  EXPECT_EQ(GetEventScanCode(), 0x50);
  EXPECT_EQ(PollEvent(), 0);
}

TEST(KeyEvents, SetEventKeyMarksAKeyOnlyForACode) {
  ScreenMachine screen;
  Type(screen, {0x1E61});
  ASSERT_EQ(PollEvent(), 1);
  SetEventKey(0);
  EXPECT_EQ(GetEventFlags(), kEventKey);
  EXPECT_EQ(GetEventKey(), 0);

  EXPECT_EQ(PollEvent(), 0);
  SetEventKey(0);
  EXPECT_EQ(GetEventFlags(), 0u);
  SetEventKey(kKeyEsc);
  EXPECT_EQ(GetEventFlags(), kEventKey);
  EXPECT_EQ(GetEventKey(), kKeyEsc);
}

TEST(PushBack, HoldsOneKeyThatComesFirst) {
  ScreenMachine screen;
  Type(screen, {0x1E61});
  EXPECT_EQ(UngetKey(kKeyPgDn), kKeyPgDn);
  EXPECT_EQ(UngetKey(kKeyEsc), -1);
  EXPECT_EQ(KeyReady(), kKeyPgDn);
  EXPECT_EQ(KeyReady(), kKeyPgDn);
  ASSERT_EQ(PollEvent(), 1);
  EXPECT_EQ(GetEventKey(), kKeyPgDn);
  EXPECT_EQ(GetEventScanCode(), 0);
  // The BIOS key waited behind it.
  EXPECT_EQ(KeyReady(), 1);
  EXPECT_EQ(GetKey(), 0x1E61);
  EXPECT_EQ(KeyReady(), 0);
}

TEST(PushBack, GetKeyAndGetKeyDosTakeTheSlotBeforeWaiting) {
  ScreenMachine screen;
  UngetKey(0x4B00);
  EXPECT_EQ(GetKey(), 0x4B00);
  UngetKey(kKeyEnter);
  EXPECT_EQ(GetKeyDos(), kKeyEnter);
  // DOS gives an extended key as 0 and then its scan code.
  Type(screen, {0x4D00, 0x3062});
  EXPECT_EQ(GetKeyDos(), 0);
  EXPECT_EQ(GetKeyDos(), 0x4D);
  EXPECT_EQ(GetKeyDos(), 'b');
}

TEST(PushBack, GetKeyWaitsForTheBios) {
  ScreenMachine screen;
  int waits = 0;
  screen.machine().hooks().keyboardEmpty = [&](bool, bool waiting) {
    if (waiting && ++waits == 2) screen.machine().keyboard().Push(0x2064);
  };
  EXPECT_EQ(GetKey(), 0x2064);
  EXPECT_EQ(waits, 2);
}

TEST(PushBack, IsFreshOnEveryMachine) {
  {
    ScreenMachine first;
    UngetKey(kKeyEsc);
  }
  ScreenMachine screen;
  EXPECT_EQ(KeyReady(), 0);
  EXPECT_EQ(UngetKey(kKeyTab), kKeyTab);
}

TEST(Tone, ProgramsTheTimerAndSoundsForTheLoopCount) {
  ScreenMachine screen;
  Tone(1000, 5);
  Tone(33, 1);
  Tone(2092, 0);
  const std::vector<pc::Tone>& tones = screen.machine().speaker().tones();
  ASSERT_EQ(tones.size(), 3u);
  EXPECT_EQ(tones[0].divisor, 1331u);
  EXPECT_EQ(tones[0].lengthMicros, 50000u);
  EXPECT_EQ(tones[1].divisor, 40333u);
  EXPECT_EQ(tones[1].lengthMicros, 10000u);
  EXPECT_EQ(tones[2].divisor, 636u);
  EXPECT_EQ(tones[2].lengthMicros, 65536u * 10000u);
  EXPECT_FALSE(screen.machine().speaker().sounding());
  EXPECT_EQ(screen.machine().In(0x61) & 0x03, 0);
}

TEST(Tone, BelowThirtyThreeHertzIsSilent) {
  ScreenMachine screen;
  const uint64_t activity = screen.machine().activity();
  Tone(20, 100);
  Tone(32, 1);
  Tone(0, 1);
  EXPECT_TRUE(screen.machine().speaker().tones().empty());
  EXPECT_EQ(screen.machine().activity(), activity);
  EXPECT_EQ(screen.machine().clock().micros(), 0u);
}

}  // namespace
