// The running program as DOS sees it: its PSP, environment block, disk transfer address and the
// memory control block chain.
//
// Conventional memory at boot, by segment from the bottom:
//   0000-00FF  vectors, BIOS data and DOS's own data
//   0100       MCB of the environment block (owner: the PSP)
//   0101       the environment block, as many paragraphs as its contents need
//              MCB of the program block (owner: the PSP)
//   psp        the 256-byte PSP, then the program's nominal image
//              MCB of the free arena, which runs up to the top of conventional memory
// The top comes from the machine's memory size, but never lies above A000h, nor so low that the
// program itself would not fit: the smallest machine still boots, with an empty free block.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/dos/memory_arena.h"
#include "pc/interface/dos_layout.h"
#include "pc/interface/regs.h"

namespace pc {

class DosKernel;

constexpr uint16_t kFirstMcbSegment = 0x0100;
constexpr uint16_t kPspParagraphs = 0x10;
// What the program's code and data take in a real run of it.
constexpr uint16_t kProgramImageParagraphs = 0x0800;  // 32 KB
// The top of conventional memory: adapter memory begins at A000h.
constexpr uint16_t kMaxConventionalTop = 0xA000;
constexpr uint32_t kParagraphsPerKB = 1024 / kParagraphBytes;

// PSP fields.
constexpr uint16_t kPspOffsetInt20 = 0x00;
constexpr uint16_t kPspOffsetMemoryTop = 0x02;
constexpr uint16_t kPspOffsetEnvironment = 0x2C;
constexpr uint16_t kPspOffsetCommandTail = 0x80;
constexpr uint8_t kInt20Opcode = 0xCD;
constexpr uint8_t kInt20Number = 0x20;
// The tail's length byte, at most this many characters and the CR fill 80h-FFh.
constexpr size_t kMaxCommandTailLength = 126;
constexpr uint8_t kCommandTailEnd = '\r';

// The largest environment block DOS builds.
constexpr size_t kMaxEnvironmentBytes = 32768;
// Under DOS 3 and later the environment's strings are followed by this word and the program path.
constexpr uint16_t kEnvironmentPathCount = 0x0001;

// The environment block of a program: each string NUL-terminated, then an empty string (so the
// last string's NUL and this one make the double NUL); with withPath, the word 0001h and the
// program path, NUL-terminated. A later string replaces an earlier one of the same name (the text
// before `=`, compared without regard to case), keeping the later one's spelling, at the end.
// Strings without `=` or with a NUL in them are no variables and are left out, and so are the
// strings that no longer fit in kMaxEnvironmentBytes, as a shell with a full environment does.
std::string BuildEnvironmentBlock(const std::vector<std::string>& strings, bool withPath,
                                  const std::string& programPath);

class DosProcess {
 public:
  explicit DosProcess(DosKernel& kernel);

  uint16_t pspSegment() const { return psp_; }
  uint16_t environmentSegment() const { return environment_; }
  FarPtr dta() const { return dta_; }
  void setDta(FarPtr dta) { dta_ = dta; }

  MemoryArena& arena() { return arena_; }
  const MemoryArena& arena() const { return arena_; }

  uint8_t majorVersion() const;
  uint8_t minorVersion() const;

  // Direct console input without echo: the next key's ASCII code; an extended key gives 0 and its
  // scan code on the next call. Waits for a key.
  uint8_t ReadConsoleKey();

  // Ends the program: closes its handles and unwinds to whoever started it with ProgramExit.
  [[noreturn]] void Terminate(uint8_t status);

 private:
  void WritePsp(const std::string& commandTail);

  DosKernel& kernel_;
  std::string environmentBlock_;
  uint16_t environment_;
  uint16_t psp_;
  MemoryArena arena_;
  FarPtr dta_;
  std::optional<uint8_t> pendingScanCode_;
};

}  // namespace pc
