#include "pc/dos/process.h"

#include <algorithm>
#include <cassert>
#include <cctype>

#include "pc/dos/file_system.h"
#include "pc/dos/kernel.h"
#include "pc/keyboard.h"
#include "pc/machine.h"

namespace pc {

namespace {

std::string_view VariableName(std::string_view text) {
  return text.substr(0, text.find('='));
}

bool SameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) ==
           std::toupper(static_cast<unsigned char>(y));
  });
}

uint16_t ParagraphsFor(size_t bytes) {
  return uint16_t((bytes + kParagraphBytes - 1) / kParagraphBytes);
}

uint16_t MemoryTop(const MachineConfig& config, uint16_t psp) {
  const uint64_t lowest = uint64_t(psp) + kPspParagraphs + kProgramImageParagraphs + 1;
  const uint64_t wanted =
      std::min<uint64_t>(uint64_t(config.conventionalKB) * kParagraphsPerKB, kMaxConventionalTop);
  return uint16_t(std::max(wanted, lowest));
}

}  // namespace

std::string BuildEnvironmentBlock(const std::vector<std::string>& strings, bool withPath,
                                  const std::string& programPath) {
  std::vector<std::string_view> variables;
  for (const std::string& text : strings) {
    if (text.find('=') == std::string::npos || text.find('\0') != std::string::npos) continue;
    std::erase_if(variables, [&](std::string_view v) {
      return SameName(VariableName(v), VariableName(text));
    });
    variables.push_back(text);
  }

  std::string tail(1, '\0');
  if (withPath) {
    tail.push_back(char(kEnvironmentPathCount & 0xFF));
    tail.push_back(char(kEnvironmentPathCount >> 8));
    tail += programPath;
    tail.push_back('\0');
  }
  std::string block;
  for (std::string_view v : variables) {
    if (block.size() + v.size() + 1 + tail.size() > kMaxEnvironmentBytes) continue;
    block += v;
    block.push_back('\0');
  }
  return block + tail;
}

DosProcess::DosProcess(DosKernel& kernel)
    : kernel_(kernel),
      environmentBlock_(BuildEnvironmentBlock(
          kernel.machine().config().environment,
          kernel.machine().config().dosVersion >= kFirstVersionWithProgramPath,
          kernel.machine().config().programPath)),
      environment_(kFirstMcbSegment + 1),
      psp_(uint16_t(environment_ + ParagraphsFor(environmentBlock_.size()) + 1)),
      arena_(kernel.machine().memory(), kFirstMcbSegment,
             MemoryTop(kernel.machine().config(), psp_)),
      dta_{psp_, kPspOffsetCommandTail} {
  // First fit on the fresh arena puts both blocks where the layout says; the top leaves room.
  [[maybe_unused]] auto environment =
      arena_.Allocate(ParagraphsFor(environmentBlock_.size()), psp_);
  [[maybe_unused]] auto program = arena_.Allocate(kPspParagraphs + kProgramImageParagraphs, psp_);
  assert(environment.ok() && *environment == environment_);
  assert(program.ok() && *program == psp_);

  Memory& memory = kernel_.machine().memory();
  memory.WriteBlock(uint32_t(environment_) * kParagraphBytes, environmentBlock_.data(),
                    uint32_t(environmentBlock_.size()));
  WritePsp(kernel_.machine().config().commandTail);
}

void DosProcess::WritePsp(const std::string& commandTail) {
  Memory& memory = kernel_.machine().memory();
  const uint32_t base = uint32_t(psp_) * kParagraphBytes;
  memory.Fill(base, 0, kPspParagraphs * kParagraphBytes);
  memory.Write8(base + kPspOffsetInt20, kInt20Opcode);
  memory.Write8(base + kPspOffsetInt20 + 1, kInt20Number);
  memory.Write16(base + kPspOffsetMemoryTop, arena_.top());
  memory.Write16(base + kPspOffsetEnvironment, environment_);
  // A longer tail would run past the PSP into the program; DOS cuts it the same way.
  std::string tail = commandTail.substr(0, kMaxCommandTailLength);
  memory.Write8(base + kPspOffsetCommandTail, uint8_t(tail.size()));
  memory.WriteBlock(base + kPspOffsetCommandTail + 1, tail.data(), uint32_t(tail.size()));
  memory.Write8(base + kPspOffsetCommandTail + 1 + uint32_t(tail.size()), kCommandTailEnd);
}

uint8_t DosProcess::majorVersion() const {
  return uint8_t(kernel_.machine().config().dosVersion / 100);
}

uint8_t DosProcess::minorVersion() const {
  return uint8_t(kernel_.machine().config().dosVersion % 100);
}

uint8_t DosProcess::ReadConsoleKey() {
  if (pendingScanCode_) {
    uint8_t scan = *pendingScanCode_;
    pendingScanCode_.reset();
    return scan;
  }
  uint16_t key = kernel_.machine().keyboard().Read();
  uint8_t ascii = uint8_t(key & 0xFF);
  if (ascii == 0) pendingScanCode_ = uint8_t(key >> 8);
  return ascii;
}

void DosProcess::Terminate(uint8_t status) {
  kernel_.files().CloseAllHandles();
  throw ProgramExit{status};
}

}  // namespace pc
