// int 10h: the queries each adapter's BIOS answers, the cursor, the mode and the shown memory.
#include <gtest/gtest.h>

#include "video_test_support.h"

namespace pc {
namespace {

constexpr uint16_t kMonoIndex = 0x3B4, kColourIndex = 0x3D4;

TEST(VideoBios, OnlyTheAdaptersOwnRomAnswersItsQueries) {
  struct Case {
    VideoKind kind;
    bool combination;
    uint8_t combinationCode;
    bool egaInfo;
    uint8_t egaMono, egaSwitches;
    bool blinkService;
  } cases[] = {
      {VideoKind::Vga, true, 0x08, true, 0, 0x09, true},
      {VideoKind::Mcga, true, 0x0C, false, 0, 0, true},
      {VideoKind::Ega, false, 0, true, 0, 0x09, true},
      {VideoKind::EgaMono, false, 0, true, 1, 0x0B, true},
      {VideoKind::EgaCga, false, 0, true, 0, 0x07, true},
      {VideoKind::Cga, false, 0, false, 0, 0, false},
      {VideoKind::Mda, false, 0, false, 0, 0, false},
      {VideoKind::Hgc, false, 0, false, 0, 0, false},
      {VideoKind::HgcPlus, false, 0, false, 0, 0, false},
      {VideoKind::InColor, false, 0, false, 0, 0, false},
      {VideoKind::MdaCga, false, 0, false, 0, 0, false},
      {VideoKind::None, false, 0, false, 0, 0, false},
  };
  for (const Case& c : cases) {
    Machine m(WithVideo(c.kind));
    Regs r = Int10(m, 0x1A00, 0x5555);
    if (c.combination) {
      EXPECT_EQ(r.al(), 0x1A) << int(c.kind);
      EXPECT_EQ(r.bl(), c.combinationCode) << int(c.kind);
      EXPECT_EQ(r.bh(), 0x00) << int(c.kind);
    } else {
      EXPECT_EQ(r.ax, 0x1A00) << int(c.kind);
      EXPECT_EQ(r.bx, 0x5555) << int(c.kind);
    }

    r = Int10(m, 0x1200, 0xFF10, 0xAAAA);
    if (c.egaInfo) {
      EXPECT_EQ(r.bh(), c.egaMono) << int(c.kind);
      EXPECT_EQ(r.bl(), 0x03) << int(c.kind);  // 256 KB
      EXPECT_EQ(r.cl(), c.egaSwitches) << int(c.kind);
      EXPECT_EQ(r.ch(), 0x00) << int(c.kind);
    } else {
      EXPECT_EQ(r.bx, 0xFF10) << int(c.kind);
      EXPECT_EQ(r.cx, 0xAAAA) << int(c.kind);
    }

    bool blinkBefore = m.video().Display().blinkEnabled;
    Int10(m, 0x1003, 0x0000);
    EXPECT_EQ(m.video().Display().blinkEnabled, c.blinkService ? false : blinkBefore)
        << int(c.kind);
    if (c.blinkService) {
      Int10(m, 0x1003, 0x0001);
      EXPECT_TRUE(m.video().Display().blinkEnabled) << int(c.kind);
    }
  }
}

TEST(VideoBios, TheStartUpModeDecidesTheShownMemory) {
  struct Case {
    VideoKind kind;
    uint8_t mode;
    uint32_t base;
    bool monochrome;
    uint16_t crtcBase;
  } cases[] = {
      {VideoKind::Vga, 3, 0xB8000, false, kColourIndex},
      {VideoKind::Mcga, 3, 0xB8000, false, kColourIndex},
      {VideoKind::Ega, 3, 0xB8000, false, kColourIndex},
      {VideoKind::EgaMono, 7, 0xB0000, true, kMonoIndex},
      {VideoKind::EgaCga, 3, 0xB8000, false, kColourIndex},
      {VideoKind::Cga, 3, 0xB8000, false, kColourIndex},
      {VideoKind::Mda, 7, 0xB0000, true, kMonoIndex},
      {VideoKind::Hgc, 7, 0xB0000, true, kMonoIndex},
      {VideoKind::HgcPlus, 7, 0xB0000, true, kMonoIndex},
      {VideoKind::InColor, 7, 0xB0000, false, kMonoIndex},
      {VideoKind::MdaCga, 7, 0xB0000, true, kMonoIndex},
  };
  for (const Case& c : cases) {
    Machine m(WithVideo(c.kind));
    Regs r = Int10(m, 0x0F00, 0x5500);
    EXPECT_EQ(r.al(), c.mode) << int(c.kind);
    EXPECT_EQ(r.ah(), 80) << int(c.kind);
    EXPECT_EQ(r.bh(), 0) << int(c.kind);
    EXPECT_EQ(m.memory().Read8(0x449), c.mode) << int(c.kind);
    EXPECT_EQ(m.memory().Read16(0x463), c.crtcBase) << int(c.kind);
    DisplayState d = m.video().Display();
    EXPECT_TRUE(d.present) << int(c.kind);
    EXPECT_EQ(d.textBase, c.base) << int(c.kind);
    EXPECT_EQ(d.monochrome, c.monochrome) << int(c.kind);
    // The BIOS cleared the screen to grey blanks, so a program saving "the DOS colours" from
    // the cell under the cursor finds attribute 07h.
    EXPECT_EQ(Int10(m, 0x0800).ax, 0x0720) << int(c.kind);
  }
}

TEST(VideoBios, CursorPositionAndShapeLiveInTheBiosDataAreaAndThe6845) {
  for (VideoKind kind : {VideoKind::Cga, VideoKind::Mda, VideoKind::Vga}) {
    Machine m(WithVideo(kind));
    uint16_t index = kind == VideoKind::Mda ? kMonoIndex : kColourIndex;
    EXPECT_EQ(Int10(m, 0x0300).cx, kind == VideoKind::Mda ? 0x0B0C : 0x0607) << int(kind);

    Int10(m, 0x0200, 0x0000, 0, 0x0C22);  // row 12, column 34
    Int10(m, 0x0100, 0, 0x0105);
    Regs r = Int10(m, 0x0300);
    EXPECT_EQ(r.dx, 0x0C22) << int(kind);
    EXPECT_EQ(r.cx, 0x0105) << int(kind);
    EXPECT_EQ(m.memory().Read16(0x450), 0x0C22) << int(kind);
    EXPECT_EQ(m.memory().Read16(0x460), 0x0105) << int(kind);
    uint16_t address = uint16_t(ReadCrtc(m, index, 0x0E) << 8 | ReadCrtc(m, index, 0x0F));
    EXPECT_EQ(address, 12 * 80 + 34) << int(kind);

    DisplayState d = m.video().Display();
    EXPECT_TRUE(d.cursorVisible) << int(kind);
    EXPECT_EQ(d.cursorRow, 12);
    EXPECT_EQ(d.cursorCol, 34);
    EXPECT_EQ(d.cursorStart, 1);
    EXPECT_EQ(d.cursorEnd, 5);
  }
}

TEST(VideoBios, ACursorOnAnotherPageIsRememberedButNotShown) {
  Machine m(WithVideo(VideoKind::Vga));
  Int10(m, 0x0200, 0x0000, 0, 0x0102);
  Int10(m, 0x0200, 0x0300, 0, 0x1010);
  EXPECT_EQ(Int10(m, 0x0300, 0x0300).dx, 0x1010);
  EXPECT_EQ(m.memory().Read16(0x450 + 3 * 2), 0x1010);
  EXPECT_EQ(Int10(m, 0x0300, 0x0000).dx, 0x0102);
  EXPECT_EQ(m.video().Display().cursorRow, 1);
  EXPECT_EQ(m.video().Display().cursorCol, 2);
}

TEST(VideoBios, ReadingTheCellUnderTheCursorUsesTheModesMemoryAndPage) {
  Machine colour(WithVideo(VideoKind::Cga));
  colour.memory().Write16(0xB8000 + (7 * 80 + 9) * 2, 0x4F41);
  colour.memory().Write16(0xB8000 + 0x1000 + (2 * 80 + 3) * 2, 0x1E42);
  Int10(colour, 0x0200, 0x0000, 0, 0x0709);
  Int10(colour, 0x0200, 0x0100, 0, 0x0203);
  EXPECT_EQ(Int10(colour, 0x0800, 0x0000).ax, 0x4F41);
  EXPECT_EQ(Int10(colour, 0x0800, 0x0100).ax, 0x1E42);

  Machine mono(WithVideo(VideoKind::Mda));
  mono.memory().Write16(0xB0000 + (24 * 80 + 79) * 2, 0x7058);
  Int10(mono, 0x0200, 0x0000, 0, 0x184F);
  EXPECT_EQ(Int10(mono, 0x0800).ax, 0x7058);
}

TEST(VideoBios, ShapesThatHideTheCursor) {
  struct Case {
    VideoKind kind;
    uint16_t shape;
    bool visible;
  } cases[] = {
      {VideoKind::Vga, 0x0607, true},  {VideoKind::Vga, 0x0F00, false},
      {VideoKind::Vga, 0x2607, false}, {VideoKind::Vga, 0x000F, true},
      {VideoKind::Cga, 0x0F00, false}, {VideoKind::Cga, 0x2007, false},
      {VideoKind::Cga, 0x6007, true},   // 6845 fast blink, still shown
      {VideoKind::Cga, 0x0E0F, false},  // below the 8-line cell
      {VideoKind::Mda, 0x0B0C, true},  {VideoKind::Mda, 0x0F00, false},
  };
  for (const Case& c : cases) {
    Machine m(WithVideo(c.kind));
    Int10(m, 0x0100, 0, c.shape);
    EXPECT_EQ(m.video().Display().cursorVisible, c.visible)
        << int(c.kind) << " shape " << std::hex << c.shape;
  }
}

TEST(VideoBios, TheDisplayFollowsCursorRegistersWrittenDirectly) {
  Machine m(WithVideo(VideoKind::Cga));
  m.Out(kColourIndex, 0x0E);
  m.Out(kColourIndex + 1, 0x00);
  m.Out(kColourIndex, 0x0F);
  m.Out(kColourIndex + 1, 0x66);  // 102 = row 1, column 22
  DisplayState d = m.video().Display();
  EXPECT_TRUE(d.cursorVisible);
  EXPECT_EQ(d.cursorRow, 1);
  EXPECT_EQ(d.cursorCol, 22);
  // Past the last cell of the page nothing is shown.
  m.Out(kColourIndex, 0x0E);
  m.Out(kColourIndex + 1, 0x07);
  m.Out(kColourIndex, 0x0F);
  m.Out(kColourIndex + 1, 0xD0);  // 2000
  EXPECT_FALSE(m.video().Display().cursorVisible);
}

TEST(VideoBios, SwitchingModesOnTwoAdaptersShowsTheOtherCard) {
  Machine m(WithVideo(VideoKind::MdaCga));
  m.memory().Write16(0xB0000, 0x0741);
  Int10(m, 0x0003);
  DisplayState d = m.video().Display();
  EXPECT_EQ(d.textBase, 0xB8000u);
  EXPECT_FALSE(d.monochrome);
  EXPECT_EQ(Int10(m, 0x0F00).al(), 3);
  EXPECT_EQ(m.memory().Read16(0x463), kColourIndex);
  EXPECT_EQ(Int10(m, 0x0300).cx, 0x0607);
  // The cursor now goes to the CGA's 6845; the MDA's stays put.
  Int10(m, 0x0200, 0, 0, 0x0001);
  EXPECT_EQ(ReadCrtc(m, kColourIndex, 0x0F), 1);
  EXPECT_EQ(ReadCrtc(m, kMonoIndex, 0x0F), 0);
  // The MDA's memory is left alone, and the CGA's is cleared.
  EXPECT_EQ(m.memory().Read16(0xB0000), 0x0741);
  EXPECT_EQ(m.memory().Read16(0xB8000), 0x0720);

  Int10(m, 0x0007);
  EXPECT_EQ(m.video().Display().textBase, 0xB0000u);
  EXPECT_TRUE(m.video().Display().monochrome);
}

TEST(VideoBios, AModeNoCardCanShowChangesNothing) {
  Machine m(WithVideo(VideoKind::Mda));
  m.memory().Write16(0xB0000, 0x0741);
  Int10(m, 0x0003);
  EXPECT_EQ(Int10(m, 0x0F00).al(), 7);
  EXPECT_EQ(m.memory().Read16(0xB0000), 0x0741);
  // An EGA-class BIOS keeps the memory when bit 7 of the mode asks it to.
  Machine vga(WithVideo(VideoKind::Vga));
  vga.memory().Write16(0xB8000, 0x1F41);
  Int10(vga, 0x0083);
  EXPECT_EQ(vga.memory().Read16(0xB8000), 0x1F41);
  Int10(vga, 0x0003);
  EXPECT_EQ(vga.memory().Read16(0xB8000), 0x0720);
}

TEST(VideoBios, AMachineWithoutVideoAnswersNothing) {
  Machine m(WithVideo(VideoKind::None));
  EXPECT_FALSE(m.video().Display().present);
  for (uint16_t ax : {0x0F00, 0x0300, 0x0800, 0x1A00}) {
    Regs r = Int10(m, ax, 0x1234, 0x5678, 0x9ABC);
    EXPECT_EQ(r.ax, ax);
    EXPECT_EQ(r.bx, 0x1234);
    EXPECT_EQ(r.cx, 0x5678);
    EXPECT_EQ(r.dx, 0x9ABC);
  }
}

}  // namespace
}  // namespace pc
