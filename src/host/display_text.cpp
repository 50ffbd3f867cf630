#include "host/display_text.h"

#include <locale.h>
#include <wchar.h>

#include <algorithm>
#include <array>
#include <optional>

#include "host/code_page_437.h"
#include "host/utf8.h"

namespace host {

namespace {

constexpr char32_t kFirstPrintable = 0x20;
constexpr char32_t kDelete = 0x7F;
constexpr char32_t kFirstNonControl = 0xA0;  // C1 controls run from 80h to 9Fh
constexpr char32_t kStandIn = '?';
constexpr char32_t kUnicodeEllipsis = 0x2026;
constexpr char32_t kMultiplicationSign = 0x00D7;
constexpr char kAsciiEllipsis = '~';  // as DOS shortens long names

// Each code's stand-in, sixteen codes a line from 00h; 20h-7Eh are ASCII themselves.
constexpr std::string_view kCp437Ascii =
    " oo******oooodd*"   // 00h: faces, suits, bullets, notes, sun
    "><|!PS_|^v><L-^v"   // 10h: pointers, arrows, pilcrow, section, triangles
    " !\"#$%&'()*+,-./"  // 20h
    "0123456789:;<=>?"   // 30h
    "@ABCDEFGHIJKLMNO"   // 40h
    "PQRSTUVWXYZ[\\]^_"  // 50h
    "`abcdefghijklmno"   // 60h
    "pqrstuvwxyz{|}~^"   // 70h: 7Fh, the house
    "CueaaaaceeeiiiAA"   // 80h
    "EaAooouuyOUcLYPf"   // 90h
    "aiounNao?--%%!<>"   // A0h
    ".:#|++++++|+++++"   // B0h: shades, single and double lines
    "++++-++++++++=++"   // C0h
    "+++++++++++#####"   // D0h: blocks
    "aBGpSsutFTOd8fen"   // E0h: Greek letters and signs
    "=+><||/~o..*n2# ";  // F0h: FBh (the check mark) as '*'
static_assert(kCp437Ascii.size() == 256);

// Widths come from the C library's tables for UTF-8, whatever locale the process has set.
locale_t Utf8Locale() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  return locale;
}

struct WideRange {
  char32_t first, last;
};
// For a C library without a UTF-8 locale: the blocks of wide characters that names use most.
constexpr WideRange kWideRanges[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF}, {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD},
};

int FallbackWidth(char32_t c) {
  if (c < kFirstPrintable || (c >= kDelete && c < kFirstNonControl)) return -1;
  if (c >= 0x0300 && c <= 0x036F) return 0;  // combining diacritical marks
  for (const WideRange& r : kWideRanges)
    if (c >= r.first && c <= r.last) return 2;
  return 1;
}

}  // namespace

int CharacterWidth(char32_t c) {
  if (c >= kFirstPrintable && c < kDelete) return 1;
  const locale_t utf8 = Utf8Locale();
  if (utf8 == nullptr) return FallbackWidth(c);
  const locale_t previous = uselocale(utf8);
  const int width = wcwidth(wchar_t(c));
  uselocale(previous);
  return width;
}

char Cp437Ascii(uint8_t code) {
  return kCp437Ascii[code];
}

char AsciiStandIn(char32_t c) {
  if (c >= kFirstPrintable && c < kDelete) return char(c);
  if (c == kUnicodeEllipsis) return kAsciiEllipsis;
  if (c == kMultiplicationSign) return 'x';
  if (c < kFirstPrintable || c == kDelete) return char(kStandIn);
  if (std::optional<uint8_t> code = UnicodeToCp437(c)) return Cp437Ascii(*code);
  return char(kStandIn);
}

std::u32string HostText(std::string_view utf8, Charset charset) {
  std::u32string out;
  Utf8Decoder decoder;
  auto add = [&](char32_t c) {
    if (charset == Charset::Ascii) {
      out += char32_t(AsciiStandIn(c));
      return;
    }
    const int width = c == Utf8Decoder::kReplacement ? 1 : CharacterWidth(c);
    if (width == 0) return;
    out += width < 0 ? kStandIn : c;
  };
  for (size_t i = 0; i < utf8.size();) {
    const Utf8Decoder::Step step = decoder.Feed(uint8_t(utf8[i]));
    if (!step.reprocess) ++i;
    if (step.codePoint) add(*step.codePoint);
  }
  if (decoder.pending()) add(Utf8Decoder::kReplacement);
  return out;
}

int TextWidth(std::u32string_view text) {
  int width = 0;
  for (char32_t c : text) width += std::max(1, CharacterWidth(c));
  return width;
}

char32_t Ellipsis(Charset charset) {
  return charset == Charset::Ascii ? char32_t(kAsciiEllipsis) : kUnicodeEllipsis;
}

std::u32string FitText(std::u32string_view text, int width, Charset charset) {
  if (width <= 0) return {};
  if (TextWidth(text) <= width) return std::u32string(text);
  std::u32string out;
  int used = 0;
  const int room = width - 1;  // one column for the ellipsis
  for (char32_t c : text) {
    const int w = std::max(1, CharacterWidth(c));
    if (used + w > room) break;
    out += c;
    used += w;
  }
  out += Ellipsis(charset);
  return out;
}

}  // namespace host
