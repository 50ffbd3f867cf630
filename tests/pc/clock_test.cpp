// The machine clock: virtual time for tests and headless runs, host time in a terminal.
#include "pc/clock.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"
#include "pc/memory.h"

namespace pc {
namespace {

constexpr uint64_t kTenMs = Clock::kLoopIterationsPer10Ms;
constexpr uint64_t kSecond = 100 * kTenMs;

TEST(Clock, VirtualTimeAdvancesOnlyByBusyWaitsAndNeverDrifts) {
  Machine m{MachineConfig{}};
  Clock& clock = m.clock();
  EXPECT_FALSE(clock.realTime());
  EXPECT_EQ(clock.micros(), 0u);
  m.memory().Write8(0x500, 1);
  EXPECT_EQ(clock.micros(), 0u);
  clock.BusyWait(kTenMs);
  EXPECT_EQ(clock.micros(), 10000u);
  // Single iterations add up to exactly the same time as one long loop.
  for (uint64_t i = 0; i < kTenMs; ++i) clock.BusyWait(1);
  EXPECT_EQ(clock.micros(), 20000u);
  clock.BusyWait(256);
  EXPECT_EQ(clock.micros(), 20000u + 256 * 10000 / kTenMs);
}

TEST(Clock, BiosTickCountFollowsTheClockAndWrapsAtMidnight) {
  Machine m{MachineConfig{}};
  EXPECT_EQ(m.memory().Read32(0x46C), 0u);
  m.clock().BusyWait(kSecond);
  EXPECT_EQ(m.memory().Read32(0x46C), 18u);  // 18.2 Hz
  m.clock().BusyWait(3599 * kSecond);
  EXPECT_EQ(m.memory().Read32(0x46C), 65543u);  // one hour: 3600 * 1193180 / 65536
  EXPECT_EQ(m.memory().Read8(0x470), 0);
  m.clock().BusyWait(23 * 3600 * kSecond + 10 * kSecond);
  EXPECT_EQ(m.memory().Read8(0x470), 1);
  EXPECT_EQ(m.memory().Read32(0x46C), m.clock().biosTicks() - 0x1800B0);
  EXPECT_LT(m.memory().Read32(0x46C), 0x1800B0u);
}

class FakeHostTime : public HostTime {
 public:
  explicit FakeHostTime(uint64_t* now, std::vector<uint64_t>* sleeps)
      : now_(now), sleeps_(sleeps) {}
  uint64_t NowNanos() override { return *now_; }
  void SleepNanos(uint64_t nanos) override {
    sleeps_->push_back(nanos);
    *now_ += nanos;
  }

 private:
  uint64_t* now_;
  std::vector<uint64_t>* sleeps_;
};

TEST(Clock, RealTimeSleepsTheHostThroughEachWaitAndReadsTheHostTime) {
  Memory memory;
  uint64_t now = 5'000'000'000;
  std::vector<uint64_t> sleeps;
  Clock clock(memory, true, std::make_unique<FakeHostTime>(&now, &sleeps));
  EXPECT_TRUE(clock.realTime());
  EXPECT_EQ(clock.micros(), 0u);

  clock.BusyWait(6 * kTenMs);
  EXPECT_EQ(sleeps, (std::vector<uint64_t>{60'000'000}));
  EXPECT_EQ(clock.micros(), 60000u);
  // Time the program spends elsewhere (waiting for a key) passes on the clock as well.
  now += 2'000'000'000;
  EXPECT_EQ(clock.micros(), 2'060'000u);
  clock.SyncBiosTicks();
  EXPECT_EQ(memory.Read32(0x46C), 37u);
}

TEST(Clock, AMachineBootedForTerminalUseRunsInRealTime) {
  MachineConfig config;
  config.realTimeClock = true;
  Machine m(config);
  EXPECT_TRUE(m.clock().realTime());
}

}  // namespace
}  // namespace pc
