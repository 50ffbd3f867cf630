#include "crt/process.h"

#include "crt/far_memory.h"
#include "crt/handles.h"
#include "crt/interrupts.h"
#include "crt/streams.h"
#include "pc/dos/kernel.h"
#include "pc/dos/process.h"
#include "pc/interface/dos_functions.h"
#include "pc/machine.h"

namespace crt {

namespace {

// A walk that finds no end within the largest block DOS builds stops there.
constexpr uint32_t kEnvironmentLimit = pc::kMaxEnvironmentBytes;
constexpr uint8_t kExitStatusMask = 0xFF;

uint16_t PspSegment() {
  return CurrentMachine().dos().pspSegment();
}

pc::FarPtr EnvironmentBlock() {
  const uint16_t psp = PspSegment();
  if (psp == 0) return pc::FarPtr{};
  return pc::FarPtr{PeekWord(pc::FarPtr{psp, pc::kPspOffsetEnvironment}), 0};
}

// Walks the strings of the block; returns the offset of the empty string that ends them, or
// kEnvironmentLimit when there is none.
uint32_t WalkEnvironment(pc::FarPtr block, std::vector<std::string>* strings) {
  uint32_t offset = 0;
  while (offset < kEnvironmentLimit) {
    const std::string entry = ReadFarString(block + uint16_t(offset), kEnvironmentLimit - offset);
    if (entry.empty()) return offset;
    if (strings) strings->push_back(entry);
    offset += uint32_t(entry.size()) + 1;
  }
  return kEnvironmentLimit;
}

}  // namespace

void Exit(int status) {
  CloseAllStreams();
  CloseAllHandles();
  pc::Regs r;
  r.setAh(pc::kDosExit);
  r.setAl(uint8_t(status));
  IntDos(r);
  // DOS does not come back from function 4Ch; should it, the program ends all the same.
  throw pc::ProgramExit{status & kExitStatusMask};
}

int DosVersionNumber() {
  pc::Regs r;
  r.setAh(pc::kDosVersion);
  IntDos(r);
  return r.al() * 100 + r.ah();
}

std::vector<std::string> Environment() {
  std::vector<std::string> strings;
  const pc::FarPtr block = EnvironmentBlock();
  if (block.seg != 0) WalkEnvironment(block, &strings);
  return strings;
}

std::string ProgramPath() {
  const pc::FarPtr block = EnvironmentBlock();
  if (block.seg == 0 || DosVersionNumber() < pc::kFirstVersionWithProgramPath) return "";
  const uint32_t end = WalkEnvironment(block, nullptr);
  if (end >= kEnvironmentLimit) return "";
  // Behind the empty string: a count of further strings (1), then the path.
  const pc::FarPtr count = block + uint16_t(end + 1);
  if (PeekWord(count) == 0) return "";
  return ReadFarString(count + 2, kEnvironmentLimit);
}

std::vector<std::string> Arguments() {
  std::vector<std::string> args{ProgramPath()};
  const uint16_t psp = PspSegment();
  if (psp == 0) return args;
  const uint8_t length = PeekByte(pc::FarPtr{psp, pc::kPspOffsetCommandTail});
  std::string word;
  for (uint16_t i = 0; i < length; ++i) {
    const char c = char(PeekByte(pc::FarPtr{psp, uint16_t(pc::kPspOffsetCommandTail + 1 + i)}));
    if (c == char(pc::kCommandTailEnd)) break;
    if (c == ' ' || c == '\t') {
      if (!word.empty()) args.push_back(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) args.push_back(word);
  return args;
}

}  // namespace crt
