// The program's own static data in machine memory: the few buffers DOS must be able to see
// (transfer areas, file control blocks, file data and path names on their way to DOS).
//
// A DOS program keeps such buffers in its data segment, at the end of its own memory block; the
// area here is carved from the top of the block DOS gave the program, so DOS memory blocks the
// program allocates are never used for it and an out-of-memory condition cannot take it away.
#pragma once

#include <cstdint>

#include "pc/interface/regs.h"

namespace crt {

// File data passes between the program and DOS through this many bytes at a time.
constexpr uint16_t kTransferBytes = 4096;
// The longest path DOS takes, its terminating NUL included.
constexpr uint16_t kPathBytes = 128;
// How many paths one call can pass (a rename passes two).
constexpr int kPathSlots = 2;
// Room for the static buffers that other modules reserve.
constexpr uint16_t kReservableBytes = 1024;

// The library's transfer buffer, kTransferBytes long.
pc::FarPtr TransferBuffer();

// Copies path into path slot `slot` (0 or 1) and returns its address; a null pointer when the path
// does not fit, which callers report as DOS error 3 (path not found), as DOS does.
pc::FarPtr PathToFar(const char* path, int slot = 0);

// bytes of static data for a module, reserved for the lifetime of the machine. Call it once per
// module and machine (through ModuleState). Running out is a programming error and aborts.
pc::FarPtr ReserveProgramData(uint16_t bytes);

}  // namespace crt
