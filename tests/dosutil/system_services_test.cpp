#include "dosutil/system_services.h"

#include <gtest/gtest.h>

#include <string>

#include "crt/far_memory.h"
#include "crt/handles.h"
#include "dos_call_probes.h"
#include "dosutil/disk_services.h"
#include "pc/dos/kernel.h"
#include "pc/dos/memory_arena.h"
#include "pc/interface/dos_functions.h"
#include "support/test_machine.h"

namespace {

using testsupport::TestMachine;

uint16_t ParagraphsOf(pc::FarPtr block) {
  return crt::PeekWord(pc::FarPtr{uint16_t(block.seg - 1), pc::kMcbOffsetSize});
}

// Takes every paragraph DOS has left.
pc::FarPtr ExhaustMemory() {
  pc::Regs r;
  r.setAh(pc::kDosAllocate);
  r.bx = 0xFFFF;
  DosCall(&r, &r);
  r.setAh(pc::kDosAllocate);
  DosCall(&r, &r);
  return r.carry() ? pc::FarPtr{} : pc::FarPtr{r.ax, 0};
}

TEST(DosErrorCode, IsSharedWithTheRunTimeLibrary) {
  TestMachine m;
  m.Boot();
  EXPECT_EQ(DosErrorCode(), 0);
  EXPECT_EQ(crt::Open("C:\\MISSING.DAT", crt::kO_RDONLY), -1);
  EXPECT_EQ(DosErrorCode(), 2);
  EXPECT_EQ(SetDosError(18), 2);
  EXPECT_EQ(DosErrorCode(), 18);
  ClearDosError();
  EXPECT_EQ(DosErrorCode(), 0);
}

TEST(CriticalErrorHook, InstallingTwiceAndRemovingTwiceRestoresTheOriginalOnce) {
  TestMachine m;
  m.Boot();
  const pc::FarPtr original = GetVector(kCriticalErrorVector);
  HookCriticalError(1);
  const pc::FarPtr hooked = GetVector(kCriticalErrorVector);
  EXPECT_NE(hooked, original);
  HookCriticalError(1);
  EXPECT_EQ(GetVector(kCriticalErrorVector), hooked);

  HookCriticalError(0);
  EXPECT_EQ(GetVector(kCriticalErrorVector), original);
  const pc::FarPtr later{0x1234, 0x0010};
  SetVector(kCriticalErrorVector, later);
  HookCriticalError(0);
  EXPECT_EQ(GetVector(kCriticalErrorVector), later);
}

TEST(CriticalErrorHook, HookVectorSavesIntoTheCallersSlot) {
  TestMachine m;
  m.Boot();
  const pc::FarPtr original = GetVector(0x1C);
  const pc::FarPtr mine{0x2000, 0x0040};
  pc::FarPtr slot;
  HookVector(1, 0x1C, mine, &slot);
  EXPECT_EQ(slot, original);
  EXPECT_EQ(m.machine->ReadVector(0x1C), mine);
  HookVector(0, 0x1C, mine, &slot);
  EXPECT_TRUE(slot.IsNull());
  EXPECT_EQ(m.machine->ReadVector(0x1C), original);
}

// An empty diskette drive, read while the hook is installed, under each generation of DOS: the
// read fails quietly, and the next query of the DOS error code reports 83 once.
TEST(CriticalErrorHook, AnEmptyDriveFailsWithoutAPromptAndReports83Once) {
  for (uint16_t version : {500, 330, 211}) {
    TestMachine m;
    m.config.dosVersion = version;
    m.drive('A').inserted = -1;
    m.Boot();
    HookCriticalError(1);
    ClearDosError();

    EXPECT_EQ(DiskFreeBytes(1), 0) << version;
    EXPECT_EQ(DosErrorCode(), kCriticalErrorCode) << version;
    ClearDosError();
    EXPECT_EQ(DosErrorCode(), 0) << version;

    char label[kVolumeLabelBytes] = "junk";
    EXPECT_EQ(ReadVolumeLabel('A', label), kVolumeLabelNone) << version;
    EXPECT_STREQ(label, "");
    EXPECT_EQ(DosErrorCode(), kCriticalErrorCode) << version;

    EXPECT_EQ(crt::Open("A:\\INSTALL.DAT", crt::kO_RDONLY), -1) << version;
    EXPECT_EQ(DosErrorCode(), kCriticalErrorCode) << version;
    EXPECT_EQ(m.console, "") << version;  // no abort, retry, fail question
    HookCriticalError(0);
  }
}

TEST(CriticalErrorHook, AHandleOnADisketteTakenOutFailsOnItsNextUse) {
  TestMachine m;
  m.diskette.Write("DATA.BIN", std::string(100, 'd'));
  m.Boot();
  HookCriticalError(1);
  const int h = crt::Open("A:\\DATA.BIN", crt::kO_RDONLY | crt::kO_BINARY);
  ASSERT_GE(h, 0);
  ASSERT_TRUE(m.machine->dos().InsertMedium('A', -1));
  char buffer[10];
  EXPECT_EQ(crt::Read(h, buffer, sizeof buffer), -1);
  EXPECT_EQ(DosErrorCode(), kCriticalErrorCode);
  HookCriticalError(0);
}

TEST(GetEnvValue, FindsNamesInAnyCaseAndOnlyTheName) {
  TestMachine m;
  m.config.environment = {"COMSPEC=C:\\COMMAND.COM", "Path=C:\\;A:\\TOOLS", "lower=Mixed Case",
                          "EMPTY="};
  m.Boot();
  struct Case {
    const char* name;
    const char* value;  // null: not found
  } cases[] = {
      {"path", "C:\\;A:\\TOOLS"},
      {"PATH", "C:\\;A:\\TOOLS"},
      {"PATH=ignored", "C:\\;A:\\TOOLS"},
      {"LOWER", "Mixed Case"},
      {"empty", ""},
      {"PAT", nullptr},
      {"VSCREEN", nullptr},
  };
  for (const Case& c : cases) {
    const pc::FarPtr value = GetEnvValue(c.name);
    if (!c.value) {
      EXPECT_TRUE(value.IsNull()) << c.name;
    } else {
      ASSERT_FALSE(value.IsNull()) << c.name;
      EXPECT_EQ(crt::ReadFarString(value), c.value) << c.name;
    }
  }
}

TEST(GetEnvValue, TriesAgainWhenTheCopyCouldNotBeMade) {
  TestMachine m;
  m.Boot();
  const pc::FarPtr all = ExhaustMemory();
  ASSERT_FALSE(all.IsNull());
  EXPECT_TRUE(GetEnvValue("PATH").IsNull());
  EXPECT_EQ(DosErrorCode(), 8);
  ASSERT_EQ(DosFreeBlock(all), 0);
  const pc::FarPtr path = GetEnvValue("PATH");
  ASSERT_FALSE(path.IsNull());
  EXPECT_EQ(crt::ReadFarString(path), "C:\\");
}

TEST(DosAllocBytes, TakesOneParagraphMoreThanSizeOverSixteen) {
  TestMachine m;
  m.Boot();
  struct Case {
    uint16_t bytes;
    uint16_t paragraphs;
  } cases[] = {{0, 1}, {15, 1}, {16, 2}, {32, 3}, {33, 3}, {64512, 4033}};
  for (const Case& c : cases) {
    const pc::FarPtr block = DosAllocBytes(c.bytes);
    ASSERT_FALSE(block.IsNull()) << c.bytes;
    EXPECT_EQ(block.off, 0);
    EXPECT_EQ(ParagraphsOf(block), c.paragraphs) << c.bytes;
    EXPECT_EQ(DosFreeBlock(block), 0);
  }
}

TEST(DosAllocBytes, FailureAndFreeingReportDosErrors) {
  TestMachine m;
  m.config.conventionalKB = 64;
  m.Boot();
  EXPECT_TRUE(DosAllocBytes(60000).IsNull());
  EXPECT_EQ(DosErrorCode(), 8);

  SetDosError(2);
  EXPECT_EQ(DosFreeBlock(pc::FarPtr{}), -9);
  EXPECT_EQ(DosFreeBlock(pc::FarPtr{0x3000, 1}), -9);
  EXPECT_EQ(DosErrorCode(), 2);  // refused without asking DOS: nothing changed

  const pc::FarPtr block = DosAllocBytes(100);
  ASSERT_FALSE(block.IsNull());
  EXPECT_EQ(DosFreeBlock(block), 0);
  EXPECT_EQ(DosErrorCode(), 0);
  EXPECT_EQ(DosFreeBlock(block), -9);
  EXPECT_EQ(DosErrorCode(), 9);
}

TEST(DosCall, PassesEveryRegisterAndReturnsTheFlags) {
  TestMachine m;
  m.Boot();
  pc::Regs in;
  in.setAh(pc::kDosGetVector);
  in.setAl(kCriticalErrorVector);
  in.si = 0x1111;
  in.di = 0x2222;
  pc::Regs out;
  const uint16_t flags = DosCall(&in, &out);
  EXPECT_EQ(flags, out.flags);
  EXPECT_FALSE(out.carry());
  EXPECT_EQ((pc::FarPtr{out.es, out.bx}), m.machine->ReadVector(kCriticalErrorVector));
  EXPECT_EQ(out.si, 0x1111);
  EXPECT_EQ(out.di, 0x2222);

  in = pc::Regs{};
  in.setAh(pc::kDosClose);
  in.bx = 99;
  EXPECT_TRUE(DosCall(&in, &out) & pc::kCarryFlag);
  EXPECT_EQ(out.ax, 6);
}

TEST(IntegerHelpers, Table) {
  EXPECT_EQ(ClampInt(5, 7, 3), 7);  // low wins over high
  EXPECT_EQ(ClampInt(5, 1, 9), 5);
  EXPECT_EQ(ClampInt(-4, 0, 9), 0);
  EXPECT_EQ(ClampInt(12, 0, 9), 9);
  EXPECT_EQ(MinInt(-3, 2), -3);
  EXPECT_EQ(MaxInt(-3, 2), 2);
  EXPECT_EQ(AbsInt(-5), 5);
  EXPECT_EQ(AbsInt(5), 5);
  EXPECT_EQ(MinLong(70000, -70000), -70000);
  for (int c : {31, 127, 0, 255}) EXPECT_EQ(IsPrintable(c), 0) << c;
  for (int c : {32, int('A'), 126}) EXPECT_EQ(IsPrintable(c), 1) << c;
}

}  // namespace
