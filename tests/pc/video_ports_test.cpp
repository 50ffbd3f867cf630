// The adapters' I/O ports: which card answers where, and how its status register moves.
#include <gtest/gtest.h>

#include <vector>

#include "video_test_support.h"

namespace pc {
namespace {

constexpr uint16_t kMonoIndex = 0x3B4, kColourIndex = 0x3D4;
constexpr uint8_t kFloating = 0xFF;

TEST(VideoPorts, AWrittenCrtcRegisterReadsBackOnlyInTheBlocksACardDecodes) {
  struct Case {
    VideoKind kind;
    bool mono, colour;
  } cases[] = {
      {VideoKind::Vga, false, true},     {VideoKind::Mcga, false, true},
      {VideoKind::Ega, false, true},     {VideoKind::EgaMono, true, false},
      {VideoKind::EgaCga, false, true},  {VideoKind::Cga, false, true},
      {VideoKind::Mda, true, false},     {VideoKind::Hgc, true, false},
      {VideoKind::HgcPlus, true, false}, {VideoKind::InColor, true, false},
      {VideoKind::MdaCga, true, true},   {VideoKind::None, false, false},
  };
  for (const Case& c : cases) {
    Machine m(WithVideo(c.kind));
    for (uint16_t index : {kMonoIndex, kColourIndex}) {
      bool answers = index == kMonoIndex ? c.mono : c.colour;
      m.Out(index, 0x0F);
      m.Out(index + 1, 0x66);
      EXPECT_EQ(ReadCrtc(m, index, 0x0F), answers ? 0x66 : kFloating)
          << int(c.kind) << " port " << std::hex << index;
    }
  }
}

TEST(VideoPorts, A6845KeepsFourteenAddressBitsAndHidesItsWriteOnlyRegisters) {
  Machine m(WithVideo(VideoKind::Cga));
  m.Out(kColourIndex, 0x0E);
  m.Out(kColourIndex + 1, 0xFF);
  EXPECT_EQ(ReadCrtc(m, kColourIndex, 0x0E), 0x3F);
  m.Out(kColourIndex, 0x01);  // horizontal displayed
  m.Out(kColourIndex + 1, 80);
  EXPECT_EQ(ReadCrtc(m, kColourIndex, 0x01), 0);
}

struct StatusSample {
  uint8_t toggled;  // bits that changed at least once
  uint8_t steady;   // the value of the other bits
  bool retraceImpliesBlanked = true;
};

StatusSample SampleStatus(Machine& m, uint16_t port, int reads) {
  uint8_t all = 0x00, none = 0xFF;
  StatusSample s{};
  for (int i = 0; i < reads; ++i) {
    uint8_t v = m.In(port);
    all |= v;
    none &= v;
    if ((v & 0x08) && !(v & 0x01)) s.retraceImpliesBlanked = false;
  }
  s.toggled = all ^ none;
  s.steady = none & ~s.toggled;
  return s;
}

TEST(VideoPorts, StatusBitsMoveAsEachCardsDoAndIdentifyTheHerculesModels) {
  struct Case {
    VideoKind kind;
    uint16_t port;
    uint8_t toggled, steady;
  } cases[] = {
      // The MDA's horizontal drive moves; its bit 7 never does, which tells it from a Hercules.
      {VideoKind::Mda, 0x3BA, 0x01, 0xF0},       {VideoKind::Hgc, 0x3BA, 0x81, 0x00},
      {VideoKind::HgcPlus, 0x3BA, 0x81, 0x10},   {VideoKind::InColor, 0x3BA, 0x81, 0x50},
      {VideoKind::Cga, 0x3DA, 0x09, 0x00},       {VideoKind::Ega, 0x3DA, 0x09, 0x00},
      {VideoKind::EgaMono, 0x3BA, 0x09, 0x00},   {VideoKind::EgaCga, 0x3DA, 0x09, 0x00},
      {VideoKind::Vga, 0x3DA, 0x09, 0x00},       {VideoKind::Mcga, 0x3DA, 0x09, 0x00},
      {VideoKind::MdaCga, 0x3BA, 0x01, 0xF0},    {VideoKind::MdaCga, 0x3DA, 0x09, 0x00},
      {VideoKind::None, 0x3DA, 0x00, kFloating}, {VideoKind::Vga, 0x3BA, 0x00, kFloating},
  };
  for (const Case& c : cases) {
    Machine m(WithVideo(c.kind));
    StatusSample s = SampleStatus(m, c.port, 1024);
    EXPECT_EQ(s.toggled, c.toggled) << int(c.kind) << " port " << std::hex << c.port;
    EXPECT_EQ(s.steady, c.steady) << int(c.kind) << " port " << std::hex << c.port;
    if (c.toggled & 0x08) {
      EXPECT_TRUE(s.retraceImpliesBlanked) << int(c.kind);
    }
  }
}

TEST(VideoPorts, StatusFollowsTheNumberOfReadsNotTheTime) {
  std::vector<uint8_t> runs[2];
  for (auto& run : runs) {
    Machine m(WithVideo(VideoKind::Hgc));
    for (int i = 0; i < 600; ++i) run.push_back(m.In(0x3BA));
  }
  EXPECT_EQ(runs[0], runs[1]);
  // A retrace wait (first out of any retrace, then into the next) ends within a few reads.
  Machine m(WithVideo(VideoKind::Cga));
  int reads = 0;
  while (m.In(0x3DA) & 0x01) ++reads;
  while (!(m.In(0x3DA) & 0x01)) ++reads;
  EXPECT_LT(reads, 64);
}

TEST(VideoPorts, ModeControlRegistersSwitchBlinkOnTheCardsThatHaveThem) {
  struct Case {
    VideoKind kind;
    uint16_t port;
    uint8_t off, on;
  } cases[] = {
      {VideoKind::Cga, 0x3D8, 0x09, 0x29},     {VideoKind::Mda, 0x3B8, 0x09, 0x29},
      {VideoKind::Hgc, 0x3B8, 0x08, 0x28},     {VideoKind::HgcPlus, 0x3B8, 0x08, 0x28},
      {VideoKind::InColor, 0x3B8, 0x08, 0x28}, {VideoKind::Mcga, 0x3D8, 0x09, 0x29},
  };
  for (const Case& c : cases) {
    Machine m(WithVideo(c.kind));
    EXPECT_TRUE(m.video().Display().blinkEnabled) << int(c.kind);
    m.Out(c.port, c.off);
    EXPECT_FALSE(m.video().Display().blinkEnabled) << int(c.kind);
    m.Out(c.port, c.on);
    EXPECT_TRUE(m.video().Display().blinkEnabled) << int(c.kind);
    // Write-only: reading it finds nothing.
    EXPECT_EQ(m.In(c.port), kFloating) << int(c.kind);
  }
  // EGA and VGA have no such register; blinking is the attribute controller's.
  for (VideoKind kind : {VideoKind::Ega, VideoKind::Vga}) {
    Machine m(WithVideo(kind));
    m.Out(0x3D8, 0x09);
    EXPECT_TRUE(m.video().Display().blinkEnabled) << int(kind);
  }
}

}  // namespace
}  // namespace pc
