// Screen access: the video base chosen from the BIOS mode, and the plain or snow-free routines
// that move cells to and from video memory.
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>

#include "crt/far_memory.h"
#include "crt/interrupts.h"
#include "crt/module_state.h"
#include "dosutil/system_services.h"
#include "pc/interface/interrupts.h"
#include "pc/interface/regs.h"
#include "pc/interface/video_bios.h"
#include "screen/direct_output.h"
#include "screen/display.h"
#include "screen/hardware_ports.h"
#include "screen/machine_access.h"

namespace {

constexpr char kSnowFreeVariable[] = "VSCREEN";
constexpr char kSnowFreeValue[] = "slow";
// Status reads one cell may spend waiting for a retrace, both waits together.
constexpr uint16_t kRetraceBudget = 0xFFFF;

using CopyRoutine = void* (*)(void*, const void*, uint16_t);
using FillRoutine = void (*)(void*, uint16_t, uint16_t);

// Fixed by the first screen operation for the life of the program.
struct ScreenAccess {
  bool initialised = false;
  bool snowFree = false;
  bool monoMode = false;
  pc::FarPtr videoBase{pc::kColourTextSegment, 0};
  CopyRoutine copy = nullptr;
  FillRoutine fill = nullptr;
};

ScreenAccess& Access() {
  return crt::ModuleState<ScreenAccess>();
}

void StoreCell(uint8_t* at, uint16_t cell) {
  at[0] = uint8_t(cell);
  at[1] = uint8_t(cell >> 8);
}

void* PlainCopy(void* dest, const void* src, uint16_t byteCount) {
  std::memmove(dest, src, byteCount);
  return dest;
}

void PlainFill(void* dest, uint16_t cell, uint16_t cellCount) {
  auto* at = static_cast<uint8_t*>(dest);
  for (uint16_t i = 0; i < cellCount; ++i, at += kCellBytes) StoreCell(at, cell);
}

// Touching a CGA's memory while it draws shows as snow, so each cell waits for the start of a
// horizontal retrace: first for a retrace already under way to end, then, with interrupts off so
// that nothing delays the transfer past the short retrace, for the next one to begin. A card that
// never reports a retrace costs one budget per cell and is written anyway.
class RetraceSync {
 public:
  ~RetraceSync() {
    if (interruptsOff_) crt::EnableInterrupts();
  }

  void AwaitRetrace() {
    uint16_t budget = kRetraceBudget;
    while (--budget != 0 && (crt::InPort(pc::kColourStatusPort) & pc::kStatusDisplayBlanked) != 0) {
    }
    if (!interruptsOff_) {
      crt::DisableInterrupts();
      interruptsOff_ = true;
    }
    while (budget != 0 && --budget != 0 &&
           (crt::InPort(pc::kColourStatusPort) & pc::kStatusDisplayBlanked) == 0) {
    }
  }

 private:
  bool interruptsOff_ = false;
};

void* SnowFreeCopy(void* dest, const void* src, uint16_t byteCount) {
  auto* to = static_cast<uint8_t*>(dest);
  const auto* from = static_cast<const uint8_t*>(src);
  const uint16_t cells = byteCount / kCellBytes;
  if (to == from || cells == 0) return dest;
  RetraceSync sync;
  // Overlap-safe: a move to higher addresses starts with the last cell.
  const bool downwards = reinterpret_cast<uintptr_t>(to) > reinterpret_cast<uintptr_t>(from);
  for (uint16_t n = 0; n < cells; ++n) {
    const uint16_t i = downwards ? uint16_t(cells - 1 - n) : n;
    sync.AwaitRetrace();
    std::memcpy(to + i * kCellBytes, from + i * kCellBytes, kCellBytes);
  }
  return dest;
}

void SnowFreeFill(void* dest, uint16_t cell, uint16_t cellCount) {
  if (cellCount == 0) return;
  auto* at = static_cast<uint8_t*>(dest);
  RetraceSync sync;
  for (uint16_t i = 0; i < cellCount; ++i, at += kCellBytes) {
    sync.AwaitRetrace();
    StoreCell(at, cell);
  }
}

bool EqualsIgnoringCase(const std::string& text, const char* expected) {
  if (text.size() != std::strlen(expected)) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != expected[i]) return false;
  return true;
}

bool EnvironmentAsksForSnowFree() {
  const pc::FarPtr value = GetEnvValue(kSnowFreeVariable);
  return !value.IsNull() && EqualsIgnoringCase(crt::ReadFarString(value), kSnowFreeValue);
}

// The first screen operation on a machine settles how the screen is reached.
[[gnu::noinline]] void InitialiseAccess(ScreenAccess& access) {
  access.initialised = true;
  access.snowFree = EnvironmentAsksForSnowFree();

  pc::Regs regs;
  regs.setAh(pc::kGetVideoMode);
  crt::Int86(pc::kVideoInterrupt, regs);
  access.monoMode = regs.al() == pc::kMonoTextMode;
  access.videoBase = {access.monoMode ? pc::kMonoTextSegment : pc::kColourTextSegment, 0};

  access.copy = access.snowFree ? SnowFreeCopy : PlainCopy;
  access.fill = access.snowFree ? SnowFreeFill : PlainFill;
}

}  // namespace

// Called before nearly every cell is read or written: once settled, a check in place.
void ScreenInit() {
  ScreenAccess& access = Access();
  if (!access.initialised) [[unlikely]]
    InitialiseAccess(access);
}

bool IsMonoMode() {
  ScreenInit();
  return Access().monoMode;
}

pc::FarPtr VideoBase() {
  ScreenInit();
  return Access().videoBase;
}

uint8_t* VideoBasePointer() {
  return HostPointer(VideoBase(), kScreenBytes);
}

void* VideoCopy(void* dest, const void* src, uint16_t byteCount) {
  ScreenInit();
  return Access().copy(dest, src, byteCount);
}

void VideoFill(void* dest, uint16_t cell, uint16_t cellCount) {
  ScreenInit();
  Access().fill(dest, cell, cellCount);
}
