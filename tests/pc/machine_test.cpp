#include "pc/machine.h"

#include <gtest/gtest.h>

#include "pc/keyboard.h"

namespace pc {
namespace {

MachineConfig Diskettes(int count, VideoKind video) {
  MachineConfig config;
  config.video = video;
  for (int i = 0; i < count; ++i) {
    DriveConfig d;
    d.letter = char('A' + i);
    d.kind = DriveKind::Diskette;
    d.inserted = -1;
    config.drives.push_back(d);
  }
  return config;
}

TEST(Machine, VectorsPointAtBuiltinsUntilReplacedByCallbacks) {
  Machine m(Diskettes(1, VideoKind::Vga));
  EXPECT_EQ(m.ReadVector(0x24), (FarPtr{kBiosSegment, 0x24}));

  int calls = 0;
  FarPtr cb = m.RegisterCallback([&](Regs& r) {
    ++calls;
    r.setAl(3);
  });
  m.WriteVector(0x24, cb);
  EXPECT_EQ(m.memory().Read16(0x24 * 4 + 2), kCallbackSegment);
  Regs r;
  m.Int86(0x24, r);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(r.al(), 3);

  // A vector pointing nowhere in particular behaves as an IRET.
  m.WriteVector(0x60, FarPtr{0x1234, 0x5678});
  Regs untouched;
  untouched.ax = 0xABCD;
  m.Int86(0x60, untouched);
  EXPECT_EQ(untouched.ax, 0xABCD);
}

TEST(Machine, EquipmentWordCountsDisketteDrives) {
  struct Case {
    int diskettes;
    VideoKind video;
    uint16_t word;
  } cases[] = {
      {0, VideoKind::Vga, 0x0000},
      {1, VideoKind::Vga, 0x0001},
      {2, VideoKind::Cga, 0x0061},
      {1, VideoKind::Mda, 0x0031},
  };
  for (const Case& c : cases) {
    Machine m(Diskettes(c.diskettes, c.video));
    Regs r;
    m.Int86(0x11, r);
    EXPECT_EQ(r.ax, c.word) << c.diskettes;
  }
}

TEST(Machine, CurrentIsTheLatestLiveMachineAndGenerationsDiffer) {
  Machine a(Diskettes(1, VideoKind::Vga));
  uint64_t first = a.bootGeneration();
  {
    Machine b(Diskettes(1, VideoKind::Vga));
    EXPECT_EQ(Machine::Current(), &b);
    EXPECT_NE(b.bootGeneration(), first);
  }
  EXPECT_EQ(Machine::Current(), &a);
}

TEST(Machine, MemoryWrapsAtOneMegabyte) {
  Machine m(Diskettes(1, VideoKind::Vga));
  FarPtr p{0xFFFF, 0x0010};
  EXPECT_EQ(p.Linear(), 0u);
  m.memory().Write16(0xFFFFF, 0xBBAA);
  EXPECT_EQ(m.memory().Read8(0xFFFFF), 0xAA);
  EXPECT_EQ(m.memory().Read8(0), 0xBB);
}

TEST(Keyboard, WaitingWithoutAnySourceOfKeysEndsTheRun) {
  Machine m(Diskettes(1, VideoKind::Vga));
  m.keyboard().Push(0x4800);
  Regs r;
  r.ax = 0x0100;
  m.Int86(0x16, r);
  EXPECT_FALSE(r.zero());
  EXPECT_EQ(r.ax, 0x4800);
  r.ax = 0x0000;
  m.Int86(0x16, r);
  EXPECT_EQ(r.ax, 0x4800);
  r.ax = 0x0100;
  m.Int86(0x16, r);
  EXPECT_TRUE(r.zero());
  r.ax = 0x0000;
  EXPECT_THROW(m.Int86(0x16, r), KeyboardExhausted);
}

TEST(Keyboard, QuietPollsAreReportedAsIdle) {
  Machine m(Diskettes(1, VideoKind::Vga));
  std::vector<bool> idle;
  m.hooks().keyboardEmpty = [&](bool isIdle, bool) { idle.push_back(isIdle); };
  for (int i = 0; i < 5; ++i) m.keyboard().Peek();
  EXPECT_EQ(idle, (std::vector<bool>{false, false, false, true, true}));
  m.memory().Write8(0x500, 1);  // activity breaks the run
  m.keyboard().Peek();
  EXPECT_FALSE(idle.back());
}

}  // namespace
}  // namespace pc
