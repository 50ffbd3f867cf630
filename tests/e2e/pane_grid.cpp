#include "pane_grid.h"

#include <locale.h>
#include <wchar.h>

#include <cstdlib>

namespace e2e {

namespace {

constexpr char kEsc = '\x1B';
constexpr int kExtendedColour = 38, kExtendedBackground = 48;
constexpr int kPaletteForm = 5, kRgbForm = 2;
constexpr int kBrightOffset = 8;

std::vector<int> Parameters(const std::string& text) {
  std::vector<int> values;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find_first_of(";:", start);
    values.push_back(std::atoi(text.substr(start, end - start).c_str()));
    if (end == std::string::npos) return values;
    start = end + 1;
  }
}

void Apply(const std::vector<int>& p, PaneCell& pen) {
  for (size_t i = 0; i < p.size(); ++i) {
    const int v = p[i];
    if (v == kExtendedColour || v == kExtendedBackground) {
      int& target = v == kExtendedColour ? pen.foreground : pen.background;
      if (i + 2 < p.size() && p[i + 1] == kPaletteForm) {
        target = p[i + 2];
        i += 2;
      } else if (i + 4 < p.size() && p[i + 1] == kRgbForm) {
        target = PaneCell::Rgb(p[i + 2], p[i + 3], p[i + 4]);
        i += 4;
      }
    } else if (v == 0) {
      pen = PaneCell{};
    } else if (v == 1) {
      pen.bold = true;
    } else if (v == 4) {
      pen.underline = true;
    } else if (v == 5) {
      pen.blink = true;
    } else if (v == 7) {
      pen.reverse = true;
    } else if (v == 22) {
      pen.bold = false;
    } else if (v == 24) {
      pen.underline = false;
    } else if (v == 25) {
      pen.blink = false;
    } else if (v == 27) {
      pen.reverse = false;
    } else if (v >= 30 && v <= 37) {
      pen.foreground = v - 30;
    } else if (v == 39) {
      pen.foreground = PaneCell::kDefault;
    } else if (v >= 40 && v <= 47) {
      pen.background = v - 40;
    } else if (v == 49) {
      pen.background = PaneCell::kDefault;
    } else if (v >= 90 && v <= 97) {
      pen.foreground = v - 90 + kBrightOffset;
    } else if (v >= 100 && v <= 107) {
      pen.background = v - 100 + kBrightOffset;
    }
  }
}

// One UTF-8 character starting at text[i]; i moves past it.
char32_t NextCharacter(const std::string& text, size_t& i) {
  const unsigned char lead = static_cast<unsigned char>(text[i++]);
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  char32_t c = extra == 3   ? lead & 0x07
               : extra == 2 ? lead & 0x0F
               : extra == 1 ? lead & 0x1F
                            : lead;
  while (extra-- > 0 && i < text.size())
    c = c << 6 | (static_cast<unsigned char>(text[i++]) & 0x3F);
  return c;
}

// The terminal's width of a character, as the C library's tables for UTF-8 have it.
int ColumnsOf(char32_t c) {
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  if (utf8 == nullptr || c < 0x80) return 1;
  const locale_t previous = uselocale(utf8);
  const int width = wcwidth(wchar_t(c));
  uselocale(previous);
  return width == 2 ? 2 : 1;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | c >> 6);
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | c >> 12);
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | c >> 18);
    out += char(0x80 | (c >> 12 & 0x3F));
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

}  // namespace

PaneGrid::PaneGrid(const std::string& capture) {
  PaneCell pen;
  cells_.emplace_back();
  for (size_t i = 0; i < capture.size();) {
    if (capture[i] == kEsc && i + 1 < capture.size() && capture[i + 1] == '[') {
      const size_t end = capture.find('m', i);
      if (end == std::string::npos) break;
      Apply(Parameters(capture.substr(i + 2, end - i - 2)), pen);
      i = end + 1;
    } else if (capture[i] == '\n') {
      cells_.emplace_back();
      ++i;
    } else {
      PaneCell cell = pen;
      cell.glyph = NextCharacter(capture, i);
      cells_.back().push_back(cell);
      if (ColumnsOf(cell.glyph) == 2) {
        cell.glyph = PaneCell::kWideTail;
        cells_.back().push_back(cell);
      }
    }
  }
}

PaneCell PaneGrid::At(int row, int col) const {
  if (row < 0 || row >= rows() || col < 0 || col >= int(cells_[size_t(row)].size())) return {};
  return cells_[size_t(row)][size_t(col)];
}

std::string PaneGrid::Line(int row) const {
  std::string text;
  if (row < 0 || row >= rows()) return text;
  for (const PaneCell& cell : cells_[size_t(row)])
    if (cell.glyph != PaneCell::kWideTail) AppendUtf8(text, cell.glyph);
  return text;
}

int PaneGrid::Width(int row) const {
  return row < 0 || row >= rows() ? 0 : int(cells_[size_t(row)].size());
}

std::pair<int, int> PaneGrid::Find(const std::string& text) const {
  for (int row = 0; row < rows(); ++row) {
    const std::string line = Line(row);
    const size_t at = line.find(text);
    if (at == std::string::npos) continue;
    // Columns count the terminal's cells, not bytes.
    int col = 0;
    for (size_t i = 0; i < at;) col += ColumnsOf(NextCharacter(line, i));
    return {row, col};
  }
  return {-1, -1};
}

}  // namespace e2e
