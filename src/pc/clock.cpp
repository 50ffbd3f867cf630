#include "pc/clock.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <utility>

#include "pc/memory.h"

namespace pc {

namespace {

constexpr uint64_t kNanosPer10Ms = 10'000'000;
constexpr uint64_t kNanosPerMicro = 1'000;
constexpr uint64_t kNanosPerSecond = 1'000'000'000;
constexpr uint64_t kMicrosPerSecond = 1'000'000;
// The BIOS tick is the timer's input clock divided by 65536.
constexpr uint64_t kPitCountsPerTick = 65536;

class SystemTime : public HostTime {
 public:
  uint64_t NowNanos() override {
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
  }
  void SleepNanos(uint64_t nanos) override {
    timespec request{time_t(nanos / kNanosPerSecond), long(nanos % kNanosPerSecond)};
    timespec remaining{};
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR) request = remaining;
  }
};

}  // namespace

Clock::Clock(Memory& memory, bool realTime, std::unique_ptr<HostTime> host)
    : memory_(memory), realTime_(realTime), host_(std::move(host)) {
  if (realTime_) {
    if (!host_) host_ = std::make_unique<SystemTime>();
    bootNanos_ = host_->NowNanos();
  }
  SyncBiosTicks();
}

Clock::~Clock() = default;

uint64_t Clock::micros() const {
  if (realTime_) return (host_->NowNanos() - bootNanos_) / kNanosPerMicro;
  return waitedIterations_ * (kNanosPer10Ms / kNanosPerMicro) / kLoopIterationsPer10Ms;
}

void Clock::BusyWait(uint64_t iterations) {
  if (iterations == 0) return;
  if (realTime_) {
    host_->SleepNanos(iterations * kNanosPer10Ms / kLoopIterationsPer10Ms);
  } else {
    waitedIterations_ += iterations;
  }
  SyncBiosTicks();
}

uint64_t Clock::biosTicks() const {
  return micros() * kPitInputHz / (kPitCountsPerTick * kMicrosPerSecond);
}

void Clock::SyncBiosTicks() {
  uint64_t ticks = biosTicks();
  uint32_t count = uint32_t(ticks % kBiosTicksPerDay);
  uint64_t days = ticks / kBiosTicksPerDay;
  // Memory writes count as machine activity, so an unchanged count is not written again.
  if (memory_.Read32(kBdaTimerTicks) != count) memory_.Write32(kBdaTimerTicks, count);
  if (days != syncedDays_) {
    memory_.Write8(kBdaMidnightFlag, 1);
    syncedDays_ = days;
  }
}

}  // namespace pc
