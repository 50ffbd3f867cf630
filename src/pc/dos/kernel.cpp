#include "pc/dos/kernel.h"

#include "pc/dos/errors.h"
#include "pc/machine.h"

namespace pc {

struct DosKernel::State {};

DosKernel::DosKernel(Machine& machine) : machine_(machine), state_(std::make_unique<State>()) {}
DosKernel::~DosKernel() = default;

void DosKernel::Int21(Regs& regs) {
  regs.ax = uint16_t(DosError::InvalidFunction);
  regs.setCarry(true);
}

bool DosKernel::InsertMedium(char, int) { return false; }
int DosKernel::InsertedMedium(char) const { return -1; }

}  // namespace pc
