#include "host/frame_dump.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "host/utf8.h"

namespace host {

namespace {

constexpr char kEsc = '\x1B';
constexpr int kDefaultForeground = 7;   // the monochrome look: light grey on black,
constexpr int kIntenseForeground = 15;  // bright white when intense
constexpr int kDefaultBackground = 0;
constexpr const char* kHtmlTitle = "instmenu screen";

// The glyph a dump shows for a cell; a wide character's second half shows nothing.
void AppendGlyph(std::string& out, const FrameCell& cell) {
  if (cell.glyph == kWideTail) return;
  AppendUtf8(out, cell.style.hidden ? U' ' : cell.glyph);
}

std::string Sgr(const CellStyle& style) {
  std::string sgr = std::string(1, kEsc) + "[0";
  if (style.bold) sgr += ";1";
  if (style.underline) sgr += ";4";
  if (style.blink) sgr += ";5";
  if (style.reverse) sgr += ";7";
  auto colour = [&](int selector, int pc) {
    const uint32_t rgb = kPcPalette[size_t(pc)];
    sgr += ";" + std::to_string(selector) + ";2;" + std::to_string(rgb >> 16 & 0xFF) + ";" +
           std::to_string(rgb >> 8 & 0xFF) + ";" + std::to_string(rgb & 0xFF);
  };
  if (style.foreground >= 0) colour(38, style.foreground);
  if (style.background >= 0) colour(48, style.background);
  return sgr + "m";
}

std::string Hex(uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06X", unsigned(rgb));
  return text;
}

// The classes of a cell in the page: its colours, and what else it shows.
std::string Classes(const FrameCell& cell) {
  const CellStyle& s = cell.style;
  int foreground = s.foreground, background = s.background;
  if (foreground < 0) {
    // The monochrome adapter: intense is bright, reverse is dark on light.
    foreground = s.bold ? kIntenseForeground : kDefaultForeground;
    background = kDefaultBackground;
    if (s.reverse) std::swap(foreground, background);
  }
  std::string classes = "f" + std::to_string(foreground) + " b" + std::to_string(background);
  if (s.underline) classes += " u";
  if (s.blink) classes += " k";
  return classes;
}

void AppendEscaped(std::string& out, const std::string& text) {
  for (char c : text) {
    if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else
      out += c;
  }
}

std::string Stylesheet() {
  std::string css =
      "body{margin:0;padding:1em;background:#202020}\n"
      "pre{display:inline-block;margin:0;font:16px/1.15 monospace;color:" +
      Hex(kPcPalette[kDefaultForeground]) + ";background:" + Hex(kPcPalette[kDefaultBackground]) +
      "}\n";
  for (int pc = 0; pc < kPcColours; ++pc)
    css += ".f" + std::to_string(pc) + "{color:" + Hex(kPcPalette[size_t(pc)]) + "}.b" +
           std::to_string(pc) + "{background:" + Hex(kPcPalette[size_t(pc)]) + "}\n";
  css +=
      ".u{text-decoration:underline}\n"
      ".k{animation:blink 1.07s step-end infinite}\n"
      "@keyframes blink{50%{color:transparent}}\n"
      ".cursor-underline{animation:underline .53s step-end infinite alternate}\n"
      "@keyframes underline{from{box-shadow:inset 0 -.18em currentColor}to{box-shadow:none}}\n"
      ".cursor-block{animation:block .53s step-end infinite alternate}\n"
      "@keyframes block{from{filter:invert(1)}to{filter:none}}\n";
  return css;
}

}  // namespace

std::string FrameText(const TextFrame& frame) {
  std::string out;
  for (int row = 0; row < frame.rows; ++row) {
    for (int col = 0; col < frame.columns; ++col) AppendGlyph(out, frame.At(row, col));
    out += '\n';
  }
  return out;
}

std::string FrameAnsi(const TextFrame& frame) {
  std::string out;
  for (int row = 0; row < frame.rows; ++row) {
    std::string shown;
    for (int col = 0; col < frame.columns; ++col) {
      const FrameCell& cell = frame.At(row, col);
      const std::string sgr = Sgr(cell.style);
      if (sgr != shown) out += sgr;
      shown = sgr;
      AppendGlyph(out, cell);
    }
    out += std::string(1, kEsc) + "[0m\n";
  }
  return out;
}

std::string FrameHtml(const TextFrame& frame) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
  out += kHtmlTitle;
  out += "</title>\n<style>\n" + Stylesheet() + "</style>\n</head>\n<body>\n<pre>";
  for (int row = 0; row < frame.rows; ++row) {
    std::string classes, text;
    auto flush = [&] {
      if (text.empty()) return;
      out += "<span class=\"" + classes + "\">";
      AppendEscaped(out, text);
      out += "</span>";
      text.clear();
    };
    for (int col = 0; col < frame.columns; ++col) {
      const FrameCell& cell = frame.At(row, col);
      if (cell.glyph == kWideTail) continue;
      std::string cellClasses = Classes(cell);
      const bool cursor =
          frame.cursor.visible && frame.cursor.row == row && frame.cursor.col == col;
      if (cursor)
        cellClasses +=
            frame.cursor.shape == CursorShape::Block ? " cursor-block" : " cursor-underline";
      if (cursor || cellClasses != classes) flush();
      classes = cellClasses;
      AppendGlyph(text, cell);
      // The cursor's cell stands alone, so the next cell starts a span of its own.
      if (cursor) {
        flush();
        classes.clear();
      }
    }
    flush();
    out += '\n';
  }
  out += "</pre>\n</body>\n</html>\n";
  return out;
}

ScreenFormat ScreenFormatFor(const std::filesystem::path& file) {
  std::string extension = file.extension().string();
  for (char& c : extension) c = char(std::tolower(uint8_t(c)));
  if (extension == ".ans") return ScreenFormat::Ansi;
  if (extension == ".html" || extension == ".htm") return ScreenFormat::Html;
  return ScreenFormat::Text;
}

std::string FrameFile(const TextFrame& frame, ScreenFormat format) {
  switch (format) {
    case ScreenFormat::Ansi:
      return FrameAnsi(frame);
    case ScreenFormat::Html:
      return FrameHtml(frame);
    case ScreenFormat::Text:
      break;
  }
  return FrameText(frame);
}

}  // namespace host
