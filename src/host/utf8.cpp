#include "host/utf8.h"

namespace host {

namespace {
constexpr char32_t kMaxCodePoint = 0x10FFFF;
constexpr char32_t kSurrogateFirst = 0xD800;
constexpr char32_t kSurrogateLast = 0xDFFF;

bool IsScalar(char32_t c) {
  return c <= kMaxCodePoint && (c < kSurrogateFirst || c > kSurrogateLast);
}
}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
  if (!IsScalar(c)) c = Utf8Decoder::kReplacement;
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

Utf8Decoder::Step Utf8Decoder::Feed(uint8_t byte) {
  const bool continuation = (byte & 0xC0) == 0x80;
  if (remaining_ > 0) {
    if (!continuation) {
      // The sequence was cut short; the byte starts something new.
      remaining_ = 0;
      return {kReplacement, true};
    }
    value_ = (value_ << 6) | (byte & 0x3F);
    if (--remaining_ > 0) return {};
    if (value_ < minimum_ || !IsScalar(value_)) return {kReplacement, false};
    return {value_, false};
  }
  if (byte < 0x80) return {char32_t(byte), false};
  if (continuation) return {kReplacement, false};
  if ((byte & 0xE0) == 0xC0) {
    value_ = byte & 0x1F;
    remaining_ = 1;
    minimum_ = 0x80;
  } else if ((byte & 0xF0) == 0xE0) {
    value_ = byte & 0x0F;
    remaining_ = 2;
    minimum_ = 0x800;
  } else if ((byte & 0xF8) == 0xF0) {
    value_ = byte & 0x07;
    remaining_ = 3;
    minimum_ = 0x10000;
  } else {
    return {kReplacement, false};
  }
  return {};
}

}  // namespace host
