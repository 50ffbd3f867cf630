// Process-level DOS services: the shared DOS error code, environment lookup, DOS memory blocks,
// the critical-error hook and interrupt vectors, and the small integer helpers used everywhere.
#pragma once

#include <cstdint>

#include "pc/interface/dos_errors.h"
#include "pc/interface/interrupts.h"
#include "pc/interface/regs.h"

// The vector HookCriticalError takes over.
using pc::kCriticalErrorVector;
// The DOS error number DosErrorCode reports once after a critical error.
constexpr uint16_t kCriticalErrorCode = uint16_t(pc::DosError::FailOnInt24);

// The DOS error number of the last failed DOS call, shared with the run-time library's file
// functions. The first query after a critical error reports 83.
uint16_t DosErrorCode();
void ClearDosError();
// Stores code; returns the previous code.
uint16_t SetDosError(uint16_t code);

// The value of an environment variable (name in any case; text from an `=` on is ignored), in
// the program's private copy of its environment; null when unset or when the copy cannot be made.
pc::FarPtr GetEnvValue(const char* name);

// A new DOS memory block of at least size bytes, at offset 0; null with the DOS error stored.
pc::FarPtr DosAllocBytes(uint16_t size);
// 0, or the negated DOS error code.
int DosFreeBlock(pc::FarPtr block);

// Installs (1) or removes (0) the handler that keeps DOS's abort, retry or fail question off the
// screen for the whole run. Installing twice keeps the first saved vector; removing twice
// restores it once.
void HookCriticalError(int install);
// install: saves vector `number` in *slot and points it at handler, unless *slot already holds a
// vector. remove: restores *slot and empties it, unless it is empty.
void HookVector(int install, uint8_t number, pc::FarPtr handler, pc::FarPtr* slot);
pc::FarPtr GetVector(uint8_t number);
void SetVector(uint8_t number, pc::FarPtr handler);

// Entered by DOS through vector 24h: records the critical error and makes the DOS call fail
// (DOS 3 and later), or returns straight to the program with the carry flag set (DOS 2). It
// never calls DOS and never touches the screen or the keyboard.
void CriticalErrorHandler(pc::Regs& regs);

// int 21h with AX, BX, CX, DX, SI, DI, DS and ES from in; every register and the flags come back
// in out (which may be in). Returns the flags word.
uint16_t DosCall(const pc::Regs* in, pc::Regs* out);

int16_t MinInt(int16_t a, int16_t b);
int16_t MaxInt(int16_t a, int16_t b);
// MaxInt(MinInt(value, high), low): low wins when low > high.
int16_t ClampInt(int16_t value, int16_t low, int16_t high);
int16_t AbsInt(int16_t value);
int32_t MinLong(int32_t a, int32_t b);
// 1 for the codes 32 to 126, else 0.
int IsPrintable(int c);
