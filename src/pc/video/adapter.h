// One video card: its CRT controller, status register and mode control register, as seen through
// its I/O ports.
#pragma once

#include <array>
#include <cstdint>

#include "pc/machine.h"
#include "pc/video/profiles.h"
#include "pc/video/video_ports.h"

namespace pc {

class Adapter : public PortDevice {
 public:
  explicit Adapter(const CardSpec& spec) : spec_(spec) {}

  bool In(uint16_t port, uint8_t& value) override;
  bool Out(uint16_t port, uint8_t value) override;

  const CardSpec& spec() const { return spec_; }
  uint8_t textMode() const;
  uint32_t textBase() const;
  uint16_t crtcIndexPort() const { return ioBase() + kCrtcIndexOffset; }
  // A Motorola 6845 (MDA, CGA, Hercules) rather than an EGA/VGA-class controller.
  bool is6845() const;

  // The CRT controller as the BIOS programs it and the display shows it.
  uint8_t crtc(uint8_t reg) const { return crtc_[reg & kCrtcIndexMask]; }
  void WriteCrtc(uint8_t reg, uint8_t value);
  uint16_t cursorAddress() const;
  void SetCursorAddress(uint16_t address);
  void SetCursorShape(uint8_t start, uint8_t end);

  // Whether attribute bit 7 blinks: the mode control register's bit on cards that have one, the
  // attribute controller's on EGA and VGA. MCGA has both, wired to one bit.
  bool blinkEnabled() const;
  void SetAttributeBlink(bool on);
  // What a BIOS mode set leaves behind: text mode control with blink on, the cursor shape given
  // and the cursor at the top left.
  void ResetForText(uint16_t cursorShape);

 private:
  uint16_t ioBase() const { return spec_.monoPorts ? kMonoIoBase : kColourIoBase; }
  bool hasModeControl() const;
  bool CrtcReadable(uint8_t reg) const;
  uint8_t CrtcWriteMask(uint8_t reg) const;
  uint8_t NextStatus();

  CardSpec spec_;
  uint8_t crtcIndex_ = 0;
  std::array<uint8_t, kCrtcRegisterSlots> crtc_{};
  uint8_t modeControl_ = 0;
  bool attributeBlink_ = true;
  uint64_t statusReads_ = 0;
};

}  // namespace pc
