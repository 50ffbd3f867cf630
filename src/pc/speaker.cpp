#include "pc/speaker.h"

#include "pc/clock.h"

namespace pc {

bool Speaker::In(uint16_t port, uint8_t& value) {
  if (port != kSystemControlPort) return false;
  bool refresh = (portBReads_++ & 1) != 0;
  // A running square wave is caught at a different level on every read; a stopped one rests high.
  bool running = (portB_ & kPortBTimer2Gate) && divisor_ != 0 && (mode_ & kTimerPeriodicModeBit);
  bool output = running ? refresh : true;
  value = uint8_t((portB_ & kPortBReadBackMask) | (refresh ? kPortBRefreshToggle : 0) |
                  (output ? kPortBTimer2Output : 0));
  return true;
}

bool Speaker::Out(uint16_t port, uint8_t value) {
  switch (port) {
    case kTimerControlPort:
      WriteControl(value);
      return true;
    case kTimerChannel2Port:
      WriteCount(value);
      return true;
    case kSystemControlPort:
      portB_ = value;
      Update();
      return true;
    default:
      return false;
  }
}

void Speaker::WriteControl(uint8_t value) {
  if ((value >> kTimerChannelShift) != kSpeakerChannel) return;  // the other channels are silent
  uint8_t access = (value >> kTimerAccessShift) & kTimerAccessMask;
  if (access == kAccessLatch) return;
  access_ = access;
  mode_ = (value >> kTimerModeShift) & kTimerModeMask;
  highByteNext_ = access == kAccessHighByte;
  // A new control word stops the counter until its count has been written.
  divisor_ = 0;
  Update();
}

void Speaker::WriteCount(uint8_t value) {
  uint32_t count;
  if (access_ == kAccessLowThenHigh && !highByteNext_) {
    lowByte_ = value;
    highByteNext_ = true;
    return;
  }
  if (access_ == kAccessLowThenHigh) {
    count = uint32_t(lowByte_) | (uint32_t(value) << 8);
    highByteNext_ = false;
  } else if (access_ == kAccessHighByte) {
    count = uint32_t(value) << 8;
  } else {
    count = value;
  }
  divisor_ = count == 0 ? kTimerFullCount : count;
  Update();
}

bool Speaker::ShouldSound() const {
  return divisor_ != 0 && (mode_ & kTimerPeriodicModeBit) &&
         (portB_ & (kPortBTimer2Gate | kPortBSpeakerData)) ==
             (kPortBTimer2Gate | kPortBSpeakerData);
}

void Speaker::Update() {
  bool sound = ShouldSound();
  uint64_t now = clock_.micros();
  if (current_ && (!sound || current_->divisor != divisor_)) {
    current_->lengthMicros = now - current_->startMicros;
    tones_.push_back(*current_);
    current_.reset();
  }
  if (sound && !current_) current_ = Tone{divisor_, double(kPitInputHz) / divisor_, now, 0};
}

}  // namespace pc
