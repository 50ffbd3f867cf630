#include "crt/program_data.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "crt/far_memory.h"
#include "crt/interrupts.h"
#include "crt/module_state.h"
#include "pc/dos/kernel.h"
#include "pc/dos/memory_arena.h"
#include "pc/dos/process.h"
#include "pc/interface/dos_functions.h"
#include "pc/machine.h"

namespace crt {

namespace {

constexpr uint16_t kAreaBytes = kTransferBytes + kPathSlots * kPathBytes + kReservableBytes;
constexpr uint16_t kAreaParagraphs = (kAreaBytes + pc::kParagraphBytes - 1) / pc::kParagraphBytes;

struct DataArea {
  pc::FarPtr base;  // null until first used
  uint16_t reserved = 0;
};

[[noreturn]] void OutOfProgramData(const char* why) {
  std::fprintf(stderr, "crt: program data area: %s\n", why);
  std::abort();
}

// The segment of the area: the top paragraphs of the program's own block when it has room
// above its PSP, otherwise a DOS block taken once, the first time the area is needed.
uint16_t LocateArea() {
  const uint16_t psp = CurrentMachine().dos().pspSegment();
  if (psp != 0) {
    const pc::FarPtr mcb{uint16_t(psp - 1), 0};
    const uint8_t signature = PeekByte(mcb + pc::kMcbOffsetSignature);
    const uint16_t owner = PeekWord(mcb + pc::kMcbOffsetOwner);
    const uint16_t size = PeekWord(mcb + pc::kMcbOffsetSize);
    if ((signature == pc::kMcbSignatureMore || signature == pc::kMcbSignatureLast) &&
        owner == psp && size >= pc::kPspParagraphs + kAreaParagraphs)
      return uint16_t(psp + size - kAreaParagraphs);
  }
  pc::Regs regs;
  regs.setAh(pc::kDosAllocate);
  regs.bx = kAreaParagraphs;
  IntDos(regs);
  if (regs.carry()) OutOfProgramData("no memory for the program's data");
  return regs.ax;
}

DataArea& Area() {
  DataArea& area = ModuleState<DataArea>();
  if (area.base.IsNull()) area.base = pc::FarPtr{LocateArea(), 0};
  return area;
}

}  // namespace

pc::FarPtr TransferBuffer() {
  return Area().base;
}

pc::FarPtr PathToFar(const char* path, int slot) {
  if (slot < 0 || slot >= kPathSlots) OutOfProgramData("no such path slot");
  const size_t length = std::strlen(path);
  if (length >= kPathBytes) return pc::FarPtr{};
  const pc::FarPtr at = Area().base + uint16_t(kTransferBytes + slot * kPathBytes);
  CopyToFar(at, path, length + 1);
  return at;
}

pc::FarPtr ReserveProgramData(uint16_t bytes) {
  DataArea& area = Area();
  if (bytes > kReservableBytes - area.reserved) OutOfProgramData("reservations exceed its size");
  const pc::FarPtr at =
      area.base + uint16_t(kTransferBytes + kPathSlots * kPathBytes + area.reserved);
  area.reserved = uint16_t(area.reserved + bytes);
  return at;
}

}  // namespace crt
