#include "pc/dos/kernel.h"

#include "pc/dos/file_system.h"
#include "pc/dos/process.h"
#include "pc/interface/dos_errors.h"
#include "pc/machine.h"

namespace pc {

DosKernel::DosKernel(Machine& machine) : machine_(machine) {
  // The process comes first: the file system takes the program's DTA and handle table from it.
  process_ = std::make_unique<DosProcess>(*this);
  files_ = std::make_unique<DosFileSystem>(*this);
  for (const auto* table : {&kProcessFunctions, &kMemoryFunctions, &kConsoleFunctions,
                            &kFileFunctions, &kDirectoryFunctions, &kDriveFunctions})
    for (const DosFunctionEntry& e : *table) table_[e.function] = e.handler;
}

DosKernel::~DosKernel() = default;

void DosKernel::Int21(Regs& regs) {
  const Regs entry = regs;
  try {
    if (DosFunction f = table_[regs.ah()]) {
      f(*this, regs);
    } else {
      regs.ax = uint16_t(DosError::InvalidFunction);
      regs.setCarry(true);
    }
  } catch (const ReturnToProgram&) {
    // A DOS 2 critical-error handler went straight back to the program: it sees its own
    // registers with the carry flag set.
    regs = entry;
    regs.setCarry(true);
  }
}

bool DosKernel::InsertMedium(char letter, int index) {
  return files_->InsertMedium(letter, index);
}
int DosKernel::InsertedMedium(char letter) const {
  return files_->InsertedMedium(letter);
}
uint16_t DosKernel::pspSegment() const {
  return process_->pspSegment();
}

}  // namespace pc
