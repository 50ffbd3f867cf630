// Adapter detection as DOS programs of the period ran it: the BIOS queries first, then the 6845
// and status register probes. Every adapter kind must come out as the real card would.
#include <gtest/gtest.h>

#include "pc/clock.h"
#include "pc/video/video.h"
#include "video_test_support.h"

namespace pc {
namespace {

struct Pair {
  uint8_t adapter = 0, display = 0;
  bool operator==(const Pair&) const = default;
};

struct Detected {
  Pair primary, secondary;
};

constexpr Pair kCombinationTable[13] = {{0, 0}, {1, 1}, {2, 2}, {0, 0}, {3, 3}, {3, 1}, {0, 0},
                                        {5, 4}, {5, 5}, {0, 0}, {4, 3}, {4, 4}, {4, 5}};
constexpr uint8_t kSwitchTable[6] = {2, 3, 1, 2, 3, 1};
constexpr int kHerculesReads = 32768;
constexpr uint64_t kProbeDelayIterations = 256;

bool Probe6845(Machine& m, uint16_t port) {
  m.Out(port, 0x0F);
  uint8_t saved = m.In(port + 1);
  m.Out(port + 1, 0x66);
  m.clock().BusyWait(kProbeDelayIterations);
  uint8_t now = m.In(port + 1);
  m.Out(port + 1, saved);
  return now == 0x66;
}

bool ProbeMono(Machine& m, Pair& pair) {
  if (!Probe6845(m, 0x3B4)) return false;
  uint8_t first = m.In(0x3BA) & 0x80;
  bool changed = false;
  for (int i = 0; i < kHerculesReads && !changed; ++i) changed = (m.In(0x3BA) & 0x80) != first;
  if (!changed) {
    pair = {1, 1};
    return true;
  }
  uint8_t id = m.In(0x3BA) & 0x70;
  if (id == 0x10) {
    pair = {7, 1};
    return true;
  }
  bool idChanged = false;
  for (int i = 0; i < kHerculesReads && !idChanged; ++i) idChanged = (m.In(0x3BA) & 0x70) != id;
  pair = (!idChanged && id == 0x50) ? Pair{8, 3} : Pair{6, 1};
  return true;
}

Detected Detect(Machine& m) {
  Detected result;
  bool ps2 = true, ega = true, mono = true, cga = true;
  for (int pass = 0; pass < 2; ++pass) {
    Pair& pair = pass == 0 ? result.primary : result.secondary;
    pair = {};
    if (ps2) {
      Regs r = Int10(m, 0x1A00);
      if (r.al() == 0x1A && (r.bl() & 0x0F) < 13) {
        result.primary = kCombinationTable[r.bl() & 0x0F];
        cga = ega = false;
        mono = result.primary.adapter == 1 || result.secondary.adapter == 1;
        ps2 = false;
        continue;
      }
    }
    if (ega) {
      Regs r = Int10(m, 0x1200, 0x0010);
      if (r.bl() != 0x10 && r.cl() / 2 < 6) {
        pair = {3, kSwitchTable[r.cl() / 2]};
        (pair.display == 1 ? mono : cga) = false;
        ega = false;
        continue;
      }
    }
    if (mono && ProbeMono(m, pair)) {
      mono = false;
      continue;
    }
    if (cga && Probe6845(m, 0x3D4)) {
      pair = {2, 2};
      cga = false;
    }
  }
  const Pair& p = result.primary;
  const Pair& s = result.secondary;
  if (s.adapter != 0 && p.adapter != 4 && p.adapter != 5 && s.adapter != 4 && s.adapter != 5) {
    bool monoMode = (Int10(m, 0x0F00).al() & 7) == 7;
    if (monoMode != (p.display == 1)) std::swap(result.primary, result.secondary);
  }
  return result;
}

TEST(VideoDetection, EveryAdapterKindIsFoundAsTheRealCard) {
  struct Case {
    VideoKind kind;
    Pair primary, secondary;
  } cases[] = {
      {VideoKind::Vga, {5, 5}, {0, 0}},     {VideoKind::Mcga, {4, 5}, {0, 0}},
      {VideoKind::Ega, {3, 3}, {0, 0}},     {VideoKind::EgaMono, {3, 1}, {0, 0}},
      {VideoKind::EgaCga, {3, 2}, {0, 0}},  {VideoKind::Cga, {2, 2}, {0, 0}},
      {VideoKind::Mda, {1, 1}, {0, 0}},     {VideoKind::Hgc, {6, 1}, {0, 0}},
      {VideoKind::HgcPlus, {7, 1}, {0, 0}}, {VideoKind::InColor, {8, 3}, {0, 0}},
      {VideoKind::MdaCga, {1, 1}, {2, 2}},  {VideoKind::None, {0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    Machine m(WithVideo(c.kind));
    Detected d = Detect(m);
    EXPECT_EQ(d.primary, c.primary) << int(c.kind);
    EXPECT_EQ(d.secondary, c.secondary) << int(c.kind);
  }
}

TEST(VideoDetection, TwoAdaptersInAColourModePutTheCgaFirst) {
  Machine m(WithVideo(VideoKind::MdaCga));
  Int10(m, 0x0003);
  Detected d = Detect(m);
  EXPECT_EQ(d.primary, (Pair{2, 2}));
  EXPECT_EQ(d.secondary, (Pair{1, 1}));
}

TEST(VideoDetection, ProbingLeavesTheCursorWhereItWasAndCostsOnlyVirtualTime) {
  Machine m(WithVideo(VideoKind::Cga));
  Int10(m, 0x0200, 0, 0, 0x0512);
  uint64_t before = m.clock().micros();
  Detect(m);
  EXPECT_EQ(m.video().Display().cursorRow, 5);
  EXPECT_EQ(m.video().Display().cursorCol, 0x12);
  // Three 6845 probes of 256 loop iterations: the monochrome one finds nothing in either pass,
  // the colour one succeeds in the first.
  EXPECT_EQ(m.clock().micros() - before, 3 * 256 * 10000 / 2801);
}

TEST(VideoDetection, ASwitchSettingBeyondTheTableIsReportedAsJumpered) {
  Machine m(WithVideo(VideoKind::Ega));
  m.memory().Write8(0x488, 0x0C);
  Regs r = Int10(m, 0x1200, 0x0010);
  EXPECT_EQ(r.cl(), 0x0C);
  EXPECT_EQ(r.bh(), 0);
}

}  // namespace
}  // namespace pc
