// Register calls, ports and interrupt handlers: how the program reaches the PC.
#pragma once

#include <cstdint>
#include <functional>

#include "pc/interface/regs.h"

namespace pc {
class Machine;
}

namespace crt {

// The machine the program runs on; a programming error (abort) when none has been booted.
pc::Machine& CurrentMachine();

// Calls interrupt n with regs; the handler's results come back in regs, carry flag included.
void Int86(uint8_t n, pc::Regs& regs);
// int 21h.
void IntDos(pc::Regs& regs);

uint8_t InPort(uint16_t port);
void OutPort(uint16_t port, uint8_t value);

void DisableInterrupts();
void EnableInterrupts();

// A far address that, placed in an interrupt vector, runs handler with the caller's registers.
// Each call makes a new address; register a handler once and keep its address.
pc::FarPtr MakeInterruptHandler(std::function<void(pc::Regs&)> handler);

// Ends a DOS 2 critical-error handler: goes straight back to the program behind its interrupted
// DOS call, which then fails with the carry flag set.
[[noreturn]] void ReturnToProgram();

}  // namespace crt
