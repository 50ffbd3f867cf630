// The date and time of day as DOS keeps them, and the time the program's busy loops take.
#pragma once

#include <cstdint>

namespace crt {

struct DosDate {
  uint16_t year = 0;      // 1980-2099
  uint8_t month = 0;      // 1-12
  uint8_t day = 0;        // 1-31
  uint8_t dayOfWeek = 0;  // 0 = Sunday
};

struct DosTime {
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
  uint8_t hundredths = 0;
};

void GetDate(DosDate* date);
void GetTime(DosTime* time);

// A busy loop of the program ran this many iterations: the machine clock advances by the time
// they took on the original PC.
void BusyWait(uint64_t iterations);

}  // namespace crt
