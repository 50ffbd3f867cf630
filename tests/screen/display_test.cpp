// Adapter detection, the blink bit and screen access, on booted machines of every adapter kind.
#include "screen/display.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "pc/video/video.h"
#include "screen/direct_output.h"
#include "screen_fixture.h"

namespace {

using pc::VideoKind;
using screentest::HookVideoBios;
using screentest::PortSpy;
using screentest::ScreenMachine;

void SetVideoMode(pc::Machine& machine, uint8_t mode) {
  pc::Regs regs;
  regs.ax = mode;
  machine.Int86(0x10, regs);
}

struct DetectionCase {
  const char* what;
  VideoKind video;
  uint8_t mode;  // switched to before detecting; 0 keeps the start-up mode
  DisplayPair primary;
  DisplayPair secondary;
};

TEST(DisplayDetection, FindsEachAdapterAndDisplay) {
  const DetectionCase cases[] = {
      {"VGA", VideoKind::Vga, 0, {kAdapterVga, kDisplayPs2Colour}, {}},
      {"MCGA", VideoKind::Mcga, 0, {kAdapterMcga, kDisplayPs2Colour}, {}},
      {"EGA, colour display", VideoKind::Ega, 0, {kAdapterEga, kDisplayEgaColour}, {}},
      // The monochrome probe would take the EGA's own mono ports for an MDA; the second pass
      // must try the CGA probe only, which finds nothing.
      {"EGA, mono display", VideoKind::EgaMono, 0, {kAdapterEga, kDisplayMonochrome}, {}},
      {"EGA, CGA display", VideoKind::EgaCga, 0, {kAdapterEga, kDisplayCgaColour}, {}},
      {"CGA", VideoKind::Cga, 0, {kAdapterCga, kDisplayCgaColour}, {}},
      {"MDA", VideoKind::Mda, 0, {kAdapterMda, kDisplayMonochrome}, {}},
      {"HGC", VideoKind::Hgc, 0, {kAdapterHgc, kDisplayMonochrome}, {}},
      {"HGC+", VideoKind::HgcPlus, 0, {kAdapterHgcPlus, kDisplayMonochrome}, {}},
      {"InColor", VideoKind::InColor, 0, {kAdapterInColor, kDisplayEgaColour}, {}},
      {"MDA+CGA in mode 7",
       VideoKind::MdaCga,
       0,
       {kAdapterMda, kDisplayMonochrome},
       {kAdapterCga, kDisplayCgaColour}},
      {"MDA+CGA in mode 3",
       VideoKind::MdaCga,
       3,
       {kAdapterCga, kDisplayCgaColour},
       {kAdapterMda, kDisplayMonochrome}},
      {"no adapter", VideoKind::None, 0, {}, {}},
  };
  for (const DetectionCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenMachine screen(c.video);
    if (c.mode != 0) SetVideoMode(screen.machine(), c.mode);
    const DisplayDetection found = DetectDisplays();
    EXPECT_EQ(found.primary, c.primary);
    EXPECT_EQ(found.secondary, c.secondary);
    EXPECT_EQ(DetectDisplay(), c.primary.adapter);
    EXPECT_EQ(GetDisplayType(), c.primary.display);
  }
}

TEST(DisplayDetection, Probing6845LeavesItsCursorRegisterAsItWas) {
  ScreenMachine screen(VideoKind::MdaCga);
  pc::Regs regs;
  regs.ax = 0x0200;
  regs.dx = 0x0105;  // row 1, column 5: cursor address 85
  screen.machine().Int86(0x10, regs);
  DetectDisplays();
  for (size_t i = 0; i < 2; ++i)
    EXPECT_EQ(screen.machine().video().adapter(i).crtc(0x0F), i ? 0 : 85);
}

TEST(DisplayDetection, UndefinedCombinationCodeAndReservedEgaSwitchesGiveAnUnknownDisplay) {
  {
    ScreenMachine screen(VideoKind::None);
    HookVideoBios(screen.machine(), [](pc::Regs& r) {
      if (r.ax != 0x1A00) return;
      r.ax = 0x001A;
      r.bx = 0x000F;  // beyond the last defined code, 0Ch
    });
    const DisplayDetection found = DetectDisplays();
    EXPECT_EQ(found.primary, DisplayPair{});
    EXPECT_EQ(found.secondary, DisplayPair{});
  }
  {
    ScreenMachine screen(VideoKind::None);
    HookVideoBios(screen.machine(), [](pc::Regs& r) {
      if (r.ah() != 0x12 || r.bl() != 0x10) return;
      r.bx = 0x0003;
      r.cx = 0x000E;  // a reserved switch setting
    });
    const DisplayDetection found = DetectDisplays();
    EXPECT_EQ(found.primary, (DisplayPair{kAdapterEga, kDisplayNone}));
    EXPECT_EQ(found.secondary, DisplayPair{});
  }
}

// A card in the monochrome port block made of a spy: its CRT controller keeps what is written to
// it, and its status register answers the n-th read with status(n).
class FakeMonoCard {
 public:
  FakeMonoCard(pc::Machine& machine, std::function<uint8_t(uint64_t)> status)
      : spy_(machine, {0x3B4, 0x3B5, 0x3BA}), status_(std::move(status)) {
    spy_.answer = [this](uint16_t port) {
      return port == 0x3BA ? status_(statusReads_++) : LastWrittenRegister();
    };
  }
  uint64_t statusReads() const { return statusReads_; }

