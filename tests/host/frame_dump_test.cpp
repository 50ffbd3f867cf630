#include "host/frame_dump.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// A screen whose first row shows "Go" in attribute, the rest blanks in 07h, and the cursor at
// row 1, column 2.
ScreenImage Screen(uint8_t attribute, bool blink, bool monochrome = false) {
  ScreenImage screen;
  screen.display.present = true;
  screen.display.blinkEnabled = blink;
  screen.display.monochrome = monochrome;
  screen.display.cursorVisible = true;
  screen.display.cursorRow = 1;
  screen.display.cursorCol = 2;
  screen.display.cursorStart = 6;
  screen.display.cursorEnd = 7;
  for (int i = 0; i < kScreenCells; ++i) {
    screen.bytes[size_t(i) * 2] = ' ';
    screen.bytes[size_t(i) * 2 + 1] = 0x07;
  }
  screen.bytes[0] = 'G';
  screen.bytes[1] = attribute;
  screen.bytes[2] = 'o';
  screen.bytes[3] = attribute;
  return screen;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

const std::string kBlanks(78, ' ');
const std::string kGrey = "\x1B[0;38;2;170;170;170;48;2;0;0;0m";

TEST(FrameDump, AnsiInThePcsColoursWithBlinkOnAndOff) {
  // 9Eh: yellow on blue, blinking while blinking is on, on bright blue once it is off.
  std::vector<std::string> on = Lines(FrameAnsi(ComposeScreen(Screen(0x9E, true))));
  ASSERT_EQ(on.size(), 25u);
  EXPECT_EQ(on[0], "\x1B[0;5;38;2;255;255;85;48;2;0;0;170mGo" + kGrey + kBlanks + "\x1B[0m");
  EXPECT_EQ(on[24], kGrey + std::string(80, ' ') + "\x1B[0m");
  std::vector<std::string> off = Lines(FrameAnsi(ComposeScreen(Screen(0x9E, false))));
  EXPECT_EQ(off[0], "\x1B[0;38;2;255;255;85;48;2;85;85;255mGo" + kGrey + kBlanks + "\x1B[0m");
}

TEST(FrameDump, AnsiOfAMonochromeAdapter) {
  struct Case {
    uint8_t attribute;
    const char* sgr;
  } cases[] = {
      {0x01, "\x1B[0;4m"},     {0x0F, "\x1B[0;1m"}, {0x70, "\x1B[0;7m"},
      {0x89, "\x1B[0;1;4;5m"}, {0x07, "\x1B[0m"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines =
        Lines(FrameAnsi(ComposeScreen(Screen(c.attribute, true, true))));
    const std::string rest = c.attribute == 0x07 ? "" : "\x1B[0m";
    EXPECT_EQ(lines[0], std::string(c.sgr) + "Go" + rest + kBlanks + "\x1B[0m") << int(c.attribute);
  }
  // 00h shows nothing: its characters are blanks in the dump too.
  EXPECT_EQ(Lines(FrameAnsi(ComposeScreen(Screen(0x00, true, true))))[0],
            "\x1B[0m" + std::string(80, ' ') + "\x1B[0m");
}

TEST(FrameDump, HtmlPageWithColoursBlinkAndTheCursor) {
  const std::string page = FrameHtml(ComposeScreen(Screen(0x9E, true)));
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
  for (const char* rule :
       {".f0{color:#000000}.b0{background:#000000}", ".f14{color:#FFFF55}.b14{background:#FFFF55}",
        ".k{animation:blink 1.07s step-end infinite}", "<title>instmenu screen</title>"})
    EXPECT_NE(page.find(rule), std::string::npos) << rule;
  const size_t pre = page.find("<pre>") + 5;
  const std::vector<std::string> rows = Lines(page.substr(pre, page.find("</pre>") - pre));
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0],
            "<span class=\"f14 b1 k\">Go</span><span class=\"f7 b0\">" + kBlanks + "</span>");
  EXPECT_EQ(rows[1],
            "<span class=\"f7 b0\">  </span><span class=\"f7 b0 cursor-underline\"> </span>"
            "<span class=\"f7 b0\">" +
                std::string(77, ' ') + "</span>");
  // With blinking off the bit is a bright background, and nothing blinks.
  const std::string steady = FrameHtml(ComposeScreen(Screen(0x9E, false)));
  EXPECT_NE(steady.find("<span class=\"f14 b9\">Go</span>"), std::string::npos);
  EXPECT_EQ(steady.find(" k\""), std::string::npos);
}

TEST(FrameDump, HtmlOfAMonochromeAdapterAndEscapedText) {
  ScreenImage screen = Screen(0x70, true, true);
  screen.bytes[4] = '<';
  screen.bytes[5] = 0x0F;
  screen.bytes[6] = '&';
  screen.bytes[7] = 0x01;
  const std::string page = FrameHtml(ComposeScreen(screen));
  const size_t pre = page.find("<pre>") + 5;
  EXPECT_EQ(page.substr(pre, page.find('\n', pre) - pre),
            "<span class=\"f0 b7\">Go</span><span class=\"f15 b0\">&lt;</span>"
            "<span class=\"f7 b0 u\">&amp;</span><span class=\"f7 b0\">" +
                std::string(76, ' ') + "</span>");
}

TEST(FrameDump, FormatByExtension) {
  EXPECT_EQ(ScreenFormatFor("last.ans"), ScreenFormat::Ansi);
  EXPECT_EQ(ScreenFormatFor("Last.HTML"), ScreenFormat::Html);
  EXPECT_EQ(ScreenFormatFor("last.htm"), ScreenFormat::Html);
  EXPECT_EQ(ScreenFormatFor("last.txt"), ScreenFormat::Text);
  EXPECT_EQ(ScreenFormatFor("last"), ScreenFormat::Text);
}

}  // namespace
}  // namespace host
