#include "pc/video/adapter.h"

#include "pc/video/bios_data.h"

namespace pc {

bool Adapter::is6845() const {
  switch (spec_.kind) {
    case CardKind::Mda:
    case CardKind::Cga:
    case CardKind::Hgc:
    case CardKind::HgcPlus:
    case CardKind::InColor:
      return true;
    default:
      return false;
  }
}

// EGA and VGA dropped the CGA's mode control register; MCGA kept it.
bool Adapter::hasModeControl() const {
  return spec_.kind != CardKind::Ega && spec_.kind != CardKind::Vga;
}

bool Adapter::CrtcReadable(uint8_t reg) const {
  switch (spec_.kind) {
    case CardKind::Vga:
    case CardKind::Mcga:
      return true;
    case CardKind::Ega:  // start address, cursor address and light pen
      return reg >= kCrtcStartHigh && reg <= kCrtcLightPenLow;
    default:  // cursor address and light pen
      return reg >= kCrtcCursorHigh && reg <= kCrtcLightPenLow;
  }
}

uint8_t Adapter::CrtcWriteMask(uint8_t reg) const {
  if (!is6845()) return 0xFF;
  if (reg >= k6845RegisterCount) return 0x00;
  switch (reg) {
    case kCrtcCursorStart:
      return k6845CursorStartMask;
    case kCrtcCursorEnd:
      return k6845CursorEndMask;
    case kCrtcStartHigh:
    case kCrtcCursorHigh:
      return k6845AddressHighMask;
    default:
      return 0xFF;
  }
}

uint8_t Adapter::textMode() const {
  return spec_.monoPorts ? kMonoTextMode : kColourTextMode;
}

uint32_t Adapter::textBase() const {
  return spec_.monoPorts ? kMonoTextBase : kColourTextBase;
}

void Adapter::WriteCrtc(uint8_t reg, uint8_t value) {
  reg &= kCrtcIndexMask;
  crtc_[reg] = value & CrtcWriteMask(reg);
}

uint16_t Adapter::cursorAddress() const {
  return uint16_t((crtc_[kCrtcCursorHigh] << 8) | crtc_[kCrtcCursorLow]);
}

void Adapter::SetCursorAddress(uint16_t address) {
  WriteCrtc(kCrtcCursorHigh, uint8_t(address >> 8));
  WriteCrtc(kCrtcCursorLow, uint8_t(address));
}

void Adapter::SetCursorShape(uint8_t start, uint8_t end) {
  WriteCrtc(kCrtcCursorStart, start);
  WriteCrtc(kCrtcCursorEnd, end);
}

bool Adapter::blinkEnabled() const {
  return hasModeControl() ? (modeControl_ & kModeControlBlink) != 0 : attributeBlink_;
}

void Adapter::SetAttributeBlink(bool on) {
  attributeBlink_ = on;
  if (hasModeControl())
    modeControl_ =
        uint8_t(on ? (modeControl_ | kModeControlBlink) : (modeControl_ & ~kModeControlBlink));
}

void Adapter::ResetForText(uint16_t cursorShape) {
  modeControl_ = kTextModeControl;
  attributeBlink_ = true;
  SetCursorShape(uint8_t(cursorShape >> 8), uint8_t(cursorShape));
  SetCursorAddress(0);
}

uint8_t Adapter::NextStatus() {
  uint64_t n = statusReads_++;
  bool horizontalRetrace = n % kStatusReadsPerLine == kStatusReadsPerLine - 1;
  uint64_t line = (n / kStatusReadsPerLine) % kStatusLinesPerFrame;
  bool verticalRetrace = line >= kStatusLinesPerFrame - kVerticalRetraceLines;
  uint8_t blanked = (horizontalRetrace || verticalRetrace) ? kStatusDisplayBlanked : 0;
  switch (spec_.kind) {
    case CardKind::Mda:
      return uint8_t(kMdaStatusFloatingBits | (horizontalRetrace ? kStatusDisplayBlanked : 0));
    case CardKind::Hgc:
    case CardKind::HgcPlus:
    case CardKind::InColor: {
      uint8_t id = spec_.kind == CardKind::Hgc       ? kHgcId
                   : spec_.kind == CardKind::HgcPlus ? kHgcPlusId
                                                     : kInColorId;
      uint8_t vsync = verticalRetrace ? 0 : kStatusHerculesVsync;
      return uint8_t(id | vsync | (horizontalRetrace ? kStatusDisplayBlanked : 0));
    }
    default:
      return uint8_t(blanked | (verticalRetrace ? kStatusVerticalRetrace : 0));
  }
}

bool Adapter::In(uint16_t port, uint8_t& value) {
  if (port == ioBase() + kCrtcDataOffset) {
    value = CrtcReadable(crtcIndex_) ? crtc_[crtcIndex_] : 0;
    return true;
  }
  if (port == ioBase() + kStatusOffset) {
    value = NextStatus();
    return true;
  }
  // The index and mode control registers are write-only: a read finds the bus floating.
  return false;
}

bool Adapter::Out(uint16_t port, uint8_t value) {
  if (port == ioBase() + kCrtcIndexOffset) {
    crtcIndex_ = value & kCrtcIndexMask;
    return true;
  }
  if (port == ioBase() + kCrtcDataOffset) {
    WriteCrtc(crtcIndex_, value);
    return true;
  }
  if (port == ioBase() + kModeControlOffset && hasModeControl()) {
    modeControl_ = value;
    return true;
  }
  return false;
}

}  // namespace pc
