// The PC speaker's tones as the terminal's bell: the speaker itself cannot reach the user, the
// bell can. One bell rings for each burst of tones (tones with little silence between them, as
// the two of the refusal beep), and never more often than kLeastInterval, so that a melody does
// not flood the terminal with bells.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace pc {
class Speaker;
}

namespace host {

// What becomes of the program's tones in a terminal (--sound).
enum class SoundMode { Bell, Off };

class ToneBell {
 public:
  using Clock = std::chrono::steady_clock;

  // Whether the tones the speaker began since the last look call for a bell at now.
  bool Look(const pc::Speaker& speaker, Clock::time_point now);

  // Tones closer than this (machine time) belong to one burst.
  static constexpr uint64_t kBurstGapMicros = 100'000;
  static constexpr std::chrono::milliseconds kLeastInterval{400};

 private:
  // Takes a tone's start and end; returns whether it begins a burst.
  bool Consider(uint64_t start, uint64_t end);

  size_t endedSeen_ = 0;               // tones of the speaker's list looked at
  std::optional<uint64_t> lastStart_;  // the latest start looked at
  uint64_t lastEnd_ = 0;               // the latest end known
  bool rung_ = false;                  // the bell has rung, at lastBell_
  Clock::time_point lastBell_{};
};

}  // namespace host
