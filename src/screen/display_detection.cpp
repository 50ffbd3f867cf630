// Finds the PC's video adapters and displays: the PS/2 BIOS's display combination, the EGA BIOS's
// switch settings, and the 6845 and status registers of monochrome, Hercules and CGA cards.
#include <array>
#include <cstdint>
#include <utility>

#include "crt/interrupts.h"
#include "pc/interface/interrupts.h"
#include "pc/interface/regs.h"
#include "pc/interface/video_bios.h"
#include "screen/display.h"
#include "screen/hardware_ports.h"
#include "screen/machine_access.h"

namespace {

constexpr uint8_t kCombinationCodeMask = 0x0F;
constexpr uint8_t kVideoModeMask = 0x07;

// The value the 6845 probe writes, and the delay before reading it back.
constexpr uint8_t kCrtcProbeValue = 0x66;
constexpr uint64_t kCrtcProbeDelay = 256;
// Status reads allowed for each Hercules test.
constexpr int kStatusReadLimit = 32768;

// Indexed by the display combination code 00h-0Ch of int 10h 1A00h.
constexpr std::array<DisplayPair, 13> kCombinationTable{{
    {kAdapterNone, kDisplayNone},
    {kAdapterMda, kDisplayMonochrome},
    {kAdapterCga, kDisplayCgaColour},
    {kAdapterNone, kDisplayNone},
    {kAdapterEga, kDisplayEgaColour},
    {kAdapterEga, kDisplayMonochrome},
    {kAdapterNone, kDisplayNone},
    {kAdapterVga, kDisplayPs2Mono},
    {kAdapterVga, kDisplayPs2Colour},
    {kAdapterNone, kDisplayNone},
    {kAdapterMcga, kDisplayEgaColour},
    {kAdapterMcga, kDisplayPs2Mono},
    {kAdapterMcga, kDisplayPs2Colour},
}};

// The display an EGA drives, indexed by its switch setting divided by 2. Settings 0Ch-0Fh are
// reserved on the card and have no entry.
constexpr std::array<uint8_t, 6> kEgaSwitchTable{kDisplayCgaColour,  kDisplayEgaColour,
                                                 kDisplayMonochrome, kDisplayCgaColour,
                                                 kDisplayEgaColour,  kDisplayMonochrome};

// Which probes may still find something. A probe that succeeded, or that another probe made
// pointless, is not tried again.
struct ProbeFlags {
  bool ps2 = true;
  bool ega = true;
  bool mono = true;
  bool cga = true;
};

class Detector {
 public:
  DisplayDetection Run() {
    for (int pass = 0; pass < 2; ++pass) {
      DisplayPair& pair = pass == 0 ? result_.primary : result_.secondary;
      pair = {};
      if (flags_.ps2 && ProbePs2Bios()) {
        flags_.ps2 = false;
      } else if (flags_.ega && ProbeEga(pair)) {
        flags_.ega = false;
      } else if (flags_.mono && ProbeMonochrome(pair)) {
        flags_.mono = false;
      } else if (flags_.cga && ProbeCga(pair)) {
        flags_.cga = false;
      }
    }
    CheckActiveAdapter();
    return result_;
  }

 private:
  // The PS/2 BIOS names the active display itself, so it always fills the primary pair.
  bool ProbePs2Bios() {
    pc::Regs regs;
    regs.setAh(pc::kDisplayCombinationFunction);
    regs.setAl(pc::kReadCombinationSubfunction);
    crt::Int86(pc::kVideoInterrupt, regs);
    if (regs.al() != pc::kDisplayCombinationFunction) return false;
    const uint8_t code = regs.bl() & kCombinationCodeMask;
    // Codes above 0Ch are not defined; such a display is reported as unknown rather than read
    // from past the table.
    result_.primary = code < kCombinationTable.size() ? kCombinationTable[code] : DisplayPair{};
    flags_.cga = false;
    flags_.ega = false;
    flags_.mono =
        result_.primary.adapter == kAdapterMda || result_.secondary.adapter == kAdapterMda;
    return true;
  }

