// The speaker ports: timer 2 and port 61h, and the tones the machine records from them.
#include <gtest/gtest.h>

#include "pc/clock.h"
#include "pc/speaker.h"

namespace pc {
namespace {

constexpr uint64_t kTenMsIterations = Clock::kLoopIterationsPer10Ms;

void ProgramDivisor(Machine& m, uint16_t divisor) {
  m.Out(0x43, 0xB6);
  m.Out(0x42, uint8_t(divisor));
  m.Out(0x42, uint8_t(divisor >> 8));
}

// Speaker on, a busy wait, speaker off, the way a program beeps.
void Beep(Machine& m, uint64_t iterations) {
  uint8_t saved = m.In(0x61);
  m.Out(0x61, saved | 0x03);
  m.clock().BusyWait(iterations);
  m.Out(0x61, saved);
}

TEST(Speaker, RecordsTheProgrammedDivisorTheFrequencyItMakesAndTheLength) {
  Machine m{MachineConfig{}};
  ProgramDivisor(m, 1331);
  Beep(m, 5 * kTenMsIterations);
  ProgramDivisor(m, 0);  // a zero count is the longest period
  Beep(m, kTenMsIterations);

  const auto& tones = m.speaker().tones();
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_EQ(tones[0].divisor, 1331u);
  EXPECT_DOUBLE_EQ(tones[0].frequency, 1193180.0 / 1331);
  EXPECT_EQ(tones[0].startMicros, 0u);
  EXPECT_EQ(tones[0].lengthMicros, 50000u);
  EXPECT_EQ(tones[1].divisor, 65536u);
  EXPECT_DOUBLE_EQ(tones[1].frequency, 1193180.0 / 65536);
  EXPECT_EQ(tones[1].startMicros, 50000u);
  EXPECT_EQ(tones[1].lengthMicros, 10000u);
  EXPECT_FALSE(m.speaker().sounding());
}

TEST(Speaker, SoundsOnlyWithGateSpeakerBitAndALoadedRepeatingCount) {
  struct Case {
    const char* what;
    uint8_t control;  // 0: leave the timer unprogrammed
    int countBytes;
    uint8_t portB;
    bool sounds;
  } cases[] = {
      {"square wave, gate and speaker", 0xB6, 2, 0x03, true},
      {"rate generator", 0xB4, 2, 0x03, true},
      {"gate only", 0xB6, 2, 0x01, false},
      {"speaker bit only", 0xB6, 2, 0x02, false},
      {"one-shot mode", 0xB0, 2, 0x03, false},
      {"only the low byte of two", 0xB6, 1, 0x03, false},
      {"never programmed", 0x00, 0, 0x03, false},
  };
  for (const Case& c : cases) {
    Machine m{MachineConfig{}};
    if (c.control) m.Out(0x43, c.control);
    for (int i = 0; i < c.countBytes; ++i) m.Out(0x42, 0x10);
    m.Out(0x61, c.portB);
    EXPECT_EQ(m.speaker().sounding(), c.sounds) << c.what;
    m.clock().BusyWait(kTenMsIterations);
    m.Out(0x61, 0x00);
    EXPECT_EQ(m.speaker().tones().size(), c.sounds ? 1u : 0u) << c.what;
  }
}

TEST(Speaker, ReprogrammingWhileSoundingEndsOneToneAndStartsTheNext) {
  Machine m{MachineConfig{}};
  ProgramDivisor(m, 1000);
  m.Out(0x61, 0x03);
  m.clock().BusyWait(kTenMsIterations);
  ProgramDivisor(m, 2000);
  m.clock().BusyWait(2 * kTenMsIterations);
  m.Out(0x43, 0x36);  // channel 0: the system timer, not the speaker
  m.Out(0x43, 0xB6);  // a control word stops channel 2 until its count is written
  EXPECT_FALSE(m.speaker().sounding());
  m.Out(0x61, 0x00);

  const auto& tones = m.speaker().tones();
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_EQ(tones[0].divisor, 1000u);
  EXPECT_EQ(tones[0].lengthMicros, 10000u);
  EXPECT_EQ(tones[1].divisor, 2000u);
  EXPECT_EQ(tones[1].lengthMicros, 20000u);
}

TEST(Speaker, SingleByteAccessModesLoadHalfACount) {
  Machine m{MachineConfig{}};
  m.Out(0x43, 0xA6);  // high byte only
  m.Out(0x42, 0x05);
  Beep(m, 1);
  m.Out(0x43, 0x96);  // low byte only
  m.Out(0x42, 0x05);
  Beep(m, 1);
  ASSERT_EQ(m.speaker().tones().size(), 2u);
  EXPECT_EQ(m.speaker().tones()[0].divisor, 0x0500u);
  EXPECT_EQ(m.speaker().tones()[1].divisor, 0x0005u);
}

TEST(Speaker, Port61ReadsBackItsLowBitsWithTheRefreshToggleAndTimerOutput) {
  Machine m{MachineConfig{}};
  m.Out(0x61, 0xCC);
  uint8_t first = m.In(0x61), second = m.In(0x61);
  EXPECT_EQ(first & 0x0F, 0x0C);
  EXPECT_EQ(first & 0xC0, 0x00);  // no parity errors
  EXPECT_NE(first & 0x10, second & 0x10);
  EXPECT_EQ(first & 0x20, 0x20);  // timer 2 not gated: its output rests high

  ProgramDivisor(m, 1331);
  m.Out(0x61, 0x01);
  EXPECT_NE(m.In(0x61) & 0x20, m.In(0x61) & 0x20);
}

}  // namespace
}  // namespace pc
