// int 21h direct console input, date and time.
#include <gtest/gtest.h>

#include <ctime>

#include "dos_proc_calls.h"
#include "pc/keyboard.h"

namespace pc {
namespace {

using proctest::Dos;

TEST(DosConsoleInput, ExtendedKeyComesAsZeroThenItsScanCode) {
  Machine m(MachineConfig{});
  for (uint16_t key : {0x1E61, 0x3B00, 0x4800, 0x1C0D}) m.keyboard().Push(key);
  std::vector<int> got;
  for (int i = 0; i < 6; ++i) got.push_back(Dos(m, 0x07).al());
  EXPECT_EQ(got, (std::vector<int>{0x61, 0, 0x3B, 0, 0x48, 0x0D}));
  EXPECT_TRUE(m.keyboard().empty());
}

TEST(DosConsoleInput, WaitsUntilTheHostSuppliesAKey) {
  Machine m(MachineConfig{});
  int waits = 0;
  m.hooks().keyboardEmpty = [&](bool, bool waiting) {
    if (waiting && ++waits == 3) m.keyboard().Push(0x011B);
  };
  EXPECT_EQ(Dos(m, 0x07).al(), 0x1B);
  EXPECT_EQ(waits, 3);
}

std::tm LocalNow() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

TEST(DosClock, DateIsTheHostsLocalDate) {
  Machine m(MachineConfig{});
  const std::tm before = LocalNow();
  const Regs r = Dos(m, 0x2A);
  const std::tm after = LocalNow();
  // Midnight may pass during the call; then the answer is one of the two days.
  bool matched = false;
  for (const std::tm& day : {before, after})
    matched |= r.cx == day.tm_year + 1900 && r.dh() == day.tm_mon + 1 && r.dl() == day.tm_mday &&
               r.al() == day.tm_wday;
  EXPECT_TRUE(matched) << r.cx << "-" << int(r.dh()) << "-" << int(r.dl()) << " weekday "
                       << int(r.al());
}

TEST(DosClock, TimeIsTheHostsLocalTime) {
  Machine m(MachineConfig{});
  const std::tm before = LocalNow();
  const Regs r = Dos(m, 0x2C);
  const std::tm after = LocalNow();
  auto seconds = [](int h, int mi, int s) { return (h * 60 + mi) * 60 + s; };
  const int got = seconds(r.ch(), r.cl(), r.dh());
  const int from = seconds(before.tm_hour, before.tm_min, before.tm_sec);
  const int to = seconds(after.tm_hour, after.tm_min, after.tm_sec);
  EXPECT_LT(r.dl(), 100);
  if (to >= from) {  // not across midnight
    EXPECT_GE(got, from);
    EXPECT_LE(got, to);
  }
}

}  // namespace
}  // namespace pc
