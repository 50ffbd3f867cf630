// The DOS kernel: int 21h over the machine's drives and media.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pc/regs.h"

namespace pc {

class Machine;

class DosKernel {
 public:
  explicit DosKernel(Machine& machine);
  ~DosKernel();

  void Int21(Regs& regs);

  // Host-side control of diskette drives: put medium `index` of the drive's list in, or -1 to
  // empty the drive. Returns false for a letter that is no diskette drive or an index out of range.
  bool InsertMedium(char letter, int index);
  int InsertedMedium(char letter) const;

 private:
  struct State;
  Machine& machine_;
  std::unique_ptr<State> state_;
};

}  // namespace pc
