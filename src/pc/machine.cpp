#include "pc/machine.h"

#include <atomic>

#include "pc/clock.h"
#include "pc/dos/kernel.h"
#include "pc/interface/dos_functions.h"
#include "pc/interface/interrupts.h"
#include "pc/keyboard.h"
#include "pc/speaker.h"
#include "pc/video/video.h"

namespace pc {

namespace {
std::atomic<uint64_t> boots{0};
}  // namespace

void CurrentMachineScope::Bound() {
  currentGeneration_ = innermost_ ? innermost_->machine_->bootGeneration() : 0;
}

template <class Pick>
void CurrentMachineScope::Unlink(Pick drop) {
  for (CurrentMachineScope** link = &innermost_; *link;)
    if (drop(**link))
      *link = (*link)->outer_;
    else
      link = &(*link)->outer_;
  Bound();
}

CurrentMachineScope::CurrentMachineScope(Machine& machine)
    : machine_(&machine), outer_(innermost_) {
  innermost_ = this;
  Bound();
}

CurrentMachineScope::~CurrentMachineScope() {
  Unlink([this](const CurrentMachineScope& scope) { return &scope == this; });
}

Machine::Machine(const MachineConfig& config)
    : config_(config), generation_(++boots), builtin_(256) {
  InstallBios();
  clock_ = std::make_unique<Clock>(memory_, config_.realTimeClock);
  speaker_ = std::make_unique<Speaker>(*clock_);
  AttachPorts(speaker_.get());
  video_ = std::make_unique<Video>(*this);
  SetBuiltinHandler(kVideoInterrupt, [this](Regs& r) { video_->HandleInt10(r); });
  keyboard_ = std::make_unique<Keyboard>(*this);
  SetBuiltinHandler(kKeyboardInterrupt, [this](Regs& r) { keyboard_->HandleInt16(r); });
  dos_ = std::make_unique<DosKernel>(*this);
  SetBuiltinHandler(kDosInterrupt, [this](Regs& r) { dos_->Int21(r); });
}

Machine::~Machine() {
  CurrentMachineScope::Unlink(
      [this](const CurrentMachineScope& scope) { return scope.machine_ == this; });
}

void Machine::InstallBios() {
  for (int n = 0; n < 256; ++n) WriteVector(uint8_t(n), FarPtr{kBiosSegment, uint16_t(n)});
  SetBuiltinHandler(kEquipmentInterrupt, [this](Regs& r) { r.ax = equipmentWord(); });
}

FarPtr Machine::ReadVector(uint8_t n) const {
  return FarPtr{memory_.Read16(n * 4u + 2), memory_.Read16(n * 4u)};
}

void Machine::WriteVector(uint8_t n, FarPtr handler) {
  memory_.Write16(n * 4u, handler.off);
  memory_.Write16(n * 4u + 2, handler.seg);
}

void Machine::SetBuiltinHandler(uint8_t n, InterruptHandler handler) {
  builtin_[n] = std::move(handler);
}

FarPtr Machine::RegisterCallback(InterruptHandler handler) {
  callbacks_.push_back(std::move(handler));
  return FarPtr{kCallbackSegment, uint16_t(callbacks_.size() - 1)};
}

void Machine::Int86(uint8_t n, Regs& regs) {
  bool keyboardPoll =
      n == kKeyboardInterrupt ||
      (n == kDosInterrupt && (regs.ah() == kDosDirectConsoleInput || regs.ah() == kDosKeyStatus));
  if (!keyboardPoll) NoteActivity();
  if (n != kDosInterrupt || (regs.ah() != kDosSetDta && regs.ah() != kDosGetDta)) ++calls_;
  FarPtr vector = ReadVector(n);
  // A vector that points at neither the BIOS nor a callback points at an IRET.
  if (vector.seg == kBiosSegment && vector.off < builtin_.size()) {
    if (builtin_[vector.off]) builtin_[vector.off](regs);
  } else if (vector.seg == kCallbackSegment && vector.off < callbacks_.size()) {
    callbacks_[vector.off](regs);
  }
}

uint8_t Machine::In(uint16_t port) {
  NoteActivity();
  ++calls_;
  uint8_t value = 0xFF;  // an unanswered port floats high
  for (PortDevice* device : ports_)
    if (device->In(port, value)) break;
  return value;
}

void Machine::Out(uint16_t port, uint8_t value) {
  NoteActivity();
  ++calls_;
  for (PortDevice* device : ports_)
    if (device->Out(port, value)) break;
}

uint16_t Machine::equipmentWord() const {
  int diskettes = 0;
  for (const DriveConfig& d : config_.drives)
    if (d.kind == DriveKind::Diskette) ++diskettes;
  uint16_t word = 0;
  if (diskettes > 0) word |= 0x0001 | uint16_t(((diskettes - 1) & 3) << 6);
  // Bits 4-5: the initial video mode, 11b for 80x25 monochrome, 10b for 80x25 colour, 00b when an
  // EGA-class BIOS of its own sets the mode.
  switch (config_.video) {
    case VideoKind::Mda:
    case VideoKind::Hgc:
    case VideoKind::HgcPlus:
    case VideoKind::InColor:
    case VideoKind::MdaCga:
      word |= 0x0030;
      break;
    case VideoKind::Cga:
      word |= 0x0020;
      break;
    default:
      break;
  }
  return word;
}

}  // namespace pc
