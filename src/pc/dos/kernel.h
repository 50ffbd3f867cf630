// The DOS kernel: int 21h over the machine's drives and media.
//
// A DOS call goes through three steps: a small handler decodes the registers (one per function,
// in tables grouped by topic), a typed operation of the process or file system part returns a
// value or a DosError, and the drive or medium does the work.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pc/interface/regs.h"

namespace pc {

class Machine;
class DosKernel;
class DosProcess;
class DosFileSystem;

using DosFunction = void (*)(DosKernel&, Regs&);
struct DosFunctionEntry {
  uint8_t function;  // the value of AH
  DosFunction handler;
};

// The function tables, one per topic; each lives beside the handlers it lists.
extern const std::vector<DosFunctionEntry> kProcessFunctions;    // version, exit, vectors, DTA
extern const std::vector<DosFunctionEntry> kMemoryFunctions;     // memory control blocks
extern const std::vector<DosFunctionEntry> kConsoleFunctions;    // console input, date and time
extern const std::vector<DosFunctionEntry> kFileFunctions;       // handles, attributes, times
extern const std::vector<DosFunctionEntry> kDirectoryFunctions;  // find, make/remove/change dir
extern const std::vector<DosFunctionEntry> kDriveFunctions;      // select drive, free space, FCB

class DosKernel {
 public:
  explicit DosKernel(Machine& machine);
  ~DosKernel();

  void Int21(Regs& regs);

  Machine& machine() { return machine_; }
  DosProcess& process() { return *process_; }
  DosFileSystem& files() { return *files_; }

  // Host-side control of diskette drives: put medium `index` of the drive's list in, or -1 to
  // empty the drive. Returns false for a letter that is no diskette drive or an index out of range.
  bool InsertMedium(char letter, int index);
  int InsertedMedium(char letter) const;

  // The running program's PSP.
  uint16_t pspSegment() const;

 private:
  Machine& machine_;
  std::unique_ptr<DosProcess> process_;
  std::unique_ptr<DosFileSystem> files_;
  DosFunction table_[256] = {};
};

}  // namespace pc
