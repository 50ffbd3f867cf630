#include "crt/clock.h"

#include "crt/interrupts.h"
#include "pc/clock.h"
#include "pc/interface/dos_functions.h"
#include "pc/machine.h"

namespace crt {

void GetDate(DosDate* date) {
  pc::Regs r;
  r.setAh(pc::kDosGetDate);
  IntDos(r);
  date->year = r.cx;
  date->month = r.dh();
  date->day = r.dl();
  date->dayOfWeek = r.al();
}

void GetTime(DosTime* time) {
  pc::Regs r;
  r.setAh(pc::kDosGetTime);
  IntDos(r);
  time->hour = r.ch();
  time->minute = r.cl();
  time->second = r.dh();
  time->hundredths = r.dl();
}

void BusyWait(uint64_t iterations) {
  CurrentMachine().clock().BusyWait(iterations);
}

}  // namespace crt
