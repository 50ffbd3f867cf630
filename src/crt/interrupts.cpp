#include "crt/interrupts.h"

#include <cstdio>
#include <cstdlib>

#include "pc/interface/interrupts.h"
#include "pc/machine.h"

namespace crt {

pc::Machine& CurrentMachine() {
  pc::Machine* machine = pc::Machine::Current();
  if (!machine) {
    std::fputs("crt: no machine has been booted\n", stderr);
    std::abort();
  }
  return *machine;
}

void Int86(uint8_t n, pc::Regs& regs) {
  CurrentMachine().Int86(n, regs);
}
void IntDos(pc::Regs& regs) {
  Int86(pc::kDosInterrupt, regs);
}

uint8_t InPort(uint16_t port) {
  return CurrentMachine().In(port);
}
void OutPort(uint16_t port, uint8_t value) {
  CurrentMachine().Out(port, value);
}

void DisableInterrupts() {
  CurrentMachine().DisableInterrupts();
}
void EnableInterrupts() {
  CurrentMachine().EnableInterrupts();
}

pc::FarPtr MakeInterruptHandler(std::function<void(pc::Regs&)> handler) {
  return CurrentMachine().RegisterCallback(std::move(handler));
}

void ReturnToProgram() {
  throw pc::ReturnToProgram{};
}

}  // namespace crt
