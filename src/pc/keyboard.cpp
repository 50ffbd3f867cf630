#include "pc/keyboard.h"

#include "pc/interface/bios_keys.h"
#include "pc/machine.h"

namespace pc {

void Keyboard::NoteEmptyPoll(bool waiting) {
  uint64_t now = machine_.activity();
  quietPolls_ = (now == lastActivity_) ? quietPolls_ + 1 : 0;
  lastActivity_ = now;
  bool idle = waiting || quietPolls_ >= kIdlePolls;
  if (machine_.hooks().keyboardEmpty) machine_.hooks().keyboardEmpty(idle, waiting);
}

std::optional<uint16_t> Keyboard::Peek() {
  if (queue_.empty()) NoteEmptyPoll(false);
  if (queue_.empty()) return std::nullopt;
  quietPolls_ = 0;
  return queue_.front();
}

uint16_t Keyboard::Read() {
  while (queue_.empty()) {
    if (!machine_.hooks().keyboardEmpty) throw KeyboardExhausted{};
    NoteEmptyPoll(true);
  }
  quietPolls_ = 0;
  uint16_t key = queue_.front();
  queue_.pop_front();
  return key;
}

void Keyboard::HandleInt16(Regs& regs) {
  switch (regs.ah()) {
    case kReadKeyFunction:
      regs.ax = Read();
      break;
    case kKeyStatusFunction: {
      auto key = Peek();
      regs.setZero(!key);
      if (key) regs.ax = *key;
      break;
    }
    default:
      break;
  }
}

}  // namespace pc
