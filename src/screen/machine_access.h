// What the screen layer needs from the machine beyond crt's register, port and far-pointer calls:
// host pointers into machine memory, so that cells move with plain block copies, and the machine
// clock's busy wait for the program's timing loops.
#pragma once

#include <cstdint>

#include "pc/interface/regs.h"

// The bytes [p, p + length) of machine memory as one host array. The machine's memory is one
// contiguous array, so this is a plain pointer; a range that would wrap at 1 MiB is a programming
// error and aborts, because no block the program uses can do that. The machine counts every such
// request as a memory write, so its idle rule sees the program as busy while it draws.
uint8_t* HostPointer(pc::FarPtr p, uint32_t length);

// The program's busy loop ran this many iterations; the machine clock advances by the time that
// took on the original PC.
void BusyLoop(uint64_t iterations);
