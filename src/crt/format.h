// printf-style formatting: the one helper behind every formatted text of the program.
//
// Conversions: %d %i %u %x %X %c %s %%, with the flags `-` `0` `+` and blank, a width and a
// precision (digits or `*`), and the length modifiers `h` and `l`. Arguments are checked by type
// rather than trusted: a conversion without an argument of a fitting kind (a number for %d, text
// for %s) produces nothing, and a null text prints as "(null)". %u, %x and %X show a negative
// argument as DOS C does: modulo 2^16, or 2^32 with `l`. An unknown conversion is copied as it
// stands.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace crt {

class FormatArg {
 public:
  enum class Kind { Signed, Unsigned, Text };

  template <std::signed_integral T>
  FormatArg(T value) : kind_(Kind::Signed), number_(uint64_t(int64_t(value))) {}
  template <std::unsigned_integral T>
  FormatArg(T value) : kind_(Kind::Unsigned), number_(uint64_t(value)) {}
  FormatArg(const char* text)
      : kind_(Kind::Text), text_(text ? text : ""), isNull_(text == nullptr) {}
  FormatArg(const std::string& text) : kind_(Kind::Text), text_(text) {}
  FormatArg(std::string_view text) : kind_(Kind::Text), text_(text) {}

  Kind kind() const { return kind_; }
  bool isNumber() const { return kind_ != Kind::Text; }
  // The number as a signed value (an unsigned one keeps its magnitude).
  int64_t asSigned() const { return int64_t(number_); }
  bool isNegative() const { return kind_ == Kind::Signed && int64_t(number_) < 0; }
  uint64_t asUnsigned() const { return number_; }
  std::string_view text() const { return text_; }
  bool isNull() const { return isNull_; }

 private:
  Kind kind_;
  uint64_t number_ = 0;
  std::string_view text_;
  bool isNull_ = false;
};

std::string FormatList(const char* format, std::span<const FormatArg> args);

template <class... Args>
std::string Format(const char* format, const Args&... args) {
  const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
  return FormatList(format, list);
}

// Formats into out, which holds size bytes: the text is cut to size - 1 characters and always
// terminated (when size > 0). Returns the length of the whole text.
template <class... Args>
int SNPrintf(char* out, size_t size, const char* format, const Args&... args) {
  const std::string text = Format(format, args...);
  if (size > 0) {
    const size_t length = text.size() < size ? text.size() : size - 1;
    text.copy(out, length);
    out[length] = '\0';
  }
  return int(text.size());
}

}  // namespace crt
