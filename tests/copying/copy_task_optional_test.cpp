#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "copy_task_fixture.h"
#include "copy_test_support.h"
#include "copying/copy_task.h"
#include "copying/file_copier.h"
#include "dosutil/system_services.h"

namespace {

using copytasktest::DistributionMachine;
using copytasktest::DosCallHook;
using installertest::kKeyEnter;
using installertest::kKeyEsc;

struct CopierCall {
  std::string srcDrive, srcName, destDrive, destDir, destName;
  uint8_t keepOpen;
  bool operator==(const CopierCall&) const = default;
};

std::vector<CopierCall> copierCalls;
int16_t copierResult = kCopyDone;

int16_t RecordingCopier(const char* srcDrive, const char* srcName, const char* destDrive,
                        const char* destDir, const char* destName, uint8_t keepOpen) {
  copierCalls.push_back({srcDrive, srcName, destDrive, destDir, destName, keepOpen});
  return copierResult;
}

class OptionalFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m.BootDistribution();
    HookCriticalError(1);
    copierCalls.clear();
    copierResult = kCopyDone;
  }

  DistributionMachine m;
};

TEST_F(OptionalFilesTest, FetchesEachFileFromTheDisketteThatListsIt) {
  m.AddOptional(1, "mouse.drv", "mouse driver");
  m.AddOptional(2, "mouse.cfg", "mouse settings");
  m.AddOptional(2, "mouse.hlp", "mouse help");
  bool windowShown = false;
  DosCallHook hook(m.machine(), [&](pc::Regs& regs) {
    if (regs.ah() == copytasktest::kDosOpen && hook.PathOf(regs) == "A:\\MOUSE.DRV")
      windowShown = m.Shows("Copying: mouse.drv");
  });
  m.AnswerWhenWaiting({"\"Program Disk 2\""}, kKeyEnter, 1);
  m.AnswerWhenWaiting({"\"Program Disk 3\""}, kKeyEnter, 2);

  // One destination name for three sources: the others keep their own; an empty one too.
  EXPECT_EQ(CopyOptionalFiles("mouse.drv+mouse.cfg+mouse.hlp", "zmouse.drv++", InstFileCopy),
            kCopyDone);
  EXPECT_EQ(m.c.Read("ZOLT40/ZMOUSE.DRV"), "mouse driver");
  EXPECT_EQ(m.c.Read("ZOLT40/MOUSE.CFG"), "mouse settings");
  EXPECT_EQ(m.c.Read("ZOLT40/MOUSE.HLP"), "mouse help");
  EXPECT_TRUE(windowShown);
  EXPECT_FALSE(m.Shows("Copying:"));
}

TEST_F(OptionalFilesTest, HandsTheNamesToTheCopierAsTheyStand) {
  m.AddOptional(0, "zolt.ini", "");
  m.AddOptional(0, "extra.ini", "");
  GetInstallData().HardDiskDestination = 0;
  EXPECT_EQ(CopyOptionalFiles("zolt.ini[mouse]+extra.ini<pointer>", nullptr, RecordingCopier),
            kCopyDone);
  const std::vector<CopierCall> expected = {
      {"A:", "zolt.ini[mouse]", "C:", "\\ZOLT40", "zolt.ini[mouse]", 0},
      {"A:", "extra.ini<pointer>", "C:", "\\ZOLT40", "extra.ini<pointer>", 0}};
  EXPECT_EQ(copierCalls, expected);
}

TEST_F(OptionalFilesTest, NulIsNothingToCopyOnEitherSide) {
  // Neither a prompt (no key is waiting) nor a lookup (ghost.drv is listed nowhere) happens.
  EXPECT_EQ(CopyOptionalFiles("NUL", nullptr, RecordingCopier), kCopyDone);
  EXPECT_EQ(CopyOptionalFiles("ghost.drv", "nul", RecordingCopier), kCopyDone);
  EXPECT_EQ(CopyOptionalFile("Nul", "x.drv", RecordingCopier), kCopyDone);
  EXPECT_TRUE(copierCalls.empty());
}

TEST_F(OptionalFilesTest, StopsAtTheFirstFileThatFails) {
  m.AddOptional(2, "vga.drv", "");
  m.AddOptional(0, "vga.fnt", "");
  m.AnswerWhenWaiting({"\"Program Disk 3\""}, kKeyEsc);
  EXPECT_EQ(CopyOptionalFiles("vga.drv+vga.fnt", nullptr, RecordingCopier), kCopyCancelled);
  EXPECT_TRUE(copierCalls.empty());

  copierResult = kCopyHalted;
  EXPECT_EQ(CopyOptionalFiles("vga.fnt+vga.drv", nullptr, RecordingCopier), kCopyHalted);
  EXPECT_EQ(copierCalls.size(), 1u);
}

TEST_F(OptionalFilesTest, AMissingSourceIsReportedAndLeavesNoCopy) {
  GetInstallData().Diskettes[0].OptionalFiles.push_back({"gone.drv", ""});
  m.c.Write("ZOLT40/GONE.DRV", "an older copy");
  EXPECT_EQ(CopyOptionalFile("gone.drv", "gone.drv", InstFileCopy), kCopySourceMissing);
  EXPECT_FALSE(m.c.Exists("ZOLT40/GONE.DRV"));
}

TEST_F(OptionalFilesTest, AFileNoDisketteListsIsFatal) {
  m.AddOptional(0, "mouse.drv", "");
  const int status = copytest::RunOnInstallerScreen(
      m, [] { CopyOptionalFiles("mouse.drv+ghost.drv", nullptr, RecordingCopier); });
  EXPECT_EQ(status, 1);
  EXPECT_EQ(m.console(), copytest::FatalText("Installation data file error: Filename:", "ghost.drv",
                                             "not found in list of optional files."));
  EXPECT_EQ(copierCalls.size(), 1u);
}

TEST_F(OptionalFilesTest, DestinationFileExistsLooksInTheDestinationDirectory) {
  m.c.Write("ZOLT40/ZOLT.INI", "");
  std::filesystem::create_directories(m.c.path() / "ZOLT40" / "FONTS");
  EXPECT_EQ(DestinationFileExists("zolt.ini"), 1);
  EXPECT_EQ(DestinationFileExists("cgi.cfg"), 0);
  EXPECT_EQ(DestinationFileExists("fonts"), 0);
  std::snprintf(GetInstallData().DestDir, kDestDirWidth + 1, "\\OTHER");
  EXPECT_EQ(DestinationFileExists("zolt.ini"), 0);
}

}  // namespace
