#include "crt/file_ops.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "crt/clock.h"
#include "crt/error_numbers.h"
#include "pc/interface/dos_errors.h"
#include "support/test_machine.h"

namespace crt {
namespace {

using testsupport::TestMachine;

TEST(FileOps, NamesDirectoriesAndTheCurrentDirectory) {
  TestMachine m;
  m.Boot();
  m.disk.Write("README.TXT", "r");

  EXPECT_EQ(Access("C:\\README.TXT", kF_OK), 0);
  EXPECT_EQ(Access("C:\\README.TXT", kR_OK | kW_OK), 0);
  EXPECT_EQ(Access("C:\\NOPE.TXT", kF_OK), -1);
  EXPECT_EQ(Errno(), kENOENT);

  EXPECT_EQ(MkDir("C:\\ZOLT40"), 0);
  testsupport::SettleDrives();
  EXPECT_TRUE(std::filesystem::is_directory(m.disk.path() / "ZOLT40"));
  EXPECT_EQ(Access("C:\\ZOLT40", kF_OK), 0);
  EXPECT_EQ(MkDir("C:\\ZOLT40"), -1);
  EXPECT_EQ(Errno(), kEACCES);

  EXPECT_EQ(Rename("C:\\README.TXT", "C:\\ZOLT40\\READ.ME"), 0);
  EXPECT_EQ(m.disk.Read("ZOLT40/READ.ME"), "r");
  EXPECT_FALSE(m.disk.Exists("README.TXT"));

  EXPECT_EQ(ChDir("C:\\ZOLT40"), 0);
  char cwd[80];
  EXPECT_STREQ(GetCwd(cwd, sizeof cwd), "A:\\");  // C:'s directory changed, A: is current
  char tiny[3];
  EXPECT_EQ(GetCwd(tiny, sizeof tiny), nullptr);
  EXPECT_EQ(Errno(), kERANGE);

  EXPECT_EQ(RmDir("C:\\ZOLT40"), -1);  // not empty
  EXPECT_EQ(Unlink("C:\\ZOLT40\\READ.ME"), 0);
  EXPECT_EQ(Unlink("C:\\ZOLT40\\READ.ME"), -1);
  EXPECT_EQ(DosErrno(), uint16_t(pc::DosError::FileNotFound));
  EXPECT_EQ(ChDir("C:\\"), 0);
  EXPECT_EQ(RmDir("C:\\ZOLT40"), 0);
  EXPECT_FALSE(m.disk.Exists("ZOLT40"));
}

TEST(FileOps, CurrentDirectoryOfTheCurrentDrive) {
  TestMachine m;
  m.config.startDrive = 'C';
  m.Boot();
  ASSERT_EQ(MkDir("\\ZOLT40"), 0);
  ASSERT_EQ(ChDir("ZOLT40"), 0);
  char cwd[80];
  EXPECT_STREQ(GetCwd(cwd, sizeof cwd), "C:\\ZOLT40");
}

TEST(Clock, DateAndTimeOfDayAreTheHostsLocalTime) {
  TestMachine m;
  m.Boot();
  const std::time_t before = std::time(nullptr);
  DosDate date;
  DosTime time;
  GetDate(&date);
  GetTime(&time);
  const std::time_t after = std::time(nullptr);
  auto matches = [&](std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    return date.year == local.tm_year + 1900 && date.month == local.tm_mon + 1 &&
           date.day == local.tm_mday && date.dayOfWeek == local.tm_wday &&
           time.hour == local.tm_hour && time.minute == local.tm_min;
  };
  EXPECT_TRUE(matches(before) || matches(after));
  EXPECT_LT(time.second, 60);
  EXPECT_LT(time.hundredths, 100);
}

}  // namespace
}  // namespace crt
