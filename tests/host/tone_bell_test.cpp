#include "host/tone_bell.h"

#include <gtest/gtest.h>

#include "pc/clock.h"
#include "pc/machine.h"
#include "pc/speaker.h"

namespace host {
namespace {

using namespace std::chrono_literals;

// Sounds hz for ms of machine time the way the program's tone does: timer 2 programmed, the
// speaker switched on, a busy wait, switched off again.
void Sound(pc::Machine& m, uint32_t hz, uint64_t ms, bool off = true) {
  const uint32_t divisor = uint32_t(pc::kPitInputHz / hz);
  m.Out(pc::kTimerControlPort, 0xB6);
  m.Out(pc::kTimerChannel2Port, uint8_t(divisor));
  m.Out(pc::kTimerChannel2Port, uint8_t(divisor >> 8));
  m.Out(pc::kSystemControlPort, 0x03);
  m.clock().BusyWait(ms * pc::Clock::kLoopIterationsPer10Ms / 10);
  if (off) m.Out(pc::kSystemControlPort, 0x00);
}

void Silence(pc::Machine& m, uint64_t ms) {
  m.clock().BusyWait(ms * pc::Clock::kLoopIterationsPer10Ms / 10);
}

TEST(ToneBell, OneBellForEachBurstOfTones) {
  pc::Machine m{pc::MachineConfig{}};
  ToneBell bell;
  const auto t0 = ToneBell::Clock::now();
  EXPECT_FALSE(bell.Look(m.speaker(), t0)) << "no tone yet";

  // The refusal beep: two tones, one straight after the other.
  Sound(m, 2092, 60);
  Sound(m, 1760, 60);
  EXPECT_TRUE(bell.Look(m.speaker(), t0));
  EXPECT_FALSE(bell.Look(m.speaker(), t0 + 1s)) << "the same burst rings once";

  // A tone still sounding rings when it is seen, and not again when it has ended.
  Silence(m, 500);
  Sound(m, 440, 300, false);
  EXPECT_TRUE(bell.Look(m.speaker(), t0 + 2s));
  m.Out(pc::kSystemControlPort, 0x00);
  EXPECT_FALSE(bell.Look(m.speaker(), t0 + 3s));

  // A melody of notes far apart in machine time, all seen within the least interval of wall
  // time, rings once; the next burst after the interval rings again.
  for (int note = 0; note < 8; ++note) {
    Silence(m, 200);
    Sound(m, 500 + uint32_t(note) * 100, 100);
  }
  EXPECT_TRUE(bell.Look(m.speaker(), t0 + 4s));
  Silence(m, 200);
  Sound(m, 880, 100);
  EXPECT_FALSE(bell.Look(m.speaker(), t0 + 4s + ToneBell::kLeastInterval / 2));
  Silence(m, 200);
  Sound(m, 880, 100);
  EXPECT_TRUE(bell.Look(m.speaker(), t0 + 4s + ToneBell::kLeastInterval));
}

}  // namespace
}  // namespace host