  bool ProbeEga(DisplayPair& pair) {
    pc::Regs regs;
    regs.setAh(pc::kAlternateSelect);
    regs.setBl(pc::kEgaInfoSubfunction);
    crt::Int86(pc::kVideoInterrupt, regs);
    if (regs.bl() == pc::kEgaInfoSubfunction) return false;
    // An EGA BIOS answered, so the card is there even when its switch setting is one of the
    // reserved ones; its display is then unknown.
    const unsigned index = regs.cl() / 2u;
    pair = {kAdapterEga, index < kEgaSwitchTable.size() ? kEgaSwitchTable[index] : kDisplayNone};
    if (pair.display == kDisplayMonochrome) {
      flags_.mono = false;
    } else {
      flags_.cga = false;
    }
    return true;
  }

  // A 6845 keeps what is written to its cursor register; an empty port block does not.
  static bool Probe6845(uint16_t indexPort) {
    const uint16_t dataPort = indexPort + (pc::kCrtcDataOffset - pc::kCrtcIndexOffset);
    crt::OutPort(indexPort, pc::kCrtcCursorLow);
    const uint8_t original = crt::InPort(dataPort);
    crt::OutPort(dataPort, kCrtcProbeValue);
    BusyLoop(kCrtcProbeDelay);
    const uint8_t readBack = crt::InPort(dataPort);
    crt::OutPort(dataPort, original);
    return readBack == kCrtcProbeValue;
  }

  // An MDA's status bit 7 never moves; Hercules cards pulse it with vertical sync and tell their
  // model in bits 4-6, which on an InColor card hold steady at 50h.
  static bool ProbeMonochrome(DisplayPair& pair) {
    if (!Probe6845(pc::kMonoCrtcIndexPort)) return false;
    const uint8_t firstSync = crt::InPort(pc::kMonoStatusPort) & pc::kStatusHerculesVsync;
    bool syncMoved = false;
    for (int i = 0; i < kStatusReadLimit && !syncMoved; ++i)
      syncMoved = (crt::InPort(pc::kMonoStatusPort) & pc::kStatusHerculesVsync) != firstSync;
    if (!syncMoved) {
      pair = {kAdapterMda, kDisplayMonochrome};
      return true;
    }
    pair.display = kDisplayMonochrome;
    const uint8_t id = crt::InPort(pc::kMonoStatusPort) & pc::kStatusHerculesIdMask;
    if (id == pc::kHgcPlusId) {
      pair.adapter = kAdapterHgcPlus;
      return true;
    }
    bool idMoved = false;
    for (int i = 0; i < kStatusReadLimit && !idMoved; ++i)
      idMoved = (crt::InPort(pc::kMonoStatusPort) & pc::kStatusHerculesIdMask) != id;
    if (!idMoved && id == pc::kInColorId) {
      pair = {kAdapterInColor, kDisplayEgaColour};
    } else {
      pair.adapter = kAdapterHgc;
    }
    return true;
  }

  static bool ProbeCga(DisplayPair& pair) {
    if (!Probe6845(pc::kColourCrtcIndexPort)) return false;
    pair = {kAdapterCga, kDisplayCgaColour};
    return true;
  }

  // With two adapters the probe order need not match the one the BIOS shows: the mode tells.
  void CheckActiveAdapter() {
    const uint8_t secondary = result_.secondary.adapter;
    if (secondary == kAdapterNone) return;
    for (uint8_t adapter : {result_.primary.adapter, secondary})
      if (adapter == kAdapterMcga || adapter == kAdapterVga) return;
    pc::Regs regs;
    regs.setAh(pc::kGetVideoMode);
    crt::Int86(pc::kVideoInterrupt, regs);
    const bool monoMode = (regs.al() & kVideoModeMask) == pc::kMonoTextMode;
    const bool monoPrimary = result_.primary.display == kDisplayMonochrome;
    if (monoMode != monoPrimary) std::swap(result_.primary, result_.secondary);
  }

  DisplayDetection result_;
  ProbeFlags flags_;
};

}  // namespace

DisplayDetection DetectDisplays() {
  return Detector().Run();
}
