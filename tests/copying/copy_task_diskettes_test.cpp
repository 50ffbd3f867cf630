#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "copy_task_fixture.h"
#include "copy_test_support.h"
#include "copying/copy_task.h"
#include "copying/file_copier.h"
#include "dialogs/message_box.h"
#include "dosutil/system_services.h"

namespace {

using copytasktest::DistributionMachine;
using copytasktest::DosCallHook;
using copytasktest::kNoMedium;
using installertest::kKeyEnter;
using installertest::kKeyEsc;

constexpr const char* kInsertLine = "Please insert the disk labelled";
constexpr const char* kReadyLine = "Press 'Enter' when ready (or 'Esc' to cancel).";
constexpr const char* kDriveLine = "into drive A:.";
constexpr const char* kCheckingLine = "Checking Disk ID";

class DisketteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m.BootDistribution();
    HookCriticalError(1);
  }

  DistributionMachine m;
};

TEST_F(DisketteTest, TheFirstDisketteIsTakenToBeInTheDriveAlready) {
  EXPECT_EQ(IdentifiedDiskette(), 0);
  // No key is waiting: a prompt would leave the test with the keyboard exhausted.
  EXPECT_EQ(PromptForDiskette("A:", 0), kDisketteReady);
  EXPECT_EQ(IdentifiedDiskette(), 0);
}

TEST_F(DisketteTest, AsksForADisketteAndKnowsItByItsLabelInAnyCase) {
  bool checkingShown = false;
  DosCallHook hook(m.machine(), [&](pc::Regs& regs) {
    if (regs.ah() == copytasktest::kDosFindFirstFcb) checkingShown = m.Shows(kCheckingLine);
  });
  m.AnswerWhenWaiting({kInsertLine, "\"Program Disk 2\"", kDriveLine, kReadyLine, kMakerNoticeText},
                      kKeyEnter, 1);
  EXPECT_EQ(PromptForDiskette("A:", 1), kDisketteReady);
  EXPECT_EQ(IdentifiedDiskette(), 1);
  EXPECT_TRUE(checkingShown);
  EXPECT_FALSE(m.Shows(kCheckingLine));

  // Once another diskette has been recognised, the first one is asked for like any other.
  m.AnswerWhenWaiting({"\"Program Disk 1\""}, kKeyEnter, 0);
  EXPECT_EQ(PromptForDiskette("A:", 0), kDisketteReady);
  EXPECT_EQ(IdentifiedDiskette(), 0);
  EXPECT_TRUE(m.machine().keyboard().empty());
}

TEST_F(DisketteTest, EscAtThePromptCancels) {
  m.AnswerWhenWaiting({"\"Program Disk 3\""}, kKeyEsc);
  EXPECT_EQ(PromptForDiskette("A:", 2), kCopyCancelled);
  EXPECT_EQ(IdentifiedDiskette(), 0);
}

// An empty drive and two wrong diskettes use up the tries; the user may then go on with what is
// in the drive (Enter) or stop (Esc), which leaves the diskette last recognised.
TEST_F(DisketteTest, ThreeMissesLeadToTheMissingLabelBox) {
  for (const auto& [key, result, identified] : {std::tuple{kKeyEnter, kDisketteReady, int16_t(2)},
                                                std::tuple{kKeyEsc, kCopyCancelled, int16_t(1)}}) {
    SCOPED_TRACE(key);
    SetUp();
    m.AnswerWhenWaiting({"\"Program Disk 3\""}, kKeyEnter, kNoMedium);
    m.AnswerWhenWaiting({"\"Program Disk 3\""}, kKeyEnter, 0);
    m.AnswerWhenWaiting({"\"Program Disk 3\""}, kKeyEnter, 1);
    m.AnswerWhenWaiting(
        {"Can't find volume label \"zolt3\"", "which should be on disk labeled \"Program Disk 3.\"",
         "Press 'Enter' to try to copy files anyway", "(or 'Esc' to cancel).", "System Error"},
        key);
    EXPECT_EQ(PromptForDiskette("A:", 2), result);
    EXPECT_EQ(IdentifiedDiskette(), identified);
    EXPECT_FALSE(m.Shows(kInsertLine));
  }
}

