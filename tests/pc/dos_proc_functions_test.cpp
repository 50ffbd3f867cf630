// int 21h version, vectors, DTA and exit.
#include <gtest/gtest.h>

#include "dos_proc_calls.h"
#include "pc/interface/dos_errors.h"
#include "support/temp_dir.h"

namespace pc {
namespace {

using proctest::Dos;

TEST(DosVersion, ReportsConfiguredVersionAndClearsBxCx) {
  struct Case {
    uint16_t version;
    uint8_t major, minor;
  } cases[] = {{500, 5, 0}, {330, 3, 30}, {211, 2, 11}};
  for (const Case& c : cases) {
    MachineConfig config;
    config.dosVersion = c.version;
    Machine m(config);
    Regs r;
    r.bx = 0xFFFF;
    r.cx = 0xFFFF;
    r = Dos(m, 0x30, r);
    EXPECT_EQ(r.al(), c.major) << c.version;
    EXPECT_EQ(r.ah(), c.minor) << c.version;
    EXPECT_EQ(r.bx, 0);
    EXPECT_EQ(r.cx, 0);
  }
}

TEST(DosVectors, SetVectorRoutesTheInterruptAndGetVectorReadsItBack) {
  Machine m(MachineConfig{});
  int calls = 0;
  const FarPtr handler = m.RegisterCallback([&](Regs&) { ++calls; });

  Regs get;
  get.setAl(0x24);
  const Regs original = Dos(m, 0x35, get);
  EXPECT_EQ((FarPtr{original.es, original.bx}), m.ReadVector(0x24));

  Regs set;
  set.setAl(0x24);
  set.ds = handler.seg;
  set.dx = handler.off;
  Dos(m, 0x25, set);
  EXPECT_EQ(m.ReadVector(0x24), handler);
  Regs none;
  m.Int86(0x24, none);
  EXPECT_EQ(calls, 1);

  const Regs now = Dos(m, 0x35, get);
  EXPECT_EQ((FarPtr{now.es, now.bx}), handler);
  // Other vectors are left alone.
  EXPECT_EQ(m.ReadVector(0x23), (FarPtr{kBiosSegment, 0x23}));
}

TEST(DosDta, SetDtaIsWhatGetDtaReturns) {
  Machine m(MachineConfig{});
  Regs set;
  set.ds = 0x2345;
  set.dx = 0x0067;
  Dos(m, 0x1A, set);
  const Regs get = Dos(m, 0x2F);
  EXPECT_EQ(get.es, 0x2345);
  EXPECT_EQ(get.bx, 0x0067);
}

TEST(DosExit, TerminateClosesTheProgramsFilesAndUnwindsWithTheStatusInAl) {
  testsupport::TempDir disk;
  MachineConfig config;
  DriveConfig c;
  c.letter = 'C';
  c.hostDir = disk.path();
  config.drives.push_back(c);
  config.startDrive = 'C';
  Machine m(config);

  Regs block;
  block.bx = 1;
  const uint16_t segment = Dos(m, 0x48, block).ax;
  m.memory().WriteString(FarPtr{segment, 0}.Linear(), "C:\\OUT.TXT");
  Regs create;
  create.ds = segment;
  create = Dos(m, 0x3C, create);
  ASSERT_FALSE(create.carry());
  const uint16_t handle = create.ax;

  Regs exit;
  exit.setAl(1);
  try {
    Dos(m, 0x4C, exit);
    FAIL() << "4Ch returned";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 1);
  }
  Regs close;
  close.bx = handle;
  close = Dos(m, 0x3E, close);
  EXPECT_TRUE(close.carry()) << "the handle was left open";
  EXPECT_EQ(close.ax, uint16_t(DosError::InvalidHandle));
  EXPECT_TRUE(disk.Exists("OUT.TXT"));
}

}  // namespace
}  // namespace pc
