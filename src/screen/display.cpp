// The stored adapter and display, and the attribute blink bit.
#include "screen/display.h"

#include "crt/interrupts.h"
#include "crt/module_state.h"
#include "crt/streams.h"
#include "pc/interface/interrupts.h"
#include "pc/interface/regs.h"
#include "pc/interface/video_bios.h"
#include "screen/hardware_ports.h"

namespace {

constexpr char kModeNotSupported[] = "Mode not supported\n";

// The adapter stays 0 until a detection finds one, so that a PC whose adapter was not recognised
// is probed again the next time it is asked about.
struct StoredDisplay {
  uint16_t adapter = kAdapterNone;
  uint16_t display = kDisplayNone;
};

StoredDisplay& Stored() {
  return crt::ModuleState<StoredDisplay>();
}

}  // namespace

uint16_t DetectDisplay() {
  StoredDisplay& stored = Stored();
  if (stored.adapter == kAdapterNone) {
    const DisplayPair primary = DetectDisplays().primary;
    stored.adapter = primary.adapter;
    stored.display = primary.display;
  }
  return stored.adapter;
}

uint16_t GetDisplayType() {
  if (Stored().adapter == kAdapterNone) DetectDisplay();
  return Stored().display;
}

uint16_t SetAdapterCode(uint16_t code) {
  StoredDisplay& stored = Stored();
  const uint16_t previous = stored.adapter;
  if (code != kAdapterNone) stored.adapter = code;
  return previous;
}

void SetBlink(bool on) {
  if (IsMonoMode()) return;
  switch (Stored().adapter) {
    case kAdapterCga:
      crt::OutPort(pc::kColourModeControlPort, on ? pc::kTextModeControl : kCgaTextNoBlink);
      break;
    case kAdapterEga:
    case kAdapterMcga:
    case kAdapterVga: {
      pc::Regs regs;
      regs.setAh(pc::kPaletteFunction);
      regs.setAl(pc::kBlinkSubfunction);
      regs.setBl(on ? 1 : 0);
      crt::Int86(pc::kVideoInterrupt, regs);
      break;
    }
    case kAdapterInColor:
      crt::OutPort(pc::kMonoModeControlPort, on ? kInColorTextBlink : kInColorTextNoBlink);
      break;
    case kAdapterMda:
    case kAdapterHgc:
    case kAdapterHgcPlus:
      break;
    default:
      // The text carries its own line end and gets another, as the message always has.
      crt::FPuts(kModeNotSupported, crt::Stdout());
      crt::FPutc('\n', crt::Stdout());
      break;
  }
}
