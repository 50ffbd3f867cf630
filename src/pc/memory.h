// The 1 MiB real-mode address space.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "pc/interface/regs.h"

namespace pc {

class Memory {
 public:
  static constexpr uint32_t kSize = 0x100000;

  // Zeroed by the host as pages are first touched: most of the space is never used, and a
  // machine is made for every run, test and fuzz input.
  Memory() : bytes_(static_cast<uint8_t*>(std::calloc(kSize, 1))) {
    if (!bytes_) throw std::bad_alloc();
  }

  uint8_t Read8(uint32_t linear) const { return bytes_[linear & (kSize - 1)]; }
  uint16_t Read16(uint32_t linear) const {
    return uint16_t(Read8(linear) | (Read8(linear + 1) << 8));
  }
  uint32_t Read32(uint32_t linear) const {
    return Read16(linear) | (uint32_t(Read16(linear + 2)) << 16);
  }
  void Write8(uint32_t linear, uint8_t v) {
    bytes_[linear & (kSize - 1)] = v;
    ++writes_;
  }
  void Write16(uint32_t linear, uint16_t v) {
    Write8(linear, v & 0xFF);
    Write8(linear + 1, v >> 8);
  }
  void Write32(uint32_t linear, uint32_t v) {
    Write16(linear, v & 0xFFFF);
    Write16(linear + 2, v >> 16);
  }

  uint8_t Read8(FarPtr p) const { return Read8(p.Linear()); }
  uint16_t Read16(FarPtr p) const { return Read16(p.Linear()); }
  void Write8(FarPtr p, uint8_t v) { Write8(p.Linear(), v); }
  void Write16(FarPtr p, uint16_t v) { Write16(p.Linear(), v); }

  // A contiguous view of [linear, linear + length), or nullptr when the range wraps at 1 MiB.
  uint8_t* Span(uint32_t linear, uint32_t length) {
    linear &= kSize - 1;
    if (length > kSize - linear) return nullptr;
    ++writes_;
    return bytes_.get() + linear;
  }

  void ReadBlock(uint32_t linear, void* out, uint32_t length) const;
  void WriteBlock(uint32_t linear, const void* in, uint32_t length);
  void Fill(uint32_t linear, uint8_t value, uint32_t length);

  // A NUL-terminated string, at most maxLength characters.
  std::string ReadString(uint32_t linear, uint32_t maxLength = 0xFFFF) const;
  // Writes text and its terminating NUL.
  void WriteString(uint32_t linear, const std::string& text);

  // Counts every write; the idle rule treats a change of it as machine activity.
  uint64_t writeCount() const { return writes_; }

 private:
  struct Free {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
  };
  std::unique_ptr<uint8_t[], Free> bytes_;
  uint64_t writes_ = 0;
};

}  // namespace pc
