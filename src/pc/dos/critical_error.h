// Critical errors: a drive without its medium, a write to a write-protected one or a disk that
// cannot be read makes the kernel call whatever int 24h points at, with DOS's registers, and act
// on the answer.
//
// A typed operation throws DiskFault at the point where it needs the drive; WithCriticalErrors,
// around the whole operation, asks int 24h and then retries the operation from the start, fails
// it, or returns what an ignored error gives. Abort ends the program; a DOS 2 handler may throw
// ReturnToProgram, which passes through to the edge of int 21h.
#pragma once

#include <cstdint>
#include <utility>

#include "pc/dos/dos_result.h"

namespace pc {

class DosKernel;

// The int 24h error code (DI).
enum class DiskFaultCode : uint8_t { WriteProtected = 0, NotReady = 2, GeneralFailure = 0x0C };

// The part of the disk a failing access was for (AH bits 1-2).
enum class DiskArea : uint8_t { System = 0, Fat = 1, Directory = 2, Data = 3 };

struct DiskFault {
  uint8_t drive;  // 0 = A
  DiskFaultCode code;
  DiskArea area;
  bool write;

  // What the call returns when the handler ignores an error it may not ignore, or under DOS 2.
  DosError error() const {
    switch (code) {
      case DiskFaultCode::NotReady:
        return DosError::DriveNotReady;
      case DiskFaultCode::GeneralFailure:
        return DosError::GeneralFailure;
      case DiskFaultCode::WriteProtected:
        break;
    }
    return DosError::WriteProtected;
  }
};

enum class CriticalAnswer { Ignore, Retry, Fail };

// The exit status of a program ended by an abort answer, as DOS reports it.
constexpr uint8_t kAbortExitStatus = 0;

class CriticalErrors {
 public:
  explicit CriticalErrors(DosKernel& kernel);

  // The machine's own int 24h handler (F000:24h): it never asks anyone; it fails the call under
  // DOS 3 and later and aborts the program under DOS 2, which has no fail answer.
  void InstallDefaultHandler();

  // Calls int 24h for fault. Ignore comes back only where DOS allows it (file data); abort ends
  // the program.
  CriticalAnswer Raise(const DiskFault& fault);

 private:
  bool dos3() const;

  DosKernel& kernel_;
};

// Runs op until it returns without a DiskFault. onIgnore(fault) gives the result of an ignored
// data error.
template <class Op, class OnIgnore>
auto WithCriticalErrors(CriticalErrors& errors, Op op, OnIgnore onIgnore) -> decltype(op()) {
  for (;;) {
    try {
      return op();
    } catch (const DiskFault& fault) {
      switch (errors.Raise(fault)) {
        case CriticalAnswer::Retry:
          continue;
        case CriticalAnswer::Fail:
          return DosError::FailOnInt24;
        case CriticalAnswer::Ignore:
          return onIgnore(fault);
      }
    }
  }
}

template <class Op>
auto WithCriticalErrors(CriticalErrors& errors, Op op) -> decltype(op()) {
  using Result = decltype(op());
  return WithCriticalErrors(errors, std::move(op),
                            [](const DiskFault& fault) -> Result { return fault.error(); });
}

}  // namespace pc
