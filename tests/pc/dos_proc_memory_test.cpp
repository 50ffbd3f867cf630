// DOS memory blocks (int 21h 48h, 49h, 4Ah) on the chain of memory control blocks.
#include <gtest/gtest.h>

#include <vector>

#include "dos_proc_calls.h"
#include "pc/dos/kernel.h"
#include "pc/dos/process.h"
#include "pc/interface/dos_errors.h"

namespace pc {
namespace {

using proctest::Dos;
using proctest::Linear;

MachineConfig Config(uint32_t kb = 640) {
  MachineConfig config;
  config.environment = {"PATH=C:\\"};  // 8 bytes + the tail: one paragraph with no path
  config.dosVersion = 211;
  config.conventionalKB = kb;
  return config;
}

// The layout these tests boot into: environment at 0101h (1 paragraph), PSP at 0103h.
constexpr uint16_t kPsp = 0x0103;
constexpr uint16_t kArenaMcb = kPsp + kPspParagraphs + kProgramImageParagraphs;

std::vector<MemoryBlock> Chain(Machine& m) {
  auto blocks = m.dos().process().arena().Blocks();
  EXPECT_TRUE(blocks.ok());
  return blocks.ok() ? *blocks : std::vector<MemoryBlock>{};
}

Regs Allocate(Machine& m, uint16_t paragraphs) {
  Regs r;
  r.bx = paragraphs;
  return Dos(m, 0x48, r);
}

Regs Free(Machine& m, uint16_t segment) {
  Regs r;
  r.es = segment;
  return Dos(m, 0x49, r);
}

Regs Resize(Machine& m, uint16_t segment, uint16_t paragraphs) {
  Regs r;
  r.es = segment;
  r.bx = paragraphs;
  return Dos(m, 0x4A, r);
}

uint16_t AllocatedAt(Machine& m, uint16_t paragraphs) {
  Regs r = Allocate(m, paragraphs);
  EXPECT_FALSE(r.carry()) << "allocating " << paragraphs;
  return r.ax;
}

TEST(DosMemory, BootChainHoldsEnvironmentProgramAndFreeArenaInMachineMemory) {
  Machine m(Config());
  ASSERT_EQ(m.dos().pspSegment(), kPsp);
  const uint16_t top = 0xA000;
  std::vector<MemoryBlock> expected = {
      {kFirstMcbSegment, kPsp, 1, false},
      {kPsp - 1, kPsp, kPspParagraphs + kProgramImageParagraphs, false},
      {kArenaMcb, kFreeOwner, uint16_t(top - kArenaMcb - 1), true},
  };
  EXPECT_EQ(Chain(m), expected);

  // The control blocks are real bytes a program can read.
  const Memory& mem = m.memory();
  EXPECT_EQ(mem.Read8(Linear(kPsp - 1)), 'M');
  EXPECT_EQ(mem.Read16(Linear(kPsp - 1, 1)), kPsp);
  EXPECT_EQ(mem.Read16(Linear(kPsp - 1, 3)), kPspParagraphs + kProgramImageParagraphs);
  EXPECT_EQ(mem.Read8(Linear(kArenaMcb)), 'Z');
  EXPECT_EQ(mem.Read16(Linear(kArenaMcb, 1)), 0);
  EXPECT_EQ(mem.Read16(Linear(kArenaMcb, 3)), top - kArenaMcb - 1);
}

TEST(DosMemory, FirstFitAllocationAndFreesThatMergeNeighbours) {
  Machine m(Config());
  const uint16_t a = AllocatedAt(m, 0x100);
  const uint16_t b = AllocatedAt(m, 0x200);
  const uint16_t c = AllocatedAt(m, 0x100);
  EXPECT_EQ(a, kArenaMcb + 1);
  EXPECT_EQ(b, a + 0x101);
  EXPECT_EQ(c, b + 0x201);
  const uint16_t restMcb = c + 0x100;
  const uint16_t restSize = uint16_t(0xA000 - restMcb - 1);

  EXPECT_FALSE(Free(m, b).carry());
  // A smaller request takes the hole at the bottom, not the large block above.
  const uint16_t d = AllocatedAt(m, 0x80);
  EXPECT_EQ(d, b);
  auto chain = Chain(m);
  ASSERT_EQ(chain.size(), 7u);
  EXPECT_EQ(chain[4], (MemoryBlock{uint16_t(d + 0x80), kFreeOwner, 0x17F, false}));

  // Freeing d joins it with the hole's remainder; freeing a then joins a with both.
  EXPECT_FALSE(Free(m, d).carry());
  EXPECT_FALSE(Free(m, a).carry());
  std::vector<MemoryBlock> expected = {
      {kFirstMcbSegment, kPsp, 1, false},
      {kPsp - 1, kPsp, kPspParagraphs + kProgramImageParagraphs, false},
      {kArenaMcb, kFreeOwner, 0x100 + 1 + 0x200, false},
      {uint16_t(c - 1), kPsp, 0x100, false},
      {restMcb, kFreeOwner, restSize, true},
  };
  EXPECT_EQ(Chain(m), expected);

  // The last block freed joins both neighbours: the arena is whole again.
  EXPECT_FALSE(Free(m, c).carry());
  chain = Chain(m);
  ASSERT_EQ(chain.size(), 3u);
  EXPECT_EQ(chain[2], (MemoryBlock{kArenaMcb, kFreeOwner, uint16_t(0xA000 - kArenaMcb - 1), true}));
}

TEST(DosMemory, ResizeShrinksInPlaceAndGrowsIntoTheFreeBlockAbove) {
  Machine m(Config());
  const uint16_t a = AllocatedAt(m, 0x400);
  const uint16_t b = AllocatedAt(m, 0x100);

  EXPECT_FALSE(Resize(m, a, 0x100).carry());
  auto chain = Chain(m);
  ASSERT_EQ(chain.size(), 6u);
  EXPECT_EQ(chain[2], (MemoryBlock{uint16_t(a - 1), kPsp, 0x100, false}));
  EXPECT_EQ(chain[3], (MemoryBlock{uint16_t(a + 0x100), kFreeOwner, 0x2FF, false}));

  // a can grow back into the hole, up to the next allocated block and not one paragraph more.
  Regs tooBig = Resize(m, a, 0x401);
  EXPECT_TRUE(tooBig.carry());
  EXPECT_EQ(tooBig.ax, uint16_t(DosError::InsufficientMemory));
  EXPECT_EQ(tooBig.bx, 0x400);
  EXPECT_EQ(Chain(m), chain);
  EXPECT_FALSE(Resize(m, a, 0x400).carry());
  EXPECT_EQ(Chain(m)[3], (MemoryBlock{uint16_t(b - 1), kPsp, 0x100, false}));

  // The last allocated block grows into the arena above it and gives it back.
  const uint16_t free = Chain(m).back().paragraphs;
  EXPECT_FALSE(Resize(m, b, 0x200).carry());
  EXPECT_EQ(Chain(m).back().paragraphs, free - 0x100);
  EXPECT_FALSE(Resize(m, b, 0x100).carry());
  EXPECT_EQ(Chain(m).back().paragraphs, free);
}

TEST(DosMemory, ErrorsFollowDosConventions) {
  Machine m(Config());
  const uint16_t a = AllocatedAt(m, 0x100);
  const uint16_t b = AllocatedAt(m, 0x100);
  ASSERT_FALSE(Free(m, a).carry());
  const uint16_t largest = Chain(m).back().paragraphs;

  // Asking for everything is how a program learns the largest block.
  Regs all = Allocate(m, 0xFFFF);
  EXPECT_TRUE(all.carry());
  EXPECT_EQ(all.ax, uint16_t(DosError::InsufficientMemory));
  EXPECT_EQ(all.bx, largest);

  const auto before = Chain(m);
  struct Case {
    const char* what;
    uint8_t function;
    uint16_t segment;
  } cases[] = {
      {"free inside a block", 0x49, uint16_t(b + 1)},
      {"free a control block", 0x49, uint16_t(b - 1)},
      {"free a freed block", 0x49, a},
      {"free segment 0", 0x49, 0},
      {"free above the arena", 0x49, 0xB800},
      {"resize inside a block", 0x4A, uint16_t(b + 1)},
      {"resize a freed block", 0x4A, a},
  };
  for (const Case& c : cases) {
    Regs r;
    r.es = c.segment;
    r.bx = 0x10;
    r = Dos(m, c.function, r);
    EXPECT_TRUE(r.carry()) << c.what;
    EXPECT_EQ(r.ax, uint16_t(DosError::InvalidBlock)) << c.what;
  }
  EXPECT_EQ(Chain(m), before);
}

TEST(DosMemory, DamagedChainAnswersError7) {
  struct Damage {
    const char* what;
    uint16_t offset;  // into the control block of the second allocated block
    uint16_t value;
  } damages[] = {
      {"signature", 0, 'X'},
      {"chain ends below the top", 0, 'Z'},
      {"size past the top", 3, 0xF000},
  };
  for (const Damage& d : damages) {
    Machine m(Config());
    const uint16_t a = AllocatedAt(m, 0x100);
    const uint16_t b = AllocatedAt(m, 0x100);
    if (d.offset == 0)
      m.memory().Write8(Linear(b - 1), uint8_t(d.value));
    else
      m.memory().Write16(Linear(b - 1, d.offset), d.value);
    for (Regs r : {Allocate(m, 1), Free(m, a), Resize(m, a, 0x80)}) {
      EXPECT_TRUE(r.carry()) << d.what;
      EXPECT_EQ(r.ax, uint16_t(DosError::McbDestroyed)) << d.what;
    }
  }
}

TEST(DosMemory, SmallMachinesRunOutHonestly) {
  // 64 KB: the top of memory is 1000h and the arena is what lies between the image and it.
  {
    Machine m(Config(64));
    EXPECT_EQ(m.memory().Read16(Linear(kPsp, kPspOffsetMemoryTop)), 0x1000);
    const uint16_t free = uint16_t(0x1000 - kArenaMcb - 1);
    Regs r = Allocate(m, free + 1);
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.bx, free);
    EXPECT_EQ(AllocatedAt(m, free), kArenaMcb + 1);
    r = Allocate(m, 1);
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax, uint16_t(DosError::InsufficientMemory));
    EXPECT_EQ(r.bx, 0);
  }
  // Too little memory for the program itself: it still boots, with nothing to spare.
  {
    Machine m(Config(16));
    EXPECT_EQ(m.memory().Read16(Linear(kPsp, kPspOffsetMemoryTop)), kArenaMcb + 1);
    EXPECT_EQ(Chain(m).back(), (MemoryBlock{kArenaMcb, kFreeOwner, 0, true}));
    Regs r = Allocate(m, 1);
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.bx, 0);
    // A zero-paragraph block is a block all the same.
    EXPECT_EQ(AllocatedAt(m, 0), kArenaMcb + 1);
  }
  // More than 640 KB would reach into adapter memory.
  {
    Machine m(Config(1024));
    EXPECT_EQ(m.memory().Read16(Linear(kPsp, kPspOffsetMemoryTop)), 0xA000);
    EXPECT_EQ(Chain(m).back().mcb + Chain(m).back().paragraphs + 1, 0xA000);
  }
}

}  // namespace
}  // namespace pc