 private:
  uint8_t LastWrittenRegister() const {
    for (auto it = spy_.writes().rbegin(); it != spy_.writes().rend(); ++it)
      if (it->port == 0x3B5) return it->value;
    return 0;
  }
  PortSpy spy_;
  std::function<uint8_t(uint64_t)> status_;
  uint64_t statusReads_ = 0;
};

TEST(DisplayDetection, TellsMonochromeCardsByTheirStatusRegisterWithinItsReadLimit) {
  struct Case {
    const char* what;
    std::function<uint8_t(uint64_t)> status;
    DisplayPair found;
    uint64_t statusReads;
  } cases[] = {
      {"sync never moves: MDA",
       [](uint64_t) { return uint8_t(0x80); },
       {kAdapterMda, kDisplayMonochrome},
       1 + 32768},
      {"id 50h that changes: HGC",
       [](uint64_t n) { return uint8_t((n % 2 ? 0x80 : 0) | (n < 10 ? 0x50 : 0x30)); },
       {kAdapterHgc, kDisplayMonochrome},
       11},
      {"id 50h that holds: InColor",
       [](uint64_t n) { return uint8_t((n % 2 ? 0x80 : 0) | 0x50); },
       {kAdapterInColor, kDisplayEgaColour},
       3 + 32768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenMachine screen(VideoKind::None);
    FakeMonoCard card(screen.machine(), c.status);
    EXPECT_EQ(DetectDisplays().primary, c.found);
    EXPECT_EQ(card.statusReads(), c.statusReads);
  }
}

TEST(StoredDisplay, DetectsOnceAndKeepsWhatSetAdapterCodeStores) {
  ScreenMachine screen(VideoKind::None);
  int combinationCalls = 0;
  bool answer = false;
  HookVideoBios(screen.machine(), [&](pc::Regs& r) {
    if (r.ax != 0x1A00) return;
    ++combinationCalls;
    if (!answer) return;
    r.ax = 0x001A;
    r.bx = 0x0008;
  });

  // Nothing found is not remembered: the next call probes again.
  EXPECT_EQ(DetectDisplay(), kAdapterNone);
  EXPECT_EQ(SetAdapterCode(0), kAdapterNone);
  const int failedProbes = combinationCalls;
  answer = true;
  EXPECT_EQ(DetectDisplay(), kAdapterVga);
  EXPECT_EQ(GetDisplayType(), kDisplayPs2Colour);
  EXPECT_EQ(DetectDisplay(), kAdapterVga);
  EXPECT_EQ(combinationCalls, failedProbes + 1);

  EXPECT_EQ(SetAdapterCode(0), kAdapterVga);
  EXPECT_EQ(DetectDisplay(), kAdapterVga);
  EXPECT_EQ(SetAdapterCode(kAdapterCga), kAdapterVga);
  EXPECT_EQ(DetectDisplay(), kAdapterCga);
  EXPECT_EQ(GetDisplayType(), kDisplayPs2Colour);
  EXPECT_EQ(combinationCalls, failedProbes + 1);
}

TEST(StoredDisplay, IsFreshOnEveryMachine) {
  {
    ScreenMachine screen(VideoKind::Vga);
    SetAdapterCode(kAdapterHgc);
  }
  ScreenMachine screen(VideoKind::Cga);
  EXPECT_EQ(SetAdapterCode(0), kAdapterNone);
  EXPECT_EQ(DetectDisplay(), kAdapterCga);
}

TEST(SetBlink, ProgramsTheStoredAdapter) {
  struct Case {
    const char* what;
    VideoKind video;
    uint16_t code;
  } cases[] = {
      {"CGA mode control", VideoKind::Cga, kAdapterCga},
      {"EGA BIOS", VideoKind::Ega, kAdapterEga},
      {"MCGA BIOS", VideoKind::Mcga, kAdapterMcga},
      {"VGA BIOS", VideoKind::Vga, kAdapterVga},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenMachine screen(c.video);
    SetAdapterCode(c.code);
    SetBlink(false);
    EXPECT_FALSE(screen.machine().video().Display().blinkEnabled);
    SetBlink(true);
    EXPECT_TRUE(screen.machine().video().Display().blinkEnabled);
    EXPECT_EQ(screen.console(), "");
  }
}

TEST(SetBlink, WritesTheHerculesModeControlForInColor) {
  ScreenMachine screen(VideoKind::Cga);  // colour mode; the CGA leaves port 3B8h alone
  PortSpy spy(screen.machine(), {0x3B8});
  SetAdapterCode(kAdapterInColor);
  SetBlink(false);
  SetBlink(true);
  EXPECT_EQ(spy.writes(), (std::vector<PortSpy::Write>{{0x3B8, 0x08}, {0x3B8, 0x28}}));
}

TEST(SetBlink, LeavesMonochromeCardsAndTheMonochromeModeAlone) {
  for (uint16_t code : {kAdapterMda, kAdapterHgc, kAdapterHgcPlus}) {
    SCOPED_TRACE(code);
    ScreenMachine screen(VideoKind::Cga);
    PortSpy spy(screen.machine(), {0x3B8});
    SetAdapterCode(code);
    SetBlink(false);
    EXPECT_TRUE(screen.machine().video().Display().blinkEnabled);
    EXPECT_TRUE(spy.writes().empty());
    EXPECT_EQ(screen.console(), "");
  }
  // In mode 7 nothing happens whatever the stored code, unknown codes included.
  for (uint16_t code : std::vector<uint16_t>{kAdapterCga, kAdapterInColor, 9}) {
    SCOPED_TRACE(code);
    ScreenMachine screen(VideoKind::Mda);
    PortSpy spy(screen.machine(), {0x3D8});
    SetAdapterCode(code);
    SetBlink(false);
    EXPECT_TRUE(spy.writes().empty());
    EXPECT_EQ(screen.console(), "");
  }
}

TEST(SetBlink, ReportsAnUnknownAdapterAndChangesNothing) {
  for (uint16_t code : {uint16_t(0), uint16_t(9)}) {
    SCOPED_TRACE(code);
    ScreenMachine screen(VideoKind::Vga);
    SetAdapterCode(code);
    SetBlink(false);
    EXPECT_EQ(screen.console(), "Mode not supported\n\n");
    EXPECT_TRUE(screen.machine().video().Display().blinkEnabled);
  }
}

TEST(ScreenInit, TakesTheVideoBaseFromTheModeAtTheFirstOperation) {
  ScreenMachine mono(VideoKind::MdaCga);  // starts in mode 7 on the MDA
  EXPECT_TRUE(IsMonoMode());
  EXPECT_EQ(VideoBase(), (pc::FarPtr{0xB000, 0}));
  // A later mode change is not followed.
  SetVideoMode(mono.machine(), 3);
  EXPECT_TRUE(IsMonoMode());
  PutStr("M");
  EXPECT_EQ(mono.machine().memory().Read8(0xB0000), 'M');
  EXPECT_EQ(mono.machine().memory().Read8(0xB8000), ' ');

  ScreenMachine colour(VideoKind::Vga);
  EXPECT_FALSE(IsMonoMode());
  EXPECT_EQ(VideoBase(), (pc::FarPtr{0xB800, 0}));
  PutStr("C");
  EXPECT_EQ(colour.Char(0, 0), 'C');
}

// A colour status register seen through a spy: bit 0 follows `pattern`, read after read, and each
// read notes whether interrupts were enabled and how many of the watched cells had changed.
class RetraceScript {
 public:
  RetraceScript(ScreenMachine& screen, std::string pattern, int row, int col, int cells)
      : screen_(screen), spy_(screen.machine(), {0x3DA}), pattern_(std::move(pattern)) {
    for (int i = 0; i < cells; ++i) watched_.push_back({row, col + i, screen.Cell(row, col + i)});
    spy_.answer = [this](uint16_t) {
      int changed = 0;
      for (const Watched& w : watched_) changed += screen_.Cell(w.row, w.col) != w.before;
      log_ += screen_.machine().interruptsEnabled() ? 'E' : 'D';
      log_ += char('0' + changed);
      const char bit = pattern_[reads_++ % pattern_.size()];
      return uint8_t(bit == '1' ? 0x01 : 0x00);
    };
  }
  // Two characters per status read: E or D for interrupts enabled or disabled, then the number of
  // watched cells changed so far.
  const std::string& log() const { return log_; }
  uint64_t reads() const { return spy_.reads(); }

 private:
  struct Watched {
    int row, col;
    uint16_t before;
  };
  ScreenMachine& screen_;
  PortSpy spy_;
  std::string pattern_;
  std::vector<Watched> watched_;
  size_t reads_ = 0;
  std::string log_;
};

TEST(SnowFreeAccess, MovesEachCellAtTheStartOfARetraceWithInterruptsOff) {
  ScreenMachine screen(VideoKind::None, {"VSCREEN=slow"});
  // A retrace under way (two reads), then three reads of display, then the next retrace.
  RetraceScript retrace(screen, "11000", 2, 0, 3);
  const uint16_t cells[] = {0x1F41, 0x1F42, 0x1F43};
  SetPos(2, 0);
  WriteCells(3, cells);
  // Cell 1: the retrace under way ends at read 3, the next begins at read 6; cells 2 and 3 wait
  // for the end of that retrace and for the next one.
  EXPECT_EQ(retrace.log(),
            "E0E0E0D0D0D0"
            "D1D1D1D1D1"
            "D2D2D2D2D2");
  EXPECT_TRUE(screen.machine().interruptsEnabled());
  EXPECT_EQ(screen.Cell(2, 0), 0x1F41);
  EXPECT_EQ(screen.Cell(2, 2), 0x1F43);
}

TEST(SnowFreeAccess, FillsWaitOnRetraceToo) {
  ScreenMachine screen(VideoKind::None, {"VSCREEN=SLOW"});
  RetraceScript retrace(screen, "01", 24, 78, 2);
  SetAttr(0x4E);
  SetPos(24, 78);
  ClearToEnd();
  EXPECT_EQ(retrace.log(),
            "E0D0"
            "D1D1");
  EXPECT_TRUE(screen.machine().interruptsEnabled());
  EXPECT_EQ(screen.Cell(24, 79), 0x4E20);
}

TEST(SnowFreeAccess, ACellWaitsAtMostOneBudgetOfStatusReads) {
  for (uint8_t status : {0x01, 0x00}) {
    SCOPED_TRACE(int(status));
    ScreenMachine screen(VideoKind::None, {"VSCREEN=sLoW"});
    PortSpy spy(screen.machine(), {0x3DA});
    spy.answer = [status](uint16_t) { return status; };
    RepeatChar('x', 2, 0x07);
    EXPECT_EQ(spy.reads(), 2u * 0xFFFE);
    EXPECT_EQ(screen.Cell(0, 1), 0x0778);
    EXPECT_TRUE(screen.machine().interruptsEnabled());
  }
}

TEST(SnowFreeAccess, CopiesOverlappingCellsInTheSafeDirection) {
  ScreenMachine screen(VideoKind::None, {"VSCREEN=slow"});
  PortSpy status(screen.machine(), {0x3DA});
  status.answer = [n = 0](uint16_t) mutable { return uint8_t(n++ % 2); };
  screen.FillPattern();
  uint8_t* base = VideoBasePointer();
  EXPECT_EQ(VideoCopy(base + 2, base, 8), base + 2);  // 4 cells one cell to the right
  VideoCopy(base + 160, base + 162, 8);               // and 4 cells one to the left on row 1
  for (int col = 1; col <= 4; ++col)
    EXPECT_EQ(screen.Cell(0, col), ScreenMachine::PatternCell(0, col - 1)) << col;
  for (int col = 0; col <= 3; ++col)
    EXPECT_EQ(screen.Cell(1, col), ScreenMachine::PatternCell(1, col + 1)) << col;
  EXPECT_EQ(screen.Cell(0, 5), ScreenMachine::PatternCell(0, 5));
  EXPECT_EQ(screen.Cell(1, 4), ScreenMachine::PatternCell(1, 4));
}

TEST(SnowFreeAccess, IsChosenOnlyByVscreenSlowInAnyCase) {
  struct Case {
    std::vector<std::string> environment;
    bool snowFree;
  } cases[] = {
      {{}, false},
      {{"VSCREEN=slow"}, true},
      {{"VSCREEN=SLOW"}, true},
      {{"vscreen=Slow"}, true},
      {{"VSCREEN=slower"}, false},
      {{"VSCREEN=fast"}, false},
      {{"VSCREEN="}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment.empty() ? "(none)" : c.environment[0]);
    ScreenMachine screen(VideoKind::None, c.environment);
    PortSpy status(screen.machine(), {0x3DA});
    status.answer = [n = 0](uint16_t) mutable { return uint8_t(n++ % 2); };
    PutStr("abc");
    EXPECT_EQ(status.reads() > 0, c.snowFree);
    EXPECT_EQ(screen.Row(0).substr(0, 3), "abc");
  }
}

}  // namespace
