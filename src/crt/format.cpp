#include "crt/format.h"

#include <cstring>

namespace crt {

namespace {

constexpr std::string_view kNullText = "(null)";
constexpr uint64_t kShortModulus = uint64_t(1) << 16;
constexpr uint64_t kLongModulus = uint64_t(1) << 32;

struct Spec {
  bool left = false;
  bool zeroPad = false;
  bool plus = false;
  bool blank = false;
  int width = 0;
  int precision = -1;  // none
  bool isLong = false;
  char conversion = 0;
};

class ArgCursor {
 public:
  explicit ArgCursor(std::span<const FormatArg> args) : args_(args) {}
  const FormatArg* Next() { return next_ < args_.size() ? &args_[next_++] : nullptr; }

 private:
  std::span<const FormatArg> args_;
  size_t next_ = 0;
};

int ReadNumber(const char*& p) {
  int value = 0;
  while (*p >= '0' && *p <= '9') value = value * 10 + (*p++ - '0');
  return value;
}

// A `*` takes its value from the next numeric argument; anything else counts as 0.
int StarValue(ArgCursor& args) {
  const FormatArg* arg = args.Next();
  return arg && arg->isNumber() ? int(arg->asSigned()) : 0;
}

void Pad(std::string& out, const Spec& spec, std::string_view prefix, std::string_view body) {
  const size_t length = prefix.size() + body.size();
  const size_t fill = spec.width > int(length) ? size_t(spec.width) - length : 0;
  if (spec.left) {
    out.append(prefix).append(body).append(fill, ' ');
  } else if (spec.zeroPad) {
    out.append(prefix).append(fill, '0').append(body);
  } else {
    out.append(fill, ' ').append(prefix).append(body);
  }
}

std::string Digits(uint64_t value, unsigned base, bool upper) {
  const char* symbols = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string digits;
  do {
    digits.insert(digits.begin(), symbols[value % base]);
    value /= base;
  } while (value != 0);
  return digits;
}

void FormatInteger(std::string& out, Spec spec, const FormatArg& arg) {
  std::string_view sign;
  uint64_t magnitude;
  const bool isSignedConversion = spec.conversion == 'd' || spec.conversion == 'i';
  if (isSignedConversion) {
    const int64_t value = arg.asSigned();
    magnitude = arg.isNegative() ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    sign = arg.isNegative() ? "-" : spec.plus ? "+" : spec.blank ? " " : "";
  } else {
    magnitude = arg.asUnsigned();
    if (arg.isNegative()) magnitude %= spec.isLong ? kLongModulus : kShortModulus;
  }
  const unsigned base = isSignedConversion || spec.conversion == 'u' ? 10 : 16;
  std::string digits = Digits(magnitude, base, spec.conversion == 'X');
  if (spec.precision >= 0) {
    spec.zeroPad = false;
    if (spec.precision == 0 && magnitude == 0) digits.clear();
    if (int(digits.size()) < spec.precision)
      digits.insert(0, size_t(spec.precision) - digits.size(), '0');
  }
  Pad(out, spec, sign, digits);
}

void FormatText(std::string& out, Spec spec, const FormatArg& arg) {
  std::string_view text = arg.isNull() ? kNullText : arg.text();
  if (spec.precision >= 0 && size_t(spec.precision) < text.size())
    text = text.substr(0, size_t(spec.precision));
  spec.zeroPad = false;
  Pad(out, spec, "", text);
}

// Parses one conversion after its `%`; p is left behind it. False when it is no conversion.
bool ParseSpec(const char*& p, ArgCursor& args, Spec& spec) {
  for (;; ++p) {
    if (*p == '-')
      spec.left = true;
    else if (*p == '0')
      spec.zeroPad = true;
    else if (*p == '+')
      spec.plus = true;
    else if (*p == ' ')
      spec.blank = true;
    else
      break;
  }
  if (*p == '*') {
    ++p;
    spec.width = StarValue(args);
    if (spec.width < 0) {
      spec.left = true;
      spec.width = -spec.width;
    }
  } else {
    spec.width = ReadNumber(p);
  }
  if (*p == '.') {
    ++p;
    if (*p == '*') {
      ++p;
      spec.precision = StarValue(args);
      if (spec.precision < 0) spec.precision = -1;
    } else {
      spec.precision = ReadNumber(p);
    }
  }
  if (*p == 'l') {
    spec.isLong = true;
    ++p;
  } else if (*p == 'h') {
    ++p;
  }
  if (spec.left) spec.zeroPad = false;
  if (*p == '\0' || !std::strchr("diuxXcs%", *p)) return false;
  spec.conversion = *p++;
  return true;
}

}  // namespace

std::string FormatList(const char* format, std::span<const FormatArg> args) {
  std::string out;
  ArgCursor cursor(args);
  for (const char* p = format; *p != '\0';) {
    if (*p != '%') {
      out.push_back(*p++);
      continue;
    }
    const char* start = p++;
    Spec spec;
    if (!ParseSpec(p, cursor, spec)) {
      out.append(start, size_t(p - start));
      continue;
    }
    if (spec.conversion == '%') {
      out.push_back('%');
      continue;
    }
    const FormatArg* arg = cursor.Next();
    if (!arg) continue;
    switch (spec.conversion) {
      case 's':
        if (arg->kind() == FormatArg::Kind::Text) FormatText(out, spec, *arg);
        break;
      case 'c':
        if (arg->isNumber()) {
          const char c = char(arg->asUnsigned());
          spec.zeroPad = false;
          Pad(out, spec, "", std::string_view(&c, 1));
        }
        break;
      default:
        if (arg->isNumber()) FormatInteger(out, spec, *arg);
        break;
    }
  }
  return out;
}

}  // namespace crt
