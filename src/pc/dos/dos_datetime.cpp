#include "pc/dos/dos_datetime.h"

#include <cstdlib>
#include <optional>

namespace pc {

namespace {

constexpr int kEpochYear = 1980;
constexpr int kLastYear = kEpochYear + 127;
constexpr int kTmYearBase = 1900;

constexpr uint16_t PackDate(int year, int month, int day) {
  return uint16_t(((year - kEpochYear) << 9) | (month << 5) | day);
}
constexpr uint16_t PackTime(int hour, int minute, int second) {
  return uint16_t((hour << 11) | (minute << 5) | (second / 2));
}

constexpr DosDateTime kFirstStamp{PackDate(kEpochYear, 1, 1), PackTime(0, 0, 0)};
constexpr DosDateTime kLastStamp{PackDate(kLastYear, 12, 31), PackTime(23, 59, 58)};

}  // namespace

DosDateTime ToDosDateTime(time_t when) {
  // Every entry of a listing is converted, and the files of a diskette mostly share a few times.
  thread_local time_t lastWhen = 0;
  thread_local std::optional<DosDateTime> last;
  if (last && when == lastWhen) return *last;
  tm local{};
  DosDateTime stamp = kFirstStamp;
  if (localtime_r(&when, &local)) {
    const int year = local.tm_year + kTmYearBase;
    if (year > kLastYear)
      stamp = kLastStamp;
    else if (year >= kEpochYear)
      stamp = DosDateTime{PackDate(year, local.tm_mon + 1, local.tm_mday),
                          PackTime(local.tm_hour, local.tm_min, local.tm_sec)};
  }
  lastWhen = when;
  last = stamp;
  return stamp;
}

time_t FromDosDateTime(DosDateTime stamp) {
  tm local{};
  local.tm_year = kEpochYear + (stamp.date >> 9) - kTmYearBase;
  local.tm_mon = ((stamp.date >> 5) & 0x0F) - 1;
  local.tm_mday = stamp.date & 0x1F;
  local.tm_hour = stamp.time >> 11;
  local.tm_min = (stamp.time >> 5) & 0x3F;
  local.tm_sec = (stamp.time & 0x1F) * 2;
  local.tm_isdst = -1;
  return mktime(&local);
}

void ReadTimeZoneOnce() {
  setenv("TZ", ":/etc/localtime", 0);
}

}  // namespace pc
