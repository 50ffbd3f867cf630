// The PC speaker: timer channel 2 and the speaker bits of system control port B.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "pc/interface/ports.h"
#include "pc/machine.h"

namespace pc {

class Clock;

// Timer control word: channel in bits 6-7, access in bits 4-5 (0 latches the count, 1 low byte,
// 2 high byte, 3 low then high), counter mode in bits 1-3.
constexpr uint8_t kTimerChannelShift = 6;
constexpr uint8_t kTimerAccessShift = 4;
constexpr uint8_t kTimerAccessMask = 0x03;
constexpr uint8_t kTimerModeShift = 1;
constexpr uint8_t kTimerModeMask = 0x07;
constexpr uint8_t kSpeakerChannel = 2;
constexpr uint8_t kAccessLatch = 0;
constexpr uint8_t kAccessLowByte = 1;
constexpr uint8_t kAccessHighByte = 2;
constexpr uint8_t kAccessLowThenHigh = 3;
// The square wave the BIOS leaves channel 2 in for its beep.
constexpr uint8_t kTimerSquareWaveMode = 3;
// Modes 2 and 3 (and their aliases 6 and 7) repeat, so they sound a tone.
constexpr uint8_t kTimerPeriodicModeBit = 0x02;
// A written count of 0 stands for 65536.
constexpr uint32_t kTimerFullCount = 0x10000;

// Port 61h: bits 0-3 read back as written; bit 4 is the memory refresh toggle and bit 5 the
// timer 2 output; bits 6-7 report parity errors and are clear.
constexpr uint8_t kPortBReadBackMask = 0x0F;
constexpr uint8_t kPortBRefreshToggle = 0x10;
constexpr uint8_t kPortBTimer2Output = 0x20;

// One sound the speaker made.
struct Tone {
  uint32_t divisor;       // the count programmed into timer 2, 1-65536
  double frequency;       // kPitInputHz / divisor: what the speaker really sounded, in Hz
  uint64_t startMicros;   // machine clock when the speaker came on
  uint64_t lengthMicros;  // machine clock from speaker on to off
};

class Speaker : public PortDevice {
 public:
  explicit Speaker(Clock& clock) : clock_(clock) {}

  bool In(uint16_t port, uint8_t& value) override;
  bool Out(uint16_t port, uint8_t value) override;

  // Every tone that has ended, oldest first.
  const std::vector<Tone>& tones() const { return tones_; }
  bool sounding() const { return current_.has_value(); }
  // The tone sounding now (its length not known yet), if any.
  const std::optional<Tone>& current() const { return current_; }

 private:
  void WriteControl(uint8_t value);
  void WriteCount(uint8_t value);
  bool ShouldSound() const;
  void Update();

  Clock& clock_;
  uint8_t access_ = kAccessLowThenHigh;
  uint8_t mode_ = kTimerSquareWaveMode;
  bool highByteNext_ = false;
  uint8_t lowByte_ = 0;
  uint32_t divisor_ = 0;  // 0 while no count is loaded
  uint8_t portB_ = 0;
  uint64_t portBReads_ = 0;
  std::optional<Tone> current_;
  std::vector<Tone> tones_;
};

}  // namespace pc
