// The terminal front end as a new user meets it, in tmux: a terminal too small for the screen,
// output piped through tee, the cursor's shape, the bell, media names of every width and
// number, and Alt forms of keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "install_fixture.h"
#include "pane_grid.h"
#include "tmux_pane.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr int kPaneColumns = 100;
constexpr int kPaneRows = 30;
constexpr const char* kWelcome = "Welcome to the ZOLT Installation & Configuration Program.";
constexpr const char* kExitMarker = "exit=";
constexpr char kBell = '\x07';

std::string Instmenu(const SampleInstall& run, const std::string& options = "") {
  std::string command = ShellQuote(INSTMENU_PATH) + " -A";
  for (int i = 0; i < kSampleDiskettes; ++i)
    command += " " + ShellQuote(std::string(kSampleLabels[i]) + "=" + run.Disk(i).string());
  return command + " -C " + ShellQuote(run.C().string()) + options;
}

// A pane whose command starts once what it sends to the terminal is recorded in output.
std::unique_ptr<TmuxPane> Recorded(const fs::path& dir, const fs::path& output,
                                   const std::string& command, int columns = kPaneColumns,
                                   int rows = kPaneRows) {
  auto pane = std::make_unique<TmuxPane>(dir, columns, rows,
                                         "read go; export TERM=tmux-256color LC_ALL=C.UTF-8; " +
                                             command + "; echo \"" + kExitMarker + "$?\"");
  pane->RecordOutput(output);
  pane->SendKeys({"Enter"});
  return pane;
}

