#include "crt/error_numbers.h"

#include "crt/interrupts.h"
#include "crt/module_state.h"
#include "pc/interface/dos_errors.h"

namespace crt {

namespace {

struct ErrorState {
  int errnoValue = 0;
  uint16_t dosErrno = 0;
};

ErrorState& State() {
  return ModuleState<ErrorState>();
}

// DOS errors 19 (write protected) to 36 (sharing buffer exceeded) are the critical errors.
constexpr uint16_t kLastCriticalError = 36;
constexpr uint16_t kInvalidFormat = 11;

}  // namespace

int Errno() {
  return State().errnoValue;
}
void SetErrno(int value) {
  State().errnoValue = value;
}
uint16_t DosErrno() {
  return State().dosErrno;
}
void SetDosErrno(uint16_t value) {
  State().dosErrno = value;
}

int ErrnoOfDosError(uint16_t dosError) {
  using pc::DosError;
  if (dosError == kInvalidFormat) return kENOEXEC;
  switch (DosError(dosError)) {
    case DosError::FileNotFound:
    case DosError::PathNotFound:
    case DosError::InvalidDrive:
    case DosError::NoMoreFiles:
      return kENOENT;
    case DosError::TooManyOpenFiles:
      return kEMFILE;
    case DosError::AccessDenied:
    case DosError::CurrentDirectory:
    case DosError::FailOnInt24:
      return kEACCES;
    case DosError::InvalidHandle:
      return kEBADF;
    case DosError::McbDestroyed:
    case DosError::InsufficientMemory:
    case DosError::InvalidBlock:
      return kENOMEM;
    case DosError::InvalidEnvironment:
      return kE2BIG;
    case DosError::NotSameDevice:
      return kEXDEV;
    case DosError::FileExists:
      return kEEXIST;
    default:
      break;
  }
  // Everything from write protection to general failure is a critical error: access denied.
  if (dosError >= uint16_t(DosError::WriteProtected) && dosError <= kLastCriticalError)
    return kEACCES;
  return kEINVAL;
}

int FailWithDosError(uint16_t dosError) {
  State().dosErrno = dosError;
  State().errnoValue = ErrnoOfDosError(dosError);
  return -1;
}

int FailWithErrno(int value) {
  State().dosErrno = 0;
  State().errnoValue = value;
  return -1;
}

bool CallDos(pc::Regs& regs) {
  IntDos(regs);
  if (!regs.carry()) return true;
  FailWithDosError(regs.ax);
  return false;
}

}  // namespace crt
