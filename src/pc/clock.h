// The machine clock. It advances only when the program busy-waits, by the time that loop took on
// the original PC; a real-time clock also sleeps the host that long and follows the host's time.
#pragma once

#include <cstdint>
#include <memory>

namespace pc {

class Memory;

// The timer chip's input clock, which also paces the BIOS tick.
constexpr uint64_t kPitInputHz = 1193180;
// The BIOS tick count (dword) and the flag set when it wrapped at midnight.
constexpr uint32_t kBdaTimerTicks = 0x46C;
constexpr uint32_t kBdaMidnightFlag = 0x470;
constexpr uint32_t kBiosTicksPerDay = 0x1800B0;

// The host's monotonic time and sleep; replaceable so that tests of a real-time clock never sleep.
class HostTime {
 public:
  virtual ~HostTime() = default;
  virtual uint64_t NowNanos() = 0;
  virtual void SleepNanos(uint64_t nanos) = 0;
};

class Clock {
 public:
  // Iterations of the original PC's busy loop per 10 ms.
  static constexpr uint64_t kLoopIterationsPer10Ms = 2801;

  // A virtual clock when realTime is false. A real-time clock uses host, by default the system's
  // monotonic clock and nanosleep.
  Clock(Memory& memory, bool realTime, std::unique_ptr<HostTime> host = nullptr);
  ~Clock();

  bool realTime() const { return realTime_; }
  // Microseconds since the machine was booted.
  uint64_t micros() const;
  // The program ran its busy loop this many times: the clock moves on by the time that took,
  // sleeping the host through it when the clock is real-time.
  void BusyWait(uint64_t iterations);

  // Ticks of the BIOS timer (18.2 Hz) since boot.
  uint64_t biosTicks() const;
  // Brings 0040:006C (and the midnight flag) up to the clock. BusyWait does it after every wait.
  void SyncBiosTicks();

 private:
  Memory& memory_;
  bool realTime_;
  std::unique_ptr<HostTime> host_;
  uint64_t bootNanos_ = 0;
  uint64_t waitedIterations_ = 0;  // virtual clock: all the time there is
  uint64_t syncedDays_ = 0;
};

}  // namespace pc
