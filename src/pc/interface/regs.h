// Registers and far pointers of the virtual 8086.
#pragma once

#include <cstdint>

namespace pc {

constexpr uint16_t kCarryFlag = 0x0001;
constexpr uint16_t kZeroFlag = 0x0040;
constexpr uint16_t kInterruptFlag = 0x0200;

// A real-mode address. The linear address wraps at 1 MiB, as on a PC with A20 off.
struct FarPtr {
  uint16_t seg = 0;
  uint16_t off = 0;

  constexpr uint32_t Linear() const { return ((uint32_t(seg) << 4) + off) & 0xFFFFF; }
  constexpr bool IsNull() const { return seg == 0 && off == 0; }
  constexpr FarPtr operator+(uint16_t delta) const { return {seg, uint16_t(off + delta)}; }
  constexpr bool operator==(const FarPtr&) const = default;
};

// The register set an interrupt call takes and returns.
struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0, ds = 0, es = 0;
  uint16_t flags = 0;

  uint8_t ah() const { return ax >> 8; }
  uint8_t al() const { return ax & 0xFF; }
  uint8_t bh() const { return bx >> 8; }
  uint8_t bl() const { return bx & 0xFF; }
  uint8_t ch() const { return cx >> 8; }
  uint8_t cl() const { return cx & 0xFF; }
  uint8_t dh() const { return dx >> 8; }
  uint8_t dl() const { return dx & 0xFF; }
  void setAh(uint8_t v) { ax = uint16_t((ax & 0x00FF) | (v << 8)); }
  void setAl(uint8_t v) { ax = uint16_t((ax & 0xFF00) | v); }
  void setBh(uint8_t v) { bx = uint16_t((bx & 0x00FF) | (v << 8)); }
  void setBl(uint8_t v) { bx = uint16_t((bx & 0xFF00) | v); }
  void setCh(uint8_t v) { cx = uint16_t((cx & 0x00FF) | (v << 8)); }
  void setCl(uint8_t v) { cx = uint16_t((cx & 0xFF00) | v); }
  void setDh(uint8_t v) { dx = uint16_t((dx & 0x00FF) | (v << 8)); }
  void setDl(uint8_t v) { dx = uint16_t((dx & 0xFF00) | v); }

  bool carry() const { return flags & kCarryFlag; }
  void setCarry(bool on) { flags = on ? (flags | kCarryFlag) : (flags & ~kCarryFlag); }
  bool zero() const { return flags & kZeroFlag; }
  void setZero(bool on) { flags = on ? (flags | kZeroFlag) : (flags & ~kZeroFlag); }

  FarPtr dsdx() const { return {ds, dx}; }
  FarPtr dssi() const { return {ds, si}; }
  FarPtr esdi() const { return {es, di}; }
};

}  // namespace pc
