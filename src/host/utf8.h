// UTF-8 encoding and an incremental decoder, for the screen the host shows and the text it reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace host {

// Appends the UTF-8 form of a Unicode scalar value. Values that are no scalar (surrogates, beyond
// U+10FFFF) are written as U+FFFD, so the output is always valid UTF-8.
void AppendUtf8(std::string& out, char32_t codePoint);

// Takes UTF-8 one byte at a time. Malformed input (a stray continuation byte, a sequence cut
// short, an overlong form, a surrogate) yields U+FFFD once and the decoder starts afresh, so one
// bad byte never swallows the text after it.
class Utf8Decoder {
 public:
  struct Step {
    std::optional<char32_t> codePoint;  // a character was completed (or U+FFFD for a fault)
    bool reprocess = false;             // the byte did not belong here: feed it again
  };

  Step Feed(uint8_t byte);
  // A character has been begun and not finished.
  bool pending() const { return remaining_ > 0; }
  void Reset() { remaining_ = 0; }

  static constexpr char32_t kReplacement = 0xFFFD;

 private:
  char32_t value_ = 0;
  char32_t minimum_ = 0;  // the smallest value the sequence length may encode
  int remaining_ = 0;
};

}  // namespace host
