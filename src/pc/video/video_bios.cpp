#include "pc/video/video_bios.h"

#include "pc/interface/regs.h"
#include "pc/interface/video_bios.h"
#include "pc/video/bios_data.h"
#include "pc/video/video.h"

namespace pc {

namespace {

using Service = void (*)(Video&, Regs&);

void SetMode(Video& video, Regs& regs) {
  video.SetMode(regs.al());
}

void SetCursorShape(Video& video, Regs& regs) {
  video.SetCursorShape(regs.cx);
}

void SetCursorPosition(Video& video, Regs& regs) {
  video.SetCursorPosition(regs.bh(), regs.dh(), regs.dl());
}

void GetCursorPosition(Video& video, Regs& regs) {
  regs.dx = video.cursorPosition(regs.bh());
  regs.cx = video.cursorShape();
}

void ReadCharacterAndAttribute(Video& video, Regs& regs) {
  regs.ax = video.ReadCell(regs.bh());
}

void GetMode(Video& video, Regs& regs) {
  regs.setAl(video.mode());
  regs.setAh(video.columns());
  regs.setBh(video.activePage());
}

void Palette(Video& video, Regs& regs) {
  if (regs.al() == kBlinkSubfunction && HasBlinkService(video.profile().bios))
    video.SetAttributeBlink(regs.bl() != 0);
}

// The answer comes from the BIOS data area, where the adapter's ROM put it at start-up.
void AlternateSelect(Video& video, Regs& regs) {
  if (regs.bl() != kEgaInfoSubfunction || !HasEgaInfoService(video.profile().bios)) return;
  uint8_t info = video.egaInfo();
  uint8_t switches = video.egaSwitches();
  regs.setBh((info & kEgaInfoMonochrome) ? 1 : 0);
  regs.setBl((info >> kEgaInfoMemoryShift) & kEgaInfoMemoryMask);
  regs.setCh(switches >> kEgaFeatureShift);
  regs.setCl(switches & kEgaSwitchMask);
}

void DisplayCombination(Video& video, Regs& regs) {
  if (regs.al() != kReadCombinationSubfunction || !HasCombinationService(video.profile().bios))
    return;
  regs.setAl(kDisplayCombinationFunction);
  regs.setBl(video.profile().displayCombination);
  regs.setBh(0);  // no alternate display
}

}  // namespace

void CallVideoBios(Video& video, Regs& regs) {
  struct Entry {
    uint8_t function;
    Service service;
  };
  static constexpr Entry kServices[] = {
      {kSetModeFunction, SetMode},
      {kSetCursorShapeFunction, SetCursorShape},
      {kSetCursorPositionFunction, SetCursorPosition},
      {kGetCursorPositionFunction, GetCursorPosition},
      {kReadCharAttrFunction, ReadCharacterAndAttribute},
      {kGetVideoMode, GetMode},
      {kPaletteFunction, Palette},
      {kAlternateSelect, AlternateSelect},
      {kDisplayCombinationFunction, DisplayCombination},
  };
  for (const Entry& entry : kServices) {
    if (entry.function == regs.ah()) {
      entry.service(video, regs);
      return;
    }
  }
}

}  // namespace pc