TEST_F(DisketteTest, TheRightDisketteOnTheLastTryNeedsNoBox) {
  m.AnswerWhenWaiting({kInsertLine}, kKeyEnter, 0);
  m.AnswerWhenWaiting({kInsertLine}, kKeyEnter, 1);
  m.AnswerWhenWaiting({kInsertLine}, kKeyEnter, 2);
  EXPECT_EQ(PromptForDiskette("A:", 2), kDisketteReady);
  EXPECT_EQ(IdentifiedDiskette(), 2);
}

TEST_F(DisketteTest, AnUnlabelledDisketteIsAskedForEveryTimeUntilTheDriveCanBeRead) {
  GetInstallData().Diskettes[1].VolumeLabel[0] = '\0';
  m.AnswerWhenWaiting({"\"Program Disk 2\""}, kKeyEnter, kNoMedium);
  m.AnswerWhenWaiting({"\"Program Disk 2\""}, kKeyEnter, 1);
  EXPECT_EQ(PromptForUnlabelledDiskette("A:", 1), kDisketteReady);
  EXPECT_EQ(IdentifiedDiskette(), 1);

  // PromptForDiskette hands it over, and it asks again although the diskette is in the drive.
  m.AnswerWhenWaiting({"\"Program Disk 2\""}, kKeyEnter);
  EXPECT_EQ(PromptForDiskette("A:", 1), kDisketteReady);
  m.AnswerWhenWaiting({"\"Program Disk 2\""}, kKeyEsc);
  EXPECT_EQ(PromptForDiskette("A:", 1), kCopyCancelled);

  // The drive no longer holds the first diskette, so it is asked for.
  m.AnswerWhenWaiting({"\"Program Disk 1\""}, kKeyEnter, 0);
  EXPECT_EQ(PromptForDiskette("A:", 0), kDisketteReady);
  EXPECT_EQ(IdentifiedDiskette(), 0);
}

TEST_F(DisketteTest, IdentifyDisketteReadsTheLabelOfTheDriveNow) {
  for (const auto& [medium, expected] : {std::pair{2, int16_t(2)}, std::pair{0, int16_t(0)},
                                         std::pair{kNoMedium, kNoDisketteFound}}) {
    SCOPED_TRACE(medium);
    m.Insert(medium);
    EXPECT_EQ(IdentifyDiskette("A:"), expected);
    EXPECT_EQ(IdentifiedDiskette(), expected);
    // Not even the critical error of the empty drive is left for a later caller to see.
    EXPECT_EQ(DosErrorCode(), 0);
  }
  // A label no diskette of the installation carries.
  std::snprintf(GetInstallData().Diskettes[2].VolumeLabel, kVolumeLabelWidth + 1, "OTHER");
  m.Insert(2);
  EXPECT_EQ(IdentifyDiskette("a:"), kNoDisketteFound);
}

TEST_F(DisketteTest, FindDistributionFileLooksAtEveryDisketteInOrder) {
  m.AddRequired(0, "setup.exe", "");
  m.AddOptional(1, "mouse.drv", "");
  m.AddRequired(1, "zolt.ini", "");
  m.AddOptional(2, "setup.exe", "");
  m.AddRequired(2, "vga.drv", "");
  const std::pair<const char*, int16_t> cases[] = {
      {"setup.exe", 0},       {"MOUSE.DRV", 1},       {"vga.drv", 2},
      {"zolt.ini[mouse]", 1}, {"zolt.ini<extra>", 1}, {"Zolt.Ini[]", 1},
      {"ghost.drv", -1},      {"mouse", -1},          {"", -1},
  };
  for (const auto& [name, diskette] : cases)
    EXPECT_EQ(FindDistributionFile(name), diskette) << name;
}

}  // namespace
