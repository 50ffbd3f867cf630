// int 21h console input (07h) and the date (2Ah) and time (2Ch), which come from the host's local
// clock.
#include <algorithm>
#include <chrono>
#include <ctime>

#include "pc/dos/kernel.h"
#include "pc/dos/process.h"
#include "pc/interface/dos_functions.h"

namespace pc {

namespace {

constexpr int kTmYearBase = 1900;
constexpr int kMillisecondsPerHundredth = 10;

struct HostTime {
  std::tm local{};
  int hundredths = 0;
};

HostTime Now() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const auto second = floor<seconds>(now);
  HostTime time;
  const std::time_t t = system_clock::to_time_t(second);
  localtime_r(&t, &time.local);
  time.hundredths =
      int(duration_cast<milliseconds>(now - second).count()) / kMillisecondsPerHundredth;
  return time;
}

// -> AL the next character, without echo; an extended key gives 0, then its scan code.
void DirectConsoleInput(DosKernel& kernel, Regs& regs) {
  regs.setAl(kernel.process().ReadConsoleKey());
}

// -> CX year, DH month, DL day, AL weekday (0 Sunday).
void GetDate(DosKernel&, Regs& regs) {
  const std::tm local = Now().local;
  regs.cx = uint16_t(local.tm_year + kTmYearBase);
  regs.setDh(uint8_t(local.tm_mon + 1));
  regs.setDl(uint8_t(local.tm_mday));
  regs.setAl(uint8_t(local.tm_wday));
}

// -> CH hour, CL minute, DH second, DL hundredths.
void GetTime(DosKernel&, Regs& regs) {
  const HostTime time = Now();
  regs.setCh(uint8_t(time.local.tm_hour));
  regs.setCl(uint8_t(time.local.tm_min));
  // A leap second reads as the 59th, which DOS can express.
  regs.setDh(uint8_t(std::min(time.local.tm_sec, 59)));
  regs.setDl(uint8_t(time.hundredths));
}

}  // namespace

const std::vector<DosFunctionEntry> kConsoleFunctions = {
    {kDosDirectConsoleInput, DirectConsoleInput},
    {kDosGetDate, GetDate},
    {kDosGetTime, GetTime},
};

}  // namespace pc
