#include "dosutil/system_services.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "crt/error_numbers.h"
#include "crt/far_memory.h"
#include "crt/interrupts.h"
#include "crt/module_state.h"
#include "crt/process.h"
#include "pc/interface/critical_error.h"
#include "pc/interface/dos_errors.h"
#include "pc/interface/dos_functions.h"
#include "pc/interface/dos_layout.h"
#include "pc/interface/interrupts.h"

namespace {

// The critical-error state: nothing yet, occurred (set by the handler), reported (by
// DosErrorCode). It is never cleared; only the first query after each error is affected.
constexpr uint8_t kCriticalNone = 0;
constexpr uint8_t kCriticalReported = 1;
constexpr uint8_t kCriticalOccurred = 3;

constexpr uint16_t kEnvironmentSpareBytes = 1024;
constexpr uint16_t kEnvironmentAlignmentBytes = 16;

struct SystemState {
  uint8_t critical = kCriticalNone;
  pc::FarPtr savedCriticalVector;  // null while the handler is not installed
  pc::FarPtr handlerAddress;       // the handler's far address, made once per machine
  // Known before the handler is installed, because the handler must not ask DOS.
  bool dosHasFail = true;
  pc::FarPtr environment;  // the private copy; null until it has been built
};

SystemState& State() {
  return crt::ModuleState<SystemState>();
}

std::string UpperCase(std::string text) {
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The environment copy: "NAME=value" entries with upper-case names, each NUL-terminated, ending
// with an empty string. A later string replaces an earlier one of the same name.
pc::FarPtr BuildEnvironmentCopy() {
  const std::vector<std::string> strings = crt::Environment();
  size_t total = 0;
  for (const std::string& s : strings) total += s.size();
  // The size rule keeps the block within 16 bits: DOS's environment is at most 32 KB.
  const pc::FarPtr block =
      DosAllocBytes(uint16_t(total + kEnvironmentSpareBytes + kEnvironmentAlignmentBytes));
  if (block.IsNull()) return block;

  std::vector<std::string> entries;
  for (const std::string& s : strings) {
    const size_t equals = s.find('=');
    if (equals == std::string::npos) continue;
    const std::string named = UpperCase(s.substr(0, equals + 1)) + s.substr(equals + 1);
    std::erase_if(entries, [&](const std::string& e) {
      return e.compare(0, equals + 1, named, 0, equals + 1) == 0;
    });
    entries.push_back(named);
  }
  std::string bytes;
  for (const std::string& e : entries) bytes.append(e).push_back('\0');
  bytes.push_back('\0');
  crt::CopyToFar(block, bytes.data(), bytes.size());
  return block;
}

pc::FarPtr CriticalHandlerAddress() {
  SystemState& state = State();
  if (state.handlerAddress.IsNull())
    state.handlerAddress = crt::MakeInterruptHandler(CriticalErrorHandler);
  return state.handlerAddress;
}

}  // namespace

uint16_t DosErrorCode() {
  SystemState& state = State();
  if (state.critical == kCriticalOccurred) {
    crt::SetDosErrno(kCriticalErrorCode);
    state.critical = kCriticalReported;
  }
  return crt::DosErrno();
}

void ClearDosError() {
  crt::SetDosErrno(0);
}

uint16_t SetDosError(uint16_t code) {
  const uint16_t previous = crt::DosErrno();
  crt::SetDosErrno(code);
  return previous;
}

pc::FarPtr GetEnvValue(const char* name) {
  SystemState& state = State();
  if (state.environment.IsNull()) {
    state.environment = BuildEnvironmentCopy();
    if (state.environment.IsNull()) return pc::FarPtr{};
  }
  std::string wanted = UpperCase(name);
  wanted = wanted.substr(0, wanted.find('=')) + "=";
  for (pc::FarPtr entry = state.environment;;) {
    const std::string text = crt::ReadFarString(entry);
    if (text.empty()) return pc::FarPtr{};
    if (text.compare(0, wanted.size(), wanted) == 0) return entry + uint16_t(wanted.size());
    entry = entry + uint16_t(text.size() + 1);
  }
}

pc::FarPtr DosAllocBytes(uint16_t size) {
  pc::Regs r;
  r.setAh(pc::kDosAllocate);
  // One paragraph more than size / 16, also for an exact multiple of 16.
  r.bx = uint16_t(size / pc::kParagraphBytes + 1);
  DosCall(&r, &r);
  if (r.carry()) {
    SetDosError(r.ax);
    return pc::FarPtr{};
  }
  return pc::FarPtr{r.ax, 0};
}

int DosFreeBlock(pc::FarPtr block) {
  // Only what DosAllocBytes hands out can be given back. The refusal leaves the DOS error code
  // alone: nothing has been asked of DOS.
  if (block.seg == 0 || block.off != 0) return -int(pc::DosError::InvalidBlock);
  pc::Regs r;
  r.setAh(pc::kDosFree);
  r.es = block.seg;
  DosCall(&r, &r);
  if (r.carry()) {
    SetDosError(r.ax);
    return -int(r.ax);
  }
  SetDosError(0);
  return 0;
}

void HookCriticalError(int install) {
  SystemState& state = State();
  if (install) state.dosHasFail = crt::DosVersionNumber() >= pc::kFirstDosWithFail;
  HookVector(install, kCriticalErrorVector, CriticalHandlerAddress(), &state.savedCriticalVector);
}

void HookVector(int install, uint8_t number, pc::FarPtr handler, pc::FarPtr* slot) {
  if (install) {
    if (!slot->IsNull()) return;
    *slot = GetVector(number);
    SetVector(number, handler);
  } else {
    if (slot->IsNull()) return;
    SetVector(number, *slot);
    *slot = pc::FarPtr{};
  }
}

pc::FarPtr GetVector(uint8_t number) {
  pc::Regs r;
  r.setAh(pc::kDosGetVector);
  r.setAl(number);
  DosCall(&r, &r);
  return pc::FarPtr{r.es, r.bx};
}

void SetVector(uint8_t number, pc::FarPtr handler) {
  pc::Regs r;
  r.setAh(pc::kDosSetVector);
  r.setAl(number);
  r.ds = handler.seg;
  r.dx = handler.off;
  DosCall(&r, &r);
}

void CriticalErrorHandler(pc::Regs& regs) {
  SystemState& state = State();
  state.critical = kCriticalOccurred;
  if (state.dosHasFail) {
    regs.setAl(pc::kAnswerFail);
    return;
  }
  crt::ReturnToProgram();
}

uint16_t DosCall(const pc::Regs* in, pc::Regs* out) {
  pc::Regs r;
  r.ax = in->ax;
  r.bx = in->bx;
  r.cx = in->cx;
  r.dx = in->dx;
  r.si = in->si;
  r.di = in->di;
  r.ds = in->ds;
  r.es = in->es;
  crt::IntDos(r);
  *out = r;
  return r.flags;
}

int16_t MinInt(int16_t a, int16_t b) {
  return a < b ? a : b;
}
int16_t MaxInt(int16_t a, int16_t b) {
  return a > b ? a : b;
}
int16_t ClampInt(int16_t value, int16_t low, int16_t high) {
  return MaxInt(MinInt(value, high), low);
}
int16_t AbsInt(int16_t value) {
  return value < 0 ? int16_t(-value) : value;
}
int32_t MinLong(int32_t a, int32_t b) {
  return a < b ? a : b;
}
int IsPrintable(int c) {
  return c >= 32 && c <= 126 ? 1 : 0;
}
