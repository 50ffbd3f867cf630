// errno and the DOS error number of the last failed run-time library call.
#pragma once

#include <cstdint>

#include "pc/interface/regs.h"

namespace crt {

// errno values, numbered as in the DOS C libraries. The k prefix keeps them clear of the host's
// <errno.h> macros.
constexpr int kENOENT = 2;
constexpr int kE2BIG = 7;
constexpr int kENOEXEC = 8;
constexpr int kEBADF = 9;
constexpr int kENOMEM = 12;
constexpr int kEACCES = 13;
constexpr int kEEXIST = 17;
constexpr int kEXDEV = 18;
constexpr int kEINVAL = 22;
constexpr int kEMFILE = 24;
constexpr int kENOSPC = 28;
constexpr int kERANGE = 34;

// Both values are kept until the next failure; a successful call leaves them alone.
int Errno();
void SetErrno(int value);
// The DOS error number behind the last failure (0 when the library failed on its own).
uint16_t DosErrno();
void SetDosErrno(uint16_t value);

// The errno value the DOS C libraries give a DOS error number.
int ErrnoOfDosError(uint16_t dosError);

// Records a failed DOS call: keeps its number and sets errno from it. Returns -1 for the caller's
// convenience.
int FailWithDosError(uint16_t dosError);
// Records a failure the library detected itself. Returns -1.
int FailWithErrno(int value);

// Calls int 21h; when DOS reports an error (carry set) records the number in AX and returns false.
bool CallDos(pc::Regs& regs);

}  // namespace crt
