// Screen files with colours, from headless runs of the real instmenu: what --screen and
// {screen FILE} write for FILE.ans (the terminal's colour sequences, in the PC's exact
// palette) and FILE.html (a page in the PC's 16 colours), on a colour and a monochrome adapter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install_fixture.h"

namespace e2e {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// The welcome screen's attributes in SGR: the screen's 47h, the dialog's 70h, its title's 7Bh,
// the current button's 7Eh, the shadow's 08h.
const std::string kScreen = "\x1B[0;38;2;170;170;170;48;2;170;0;0m";
const std::string kDialog = "\x1B[0;38;2;0;0;0;48;2;170;170;170m";
const std::string kTitle = "\x1B[0;38;2;85;255;255;48;2;170;170;170m";
const std::string kCurrent = "\x1B[0;38;2;255;255;85;48;2;170;170;170m";
const std::string kShadow = "\x1B[0;38;2;85;85;85;48;2;0;0;0m";
const std::string kPlain = "\x1B[0m";
const std::string kTitleText = "ZOLT Installation & Configuration Program";
const std::string kHint = "║ \"OK,\" then press the 'Enter' key (◄─┘).         ╘════════╝     ";

class ScreenFilesTest : public testing::Test {
 protected:
  // The welcome screen's files, from a run that leaves it with Esc.
  void Welcome(const std::vector<std::string>& options = {}) {
    const CapturedRun result =
        RunCapturing(run.Command("{screen " + run.ScreenFile("welcome.ans") + "}{screen " +
                                     run.ScreenFile("welcome.html") + "}{Esc}",
                                 options));
    ASSERT_EQ(result.status, 0) << result.errors;
    ans = Lines(run.Screen("welcome.ans"));
    html = run.Screen("welcome.html");
    ASSERT_EQ(ans.size(), 25u);
  }

  SampleInstall run;
  std::vector<std::string> ans;
  std::string html;
};

TEST_F(ScreenFilesTest, WelcomeScreenInItsColours) {
  Welcome();
  EXPECT_EQ(ans[6], kScreen + "   " + kDialog + "╔" + Repeat("═", 15) + kTitle + kTitleText +
                        kDialog + Repeat("═", 15) + "╗" + kScreen + "    " + kPlain);
  EXPECT_EQ(ans[15], kScreen + "   " + kDialog + kHint + kCurrent + "╚════╝" + kDialog + " ║" +
                         kShadow + "  " + kScreen + "  " + kPlain);
  EXPECT_EQ(ans[17], kScreen + "     " + kShadow + std::string(73, ' ') + kScreen + "  " + kPlain);
  EXPECT_EQ(ans[24], kScreen + std::string(26, ' ') + "Vorlan Installation Program" +
                         std::string(27, ' ') + kPlain);

  const size_t pre = html.find("<pre>") + 5;
  const std::vector<std::string> rows = Lines(html.substr(pre, html.find("</pre>") - pre));
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[6], "<span class=\"f7 b4\">   </span><span class=\"f0 b7\">╔" + Repeat("═", 15) +
                         "</span><span class=\"f11 b7\">ZOLT Installation &amp; "
                         "Configuration Program</span><span class=\"f0 b7\">" +
                         Repeat("═", 15) + "╗</span><span class=\"f7 b4\">    </span>");
  EXPECT_EQ(rows[15], "<span class=\"f7 b4\">   </span><span class=\"f0 b7\">" + kHint +
                          "</span><span class=\"f14 b7\">╚════╝</span><span class=\"f0 b7\"> "
                          "║</span><span class=\"f8 b0\">  </span><span class=\"f7 b4\">  </span>");
  EXPECT_EQ(html.find("cursor-", pre), std::string::npos) << "the cursor is hidden";
}

// A monochrome adapter: the dialog in reverse, its title and the current button intense, the
// shadow (08h) blank.
TEST_F(ScreenFilesTest, MonochromeAdapter) {
  Welcome({"--video", "mda"});
  const std::string reverse = "\x1B[0;7m", intense = "\x1B[0;1m";
  EXPECT_EQ(ans[6], kPlain + "   " + reverse + "╔" + Repeat("═", 15) + intense + kTitleText +
                        reverse + Repeat("═", 15) + "╗" + kPlain + "    " + kPlain);
  EXPECT_EQ(ans[15], kPlain + "   " + reverse + kHint + intense + "╚════╝" + reverse + " ║" +
                         kPlain + "    " + kPlain);
  EXPECT_NE(html.find("<span class=\"f0 b7\">╔"), std::string::npos);
  EXPECT_NE(html.find("<span class=\"f15 b0\">ZOLT Installation"), std::string::npos);
}

}  // namespace
}  // namespace e2e
