// DOS date and time words and the host's file times, in local time as DOS keeps them.
#pragma once

#include <cstdint>
#include <ctime>

namespace pc {

// date: bits 9-15 year - 1980, 5-8 month, 0-4 day; time: bits 11-15 hours, 5-10 minutes,
// 0-4 seconds / 2.
struct DosDateTime {
  uint16_t date = 0;
  uint16_t time = 0;
  bool operator==(const DosDateTime&) const = default;
};

// Times before 1980 or after 2107 are clamped to the range a DOS date word can hold.
DosDateTime ToDosDateTime(time_t when);
time_t FromDosDateTime(DosDateTime stamp);

// Has the host's time zone read once for the process, where the user has not named one, instead
// of looked up again at every conversion of a DOS time (a stat for every file copied).
void ReadTimeZoneOnce();

}  // namespace pc