// Polls the recorded output until check accepts it.
bool WaitForOutput(const fs::path& output, const std::function<bool(const std::string&)>& check) {
  const auto end = std::chrono::steady_clock::now() + TmuxPane::kDeadline;
  for (;;) {
    if (check(ReadHostFile(output))) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The cursor styles (DECSCUSR) sent, in order.
std::vector<std::string> CursorStyles(const std::string& sent) {
  std::vector<std::string> styles;
  static const std::regex style("\x1B\\[([0-6]) q");
  for (auto it = std::sregex_iterator(sent.begin(), sent.end(), style);
       it != std::sregex_iterator(); ++it)
    styles.push_back((*it)[1]);
  return styles;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

class TerminalUserTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }
  SampleInstall run;
  fs::path output = run.tmp.path() / "sent";
};

// At 80x24 the notice is up and keys typed are refused with a bell: six Enters, which would
// answer every question up to the main menu, change nothing, F12 opens no picker, and once the
// terminal is large enough the program still shows its first screen.
TEST_F(TerminalUserTest, KeysTypedUnderTheNoticeReachNothing) {
  const auto before = TreeState(run.C());
  auto pane = Recorded(run.tmp.path(), output, Instmenu(run), 80, 24);
  ASSERT_TRUE(pane->WaitForText("needs 80×26")) << pane->Capture();
  pane->SendKeys({"Enter", "Enter", "Enter", "Enter", "Enter", "Enter", "F12"});
  ASSERT_TRUE(WaitForOutput(output, [](const std::string& sent) {
    return sent.find(kBell) != std::string::npos;
  })) << "no bell for a refused key";
  ASSERT_TRUE(pane->WaitForInputTaken());
  EXPECT_EQ(TreeState(run.C()), before);

  pane->Resize(kPaneColumns, kPaneRows);
  ASSERT_TRUE(pane->WaitForText(kWelcome)) << pane->Capture();
  const std::string screen = pane->Capture();
  EXPECT_EQ(screen.find("Diskette drives"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("needs 80×26"), std::string::npos) << screen;
  EXPECT_EQ(TreeState(run.C()), before);
  pane->SendKeys({"Escape"});
  EXPECT_TRUE(pane->WaitForText(kExitMarker + std::string("0"))) << pane->Capture();
}

// Standard output piped through tee: the closing messages are written after the full screen is
// left, so they stay on the normal screen, once, and reach the file in order.
TEST_F(TerminalUserTest, ClosingMessagesThroughTeeStayOnTheNormalScreen) {
  const fs::path log = run.tmp.path() / "log";
  TmuxPane pane(run.tmp.path(), kPaneColumns, kPaneRows,
                "export TERM=tmux-256color LC_ALL=C.UTF-8; " + Instmenu(run) + " | tee " +
                    ShellQuote(log.string()) + "; echo \"" + kExitMarker + "$?\"");
  ASSERT_TRUE(pane.WaitForText(kWelcome)) << pane.Capture();
  pane.SendKeys({"Escape"});
  ASSERT_TRUE(pane.WaitForText(kExitMarker + std::string("0"))) << pane.Capture();
  EXPECT_EQ(pane.Format("#{alternate_on}"), "0");
  EXPECT_EQ(ReadHostFile(log), kNotDoneOutput);
  const std::string screen = pane.Capture();
  for (const char* line : {"The installation of ZOLT 4.0 is not complete.",
                           "and TUTORIAL.DOC takes you from 0% to 100% in one afternoon."})
    EXPECT_EQ(Count(screen, line), 1u) << line << "\n" << screen;
  EXPECT_LT(screen.find("is not complete"), screen.find("TUTORIAL.DOC")) << screen;
}

// The line editor's insert and overwrite cursors reach the terminal as cursor styles
// (blinking underline 3, blinking block 1), and the user's style (0) comes back at the end.
TEST_F(TerminalUserTest, InsChangesTheCursorStyleAndTheEndGivesTheUsersBack) {
  auto pane = Recorded(run.tmp.path(), output, Instmenu(run));
  for (const char* screen : {kWelcome, "Which drive should be used as the source drive?",
                             "To which drive should the files be copied?"}) {
    ASSERT_TRUE(pane->WaitForText(screen)) << screen << "\n" << pane->Capture();
    pane->SendKeys({"Enter"});
  }
  ASSERT_TRUE(pane->WaitForText("In what directory do you wish to install ZOLT?"));
  ASSERT_TRUE(WaitForOutput(output, [](const std::string& sent) {
    const auto styles = CursorStyles(sent);
    return !styles.empty() && styles.back() == "1";
  })) << "the field starts in overwrite mode, a block";
  pane->SendKeys({"IC"});
  EXPECT_TRUE(WaitForOutput(output, [](const std::string& sent) {
    const auto styles = CursorStyles(sent);
    return !styles.empty() && styles.back() == "3";
  })) << "Ins: insert mode, an underline";
  pane->SendKeys({"IC"});
  EXPECT_TRUE(WaitForOutput(output, [](const std::string& sent) {
    const auto styles = CursorStyles(sent);
    return !styles.empty() && styles.back() == "1";
  }));
  // Back to the source drive's question, whose Esc ends the run.
  pane->SendKeys({"Escape"});
  ASSERT_TRUE(pane->WaitForText("Which drive should be used as the source drive?"));
  pane->SendKeys({"Escape"});
  ASSERT_TRUE(pane->WaitForText(kExitMarker + std::string("0"))) << pane->Capture();
  EXPECT_EQ(CursorStyles(ReadHostFile(output)).back(), "0");
}

// The program's tones ring the terminal's bell, unless --sound off says otherwise.
TEST_F(TerminalUserTest, ATonesRingsTheBellUnlessSoundIsOff) {
  fs::create_directory(run.tmp.path() / "a");
  const std::string demo = ShellQuote(SCREEN_DEMO_PATH) + " -A " +
                           ShellQuote((run.tmp.path() / "a").string()) + " -C " +
                           ShellQuote(run.C().string());
  {
    auto pane = Recorded(run.tmp.path(), output, demo);
    ASSERT_TRUE(pane->WaitForText("Press keys; Esc ends.")) << pane->Capture();
    ASSERT_EQ(Count(ReadHostFile(output), std::string(1, kBell)), 0u);
    pane->SendKeys({"F9"});  // the refusal beep
    EXPECT_TRUE(WaitForOutput(
        output, [](const std::string& sent) { return sent.find(kBell) != std::string::npos; }));
    ASSERT_TRUE(pane->WaitForText("Key 1: 195")) << pane->Capture();
    pane->SendKeys({"Escape"});
    ASSERT_TRUE(pane->WaitForText(kExitMarker)) << pane->Capture();
  }
  const fs::path quiet = run.tmp.path() / "quiet";
  auto pane = Recorded(run.tmp.path(), quiet, demo + " --sound off");
  ASSERT_TRUE(pane->WaitForText("Press keys; Esc ends.")) << pane->Capture();
  pane->SendKeys({"F9", "a"});
  ASSERT_TRUE(pane->WaitForText("Key 2: 97")) << pane->Capture();
  pane->SendKeys({"Escape"});
  ASSERT_TRUE(pane->WaitForText(kExitMarker)) << pane->Capture();
  EXPECT_EQ(Count(ReadHostFile(quiet), std::string(1, kBell)), 0u);
}

// A name of wide characters, a name of 100 characters and a drive of 35 media, at 80 columns:
// the status line keeps within its row and shows both drives; the picker keeps within the
// screen, aligns its numbers, marks what it cannot show, and leaves nothing behind.
TEST_F(TerminalUserTest, MediaOfEveryWidthAndNumberKeepWithinTheirFrames) {
  const fs::path media = run.tmp.path() / "media";
  const std::string wide = "ディスク一番目の長い名前ディスク一番目の長い名前";
  fs::create_directories(media / wide);
  fs::create_directories(media / std::string(100, 'n'));
  std::string command = ShellQuote(SCREEN_DEMO_PATH) + " -A " +
                        ShellQuote("ZOLT1=" + (media / wide).string()) + " " +
                        ShellQuote((media / std::string(100, 'n')).string()) + " -B";
  for (int i = 1; i <= 35; ++i) {
    fs::create_directories(media / ("d" + std::to_string(i)));
    command += " " + ShellQuote((media / ("d" + std::to_string(i))).string());
  }
  command += " -C " + ShellQuote(run.C().string());
  TmuxPane pane(
      run.tmp.path(), 80, 26,
      "export TERM=tmux-256color LC_ALL=C.UTF-8; " + command + "; echo \"" + kExitMarker + "$?\"");
  ASSERT_TRUE(pane.WaitForText("Press keys; Esc ends.")) << pane.Capture();
  const PaneGrid before(pane.Capture());
  // The capture leaves out the blank at the end of the row.
  EXPECT_EQ(before.Line(25),
            " A: ディスク一番目の長い名前デ… [ZOLT1] 1/2   B: d1 1/35   F12: "
            "change diskette");
  EXPECT_EQ(before.Find("F12: change diskette").second, 59);

  pane.SendKeys({"F12"});
  ASSERT_TRUE(pane.WaitForText("Diskette drives")) << pane.Capture();
  auto expectFramed = [&](const PaneGrid& grid) {
    const auto [top, left] = grid.Find("┌");
    const auto [bottom, corner] = grid.Find("┘");
    ASSERT_GE(top, 0);
    EXPECT_EQ(grid.Find("└").second, left);
    EXPECT_EQ(grid.Find("┐").second, corner);
    EXPECT_GE(left, 2);
    EXPECT_LE(corner, 77);
    for (int row = top + 1; row < bottom; ++row) {
      EXPECT_EQ(grid.At(row, left).glyph, U'│') << grid.Line(row);
      EXPECT_EQ(grid.At(row, corner).glyph, U'│') << grid.Line(row);
    }
    for (int row = 0; row < 26; ++row) EXPECT_LE(grid.Width(row), 80) << grid.Line(row);
  };
  PaneGrid picker(pane.Capture());
  expectFramed(picker);
  EXPECT_NE(picker.Find("A: *  1 ディスク一番目の長い名前").first, -1) << pane.Capture();
  EXPECT_NE(picker.Find("A:    2 nnnnnnnnnn").first, -1) << pane.Capture();
  EXPECT_EQ(picker.Find("B:    9 d9").second, picker.Find("B:   10 d10").second);
  EXPECT_NE(picker.Find("─▼─┘").first, -1) << pane.Capture();

  pane.SendKeys({"End"});
  ASSERT_TRUE(pane.WaitForText("B:   35 d35")) << pane.Capture();
  picker = PaneGrid(pane.Capture());
  expectFramed(picker);
  EXPECT_NE(picker.Find("─▲─┐").first, -1) << pane.Capture();

  pane.SendKeys({"Escape"});
  ASSERT_TRUE(pane.WaitFor([](const std::string& screen) {
    return screen.find("Diskette drives") == std::string::npos;
  })) << pane.Capture();
  const PaneGrid after(pane.Capture());
  for (int row = 0; row < 26; ++row) EXPECT_EQ(after.Line(row), before.Line(row)) << row;
  pane.SendKeys({"Escape"});
  EXPECT_TRUE(pane.WaitForText(kExitMarker + std::string("0"))) << pane.Capture();
}

// rxvt's Alt-Right, ESC ESC [ C, is the BIOS's Right at the welcome screen (which moves its
// highlight), never Esc (which would end the run) and text.
TEST_F(TerminalUserTest, AltRightAtTheWelcomeDoesNotQuit) {
  TmuxPane pane(run.tmp.path(), kPaneColumns, kPaneRows,
                "export TERM=tmux-256color LC_ALL=C.UTF-8; " + Instmenu(run) + "; echo \"" +
                    kExitMarker + "$?\"");
  ASSERT_TRUE(pane.WaitForText(kWelcome)) << pane.Capture();
  // OK is the current button: its frame is double.
  ASSERT_TRUE(pane.WaitForText("║ OK ║")) << pane.Capture();
  pane.SendKeys({"-H", "1b", "1b", "5b", "43"});
  ASSERT_TRUE(pane.WaitForText("║ Cancel ║")) << pane.Capture();
  ASSERT_TRUE(pane.WaitForInputTaken());
  const std::string screen = pane.Capture();
  EXPECT_NE(screen.find(kWelcome), std::string::npos) << screen;
  EXPECT_EQ(screen.find(kExitMarker), std::string::npos) << screen;
  pane.SendKeys({"Escape"});
  EXPECT_TRUE(pane.WaitForText(kExitMarker + std::string("0"))) << pane.Capture();
}

}  // namespace
}  // namespace e2e
