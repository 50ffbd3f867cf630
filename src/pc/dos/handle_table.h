// The program's file handles: a table of 20, the first five open from the start on the console
// (stdin, stdout, stderr), the auxiliary device and the printer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "pc/dos/dos_datetime.h"
#include "pc/dos/dos_names.h"
#include "pc/dos/dos_result.h"
#include "pc/dos/medium.h"

namespace pc {

enum class OpenKind { File, Console, NullDevice, Aux, Printer };

// Access codes of function 3Dh (AL bits 0-2).
enum class Access : uint8_t { Read = 0, Write = 1, ReadWrite = 2 };

struct OpenFile {
  OpenKind kind = OpenKind::File;
  Access access = Access::ReadWrite;
  int consoleStream = 0;  // the host stream console output goes to

  // A file: where it lives. The medium must still be in the drive whenever the handle is used.
  uint8_t drive = 0;
  Medium* medium = nullptr;
  DosPath path;
  std::unique_ptr<MediumFile> file;
  // Signed: DOS lets a program seek before the start; only the transfer then fails.
  int64_t position = 0;
  // A date and time the program set, which later writes must not replace.
  std::optional<DosDateTime> fixedStamp;
  bool writtenSinceStamp = false;

  bool canRead() const { return access != Access::Write; }
  bool canWrite() const { return access != Access::Read; }
};

class HandleTable {
 public:
  static constexpr uint16_t kHandles = 20;
  static constexpr uint16_t kStdin = 0, kStdout = 1, kStderr = 2, kAux = 3, kPrinter = 4;

  HandleTable() { Reset(); }

  bool HasFree() const;
  // The lowest free handle.
  DosResult<uint16_t> Add(std::unique_ptr<OpenFile> file);
  OpenFile* Get(uint16_t handle);
  std::unique_ptr<OpenFile> Remove(uint16_t handle);
  // Back to the five predefined handles; returns what was open.
  std::array<std::unique_ptr<OpenFile>, kHandles> Reset();

 private:
  std::array<std::unique_ptr<OpenFile>, kHandles> slots_;
};

}  // namespace pc
