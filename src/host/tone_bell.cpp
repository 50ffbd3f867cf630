#include "host/tone_bell.h"

#include <algorithm>

#include "pc/speaker.h"

namespace host {

bool ToneBell::Consider(uint64_t start, uint64_t end) {
  if (lastStart_ && start <= *lastStart_) {
    // Looked at while it was sounding; now its end is known.
    lastEnd_ = std::max(lastEnd_, end);
    return false;
  }
  const bool burst = !lastStart_ || start > lastEnd_ + kBurstGapMicros;
  lastStart_ = start;
  lastEnd_ = std::max(lastEnd_, end);
  return burst;
}

bool ToneBell::Look(const pc::Speaker& speaker, Clock::time_point now) {
  bool burst = false;
  const std::vector<pc::Tone>& tones = speaker.tones();
  for (; endedSeen_ < tones.size(); ++endedSeen_) {
    const pc::Tone& tone = tones[endedSeen_];
    if (Consider(tone.startMicros, tone.startMicros + tone.lengthMicros)) burst = true;
  }
  if (const std::optional<pc::Tone>& sounding = speaker.current())
    if (Consider(sounding->startMicros, sounding->startMicros)) burst = true;
  if (!burst || (rung_ && now - lastBell_ < kLeastInterval)) return false;
  rung_ = true;
  lastBell_ = now;
  return true;
}

}  // namespace host
