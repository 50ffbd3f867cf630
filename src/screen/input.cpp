#include "screen/input.h"

#include "crt/interrupts.h"
#include "crt/module_state.h"
#include "pc/interface/bios_keys.h"
#include "pc/interface/dos_functions.h"
#include "pc/interface/interrupts.h"
#include "pc/interface/regs.h"
#include "screen/hardware_ports.h"
#include "screen/machine_access.h"

namespace {

// Tones below this frequency would need a divisor the timer cannot hold.
constexpr uint16_t kLowestToneHz = 33;
constexpr uint32_t kToneDivisorDividend = 1331000;
// Busy-loop iterations per unit of tone duration; a duration of 0 stands for 65536 units.
constexpr uint64_t kToneLoopsPerUnit = 2801;
constexpr uint64_t kFullToneDuration = 0x10000;

struct Event {
  uint32_t flags = 0;
  KeyCode key = 0;
  uint8_t scanCode = 0;
};

struct InputState {
  uint16_t pushBack = 0;  // 0 when empty
  Event current;
  Event saved;
  bool savedWaiting = false;
};

InputState& State() {
  return crt::ModuleState<InputState>();
}

uint16_t TakePushBack() {
  const uint16_t key = State().pushBack;
  State().pushBack = 0;
  return key;
}

}  // namespace

uint16_t GetKey() {
  if (State().pushBack != 0) return TakePushBack();
  pc::Regs regs;
  regs.setAh(pc::kReadKeyFunction);
  crt::Int86(pc::kKeyboardInterrupt, regs);
  return regs.ax;
}

uint16_t KeyReady() {
  if (State().pushBack != 0) return State().pushBack;
  pc::Regs regs;
  regs.setAh(pc::kKeyStatusFunction);
  crt::Int86(pc::kKeyboardInterrupt, regs);
  return regs.zero() ? 0 : 1;
}

int UngetKey(uint16_t key) {
  if (State().pushBack != 0) return -1;
  State().pushBack = key;
  return key;
}

uint16_t GetKeyDos() {
  if (State().pushBack != 0) return TakePushBack();
  pc::Regs regs;
  regs.setAh(pc::kDosDirectConsoleInput);
  crt::IntDos(regs);
  return regs.al();
}

int GetEvent(uint16_t kinds) {
  InputState& state = State();
  state.current = {};
  if (state.savedWaiting) {
    state.current = state.saved;
    state.savedWaiting = false;
    return state.current.flags != 0 ? 1 : 0;
  }
  if ((kinds & kEventKindKeyboard) == 0 || KeyReady() == 0) return 0;
  const uint16_t word = GetKey();
  const uint8_t scanCode = uint8_t(word >> 8);
  const uint8_t ascii = uint8_t(word);
  state.current.scanCode = scanCode;
  state.current.key = ascii != 0 ? ascii : KeyCode(scanCode | kExtendedKeyBit);
  state.current.flags |= kEventKey;
  return 1;
}

int PollEvent() {
  return GetEvent(kEventKindsAll);
}

void PushBackEvent() {
  InputState& state = State();
  state.saved = state.current;
  state.savedWaiting = true;
  state.current = {};
}

uint32_t GetEventFlags() {
  return State().current.flags;
}

KeyCode GetEventKey() {
  return State().current.key;
}

uint8_t GetEventScanCode() {
  return State().current.scanCode;
}

void SetEventKey(KeyCode code) {
  State().current.key = code;
  if (code != 0) State().current.flags |= kEventKey;
}

void Tone(uint16_t frequency, uint16_t duration) {
  if (frequency < kLowestToneHz) return;
  const uint16_t divisor = uint16_t(kToneDivisorDividend / frequency);
  crt::OutPort(pc::kTimerControlPort, kTimer2SquareWave);
  crt::OutPort(pc::kTimerChannel2Port, uint8_t(divisor));
  crt::OutPort(pc::kTimerChannel2Port, uint8_t(divisor >> 8));
  const uint8_t speaker = crt::InPort(pc::kSystemControlPort);
  crt::OutPort(pc::kSystemControlPort, speaker | kSpeakerOnBits);
  const uint64_t units = duration == 0 ? kFullToneDuration : duration;
  BusyLoop(units * kToneLoopsPerUnit);
  crt::OutPort(pc::kSystemControlPort, speaker);
}
