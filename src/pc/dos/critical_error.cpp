#include "pc/dos/critical_error.h"

#include "pc/dos/kernel.h"
#include "pc/dos/process.h"
#include "pc/interface/critical_error.h"
#include "pc/interface/interrupts.h"
#include "pc/machine.h"

namespace pc {

CriticalErrors::CriticalErrors(DosKernel& kernel) : kernel_(kernel) {}

bool CriticalErrors::dos3() const {
  return kernel_.machine().config().dosVersion >= kFirstDosWithFail;
}

void CriticalErrors::InstallDefaultHandler() {
  kernel_.machine().SetBuiltinHandler(kCriticalErrorVector, [this](Regs& regs) {
    regs.setAl(dos3() ? kAnswerFail : kAnswerAbort);
  });
}

CriticalAnswer CriticalErrors::Raise(const DiskFault& fault) {
  // Ignoring a failed directory or FAT access would leave the program with a made-up answer, so
  // DOS offers ignore for file data only.
  bool ignoreAllowed = fault.area == DiskArea::Data;
  Regs regs;
  uint8_t ah = uint8_t((fault.write ? kWriteAccess : 0) | (uint8_t(fault.area) << kAreaShift));
  if (dos3()) ah |= kFailAllowed | kRetryAllowed | (ignoreAllowed ? kIgnoreAllowed : 0);
  regs.setAh(ah);
  regs.setAl(fault.drive);
  regs.di = uint8_t(fault.code);
  kernel_.machine().Int86(kCriticalErrorVector, regs);

  switch (regs.al()) {
    case kAnswerRetry:
      return CriticalAnswer::Retry;
    case kAnswerIgnore:
      // DOS 3 turns an ignore it did not offer into a fail.
      if (ignoreAllowed) return CriticalAnswer::Ignore;
      return dos3() ? CriticalAnswer::Fail : CriticalAnswer::Ignore;
    case kAnswerFail:
      if (dos3()) return CriticalAnswer::Fail;
      break;  // DOS 2 knows no fail: an answer it does not know ends the program
    default:
      break;
  }
  kernel_.process().Terminate(kAbortExitStatus);
}

}  // namespace pc
