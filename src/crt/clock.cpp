#include "crt/clock.h"

#include "crt/dos_functions.h"
#include "crt/interrupts.h"

namespace crt {

void GetDate(DosDate* date) {
  pc::Regs r;
  r.setAh(kDosGetDate);
  IntDos(r);
  date->year = r.cx;
  date->month = r.dh();
  date->day = r.dl();
  date->dayOfWeek = r.al();
}

void GetTime(DosTime* time) {
  pc::Regs r;
  r.setAh(kDosGetTime);
  IntDos(r);
  time->hour = r.ch();
  time->minute = r.cl();
  time->second = r.dh();
  time->hundredths = r.dl();
}

}  // namespace crt
