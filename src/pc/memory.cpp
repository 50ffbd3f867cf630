#include "pc/memory.h"

#include <algorithm>
#include <cstring>

namespace pc {

void Memory::ReadBlock(uint32_t linear, void* out, uint32_t length) const {
  auto* dst = static_cast<uint8_t*>(out);
  for (uint32_t done = 0; done < length;) {
    uint32_t at = (linear + done) & (kSize - 1);
    uint32_t piece = std::min(length - done, kSize - at);
    std::memcpy(dst + done, bytes_.get() + at, piece);
    done += piece;
  }
}

void Memory::WriteBlock(uint32_t linear, const void* in, uint32_t length) {
  const auto* src = static_cast<const uint8_t*>(in);
  for (uint32_t done = 0; done < length;) {
    uint32_t at = (linear + done) & (kSize - 1);
    uint32_t piece = std::min(length - done, kSize - at);
    std::memcpy(bytes_.get() + at, src + done, piece);
    done += piece;
  }
  ++writes_;
}

void Memory::Fill(uint32_t linear, uint8_t value, uint32_t length) {
  for (uint32_t done = 0; done < length;) {
    uint32_t at = (linear + done) & (kSize - 1);
    uint32_t piece = std::min(length - done, kSize - at);
    std::memset(bytes_.get() + at, value, piece);
    done += piece;
  }
  ++writes_;
}

std::string Memory::ReadString(uint32_t linear, uint32_t maxLength) const {
  std::string text;
  for (uint32_t i = 0; i < maxLength; ++i) {
    char c = char(Read8(linear + i));
    if (c == '\0') break;
    text.push_back(c);
  }
  return text;
}

void Memory::WriteString(uint32_t linear, const std::string& text) {
  WriteBlock(linear, text.data(), uint32_t(text.size()));
  Write8(linear + uint32_t(text.size()), 0);
}

}  // namespace pc
