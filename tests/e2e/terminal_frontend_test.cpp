// The terminal front end in a real terminal: screen_demo runs in a tmux pane, and what the pane
// shows (characters, colours, attributes, the cursor, the terminal's modes afterwards) is checked.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <sstream>

#include "pane_grid.h"
#include "support/temp_dir.h"
#include "tmux_pane.h"

namespace e2e {
namespace {

// Runs screen_demo in a tmux pane from a shell line that also compares the terminal's modes before
// and after. A test builds the command with Demo, wraps it with Script, hands it to Start, and
// waits for a known text before it captures, because drawing runs alongside the test. Captures are
// parsed into a PaneGrid where colours or positions matter and searched as plain text otherwise.
// Most tests then send Esc and let ExpectTerminalUsable check what the shell got back. The last
// two tests do without tmux and start the program in a session that has no terminal.
constexpr int kPaneColumns = 100;
constexpr int kPaneRows = 30;
// The 80x25 screen and the status line below it, centred in the pane.
constexpr int kTop = (kPaneRows - 26) / 2;
// In the 100 by 30 pane the screen starts at column 10, (100 - 80) / 2, and row 2, (30 - 26) / 2,
// so the status line is on row 27. Rows and columns count from 0, as in PaneGrid and in tmux's
// cursor_x and cursor_y.
constexpr int kLeft = (kPaneColumns - 80) / 2;
constexpr int kStatusRow = kTop + 25;
// The leading blank belongs to the title bar, so Find gives the screen's left edge and the "s" is
// in column 1.
constexpr const char* kTitle = " screen_demo: windows, shadows, markup and keys";
constexpr const char* kRestored = "tty restored";
constexpr const char* kClosingLine = "screen_demo: Esc after ";

// Palette entries a 256-colour terminal is given for the PC colours used here.
constexpr int kBlack256 = 16, kBlue256 = 19, kCyan256 = 37, kLightGrey256 = 248;
// These are the nearest entries of the standard palette, not exact matches: 19 is 0000AF for the
// PC's 0000AA, 248 is the grey A8 for AA, and 240 is the grey 58 for 55.
constexpr int kDarkGrey256 = 240, kBrightCyan256 = 87, kYellow256 = 227, kWhite256 = 231;

class TerminalTest : public testing::Test {
 protected:
  // Skipping here keeps the test body from running. The directories stand for two diskettes and
  // drive C:, and the diskettes' names, blanks included, appear on the status line and in the
  // picker.
  void SetUp() override {
    if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    std::filesystem::create_directories(tmp.path() / "Program Disk 1");
    std::filesystem::create_directories(tmp.path() / "Program Disk 2");
    std::filesystem::create_directories(tmp.path() / "c");
  }

  // The result is shell text with each path quoted, since the diskette names hold blanks. extra is
  // appended as it is, so it must start with a blank and carry its own quotes.
  std::string Demo(const std::string& extra = "") const {
    return ShellQuote(SCREEN_DEMO_PATH) + " -A " +
           ShellQuote("ZOLT1=" + (tmp.path() / "Program Disk 1").string()) + " " +
           ShellQuote("ZOLT2=" + (tmp.path() / "Program Disk 2").string()) + " -C " +
           ShellQuote((tmp.path() / "c").string()) + extra;
  }

  // Runs command in the pane's shell and reports afterwards whether the terminal's modes are
  // those from before, and the exit status.
  std::string Script(const std::string& command, const std::string& term = "tmux-256color") const {
    // The exit status has to be saved straight after the command, since the next stty would
    // replace $?. stty -g prints all modes as one string, so one comparison covers them. The exit
    // line comes last: once it is seen, the verdict on the modes is on the pane too.
    return "export TERM=" + term + " LC_ALL=C.UTF-8; before=$(stty -g); " + command +
           "; status=$?; after=$(stty -g); "
           "if [ \"$before\" = \"$after\" ]; then echo '" +
           kRestored + "'; else echo 'tty changed'; fi; echo \"exit=$status\"";
  }

  // Tests keep the pane in a local variable, so it is gone before the fixture's tmp, whose path it
  // was given.
  std::unique_ptr<TmuxPane> Start(const std::string& script, int columns = kPaneColumns,
                                  int rows = kPaneRows) {
    return std::make_unique<TmuxPane>(tmp.path(), columns, rows, script);
  }

  // The shell has the terminal back in order: normal screen, cursor shown, modes as before.
  static void ExpectTerminalUsable(const TmuxPane& pane, const std::string& status) {
    // A failed ASSERT leaves only this function, and the calling test goes on with its own checks.
    ASSERT_TRUE(pane.WaitForText("exit=" + status)) << pane.Capture();
    EXPECT_NE(pane.Capture().find(kRestored), std::string::npos) << pane.Capture();
    EXPECT_EQ(pane.Format("#{alternate_on}"), "0");
    EXPECT_EQ(pane.Format("#{cursor_flag}"), "1");
  }

  testsupport::TempDir tmp;
};

struct Colours {
  int foreground, background;
  bool bold;
};

// The cell at (row, col) of the virtual screen shows glyph in these colours.
void ExpectCell(const PaneGrid& grid, int row, int col, const std::string& glyph, Colours c,
                const std::string& what) {
  // PaneGrid gives a default blank outside the capture, so a screen drawn in the wrong place fails
  // the comparisons rather than reading out of range.
  const PaneCell cell = grid.At(kTop + row, kLeft + col);
  // The expected glyph is UTF-8 of one or more bytes; parsing it as a tiny capture yields the code
  // point to compare with.
  EXPECT_EQ(cell.glyph, PaneGrid(glyph).At(0, 0).glyph) << what << ": " << grid.Line(kTop + row);
  EXPECT_EQ(cell.foreground, c.foreground) << what;
  EXPECT_EQ(cell.background, c.background) << what;
  EXPECT_EQ(cell.bold, c.bold) << what;
}

TEST_F(TerminalTest, DrawsFramesShadowsAndColoursCentred) {
  auto pane = Start(Script(Demo()));
  ASSERT_TRUE(pane->WaitForText("Press keys; Esc ends.")) << pane->Capture();
  // Tests that look at colours or attributes pass true here; those that need only text leave it
  // out.
  const PaneGrid grid(pane->Capture(true));

  EXPECT_EQ(grid.Find(kTitle), std::make_pair(kTop, kLeft));
  ExpectCell(grid, 0, 1, "s", {kBlack256, kLightGrey256, false}, "title");
  ExpectCell(grid, 1, 0, "░", {kLightGrey256, kBlue256, false}, "backdrop");
  ExpectCell(grid, 3, 4, "╔", {kBlack256, kLightGrey256, false}, "double frame");
  ExpectCell(grid, 11, 47, "╝", {kBlack256, kLightGrey256, false}, "double frame's corner");
  // The shadow darkens two columns right of the window and one row below it, keeping the
  // characters under it; past it the backdrop is as before.
  ExpectCell(grid, 4, 48, "░", {kDarkGrey256, kBlack256, false}, "right shadow");
  // The window runs from (3, 4) to (11, 47). Its shadow lies two columns right and one row down,
  // so it takes columns 48 and 49 from row 4 and row 12 from column 4 + 2 = 6. That is why (3, 48)
  // and (4, 50) must still be backdrop.
  ExpectCell(grid, 12, 49, "░", {kDarkGrey256, kBlack256, false}, "shadow's corner");
  ExpectCell(grid, 12, 6, "░", {kDarkGrey256, kBlack256, false}, "bottom shadow");
  ExpectCell(grid, 4, 50, "░", {kLightGrey256, kBlue256, false}, "beside the shadow");
  ExpectCell(grid, 3, 48, "░", {kLightGrey256, kBlue256, false}, "above the shadow");
  // Blinking is off: attribute F8h is dark grey on a bright white ground.
  ExpectCell(grid, 3, 52, "┌", {kDarkGrey256, kWhite256, false}, "bright ground");
  ExpectCell(grid, 14, 4, "┌", {kWhite256, kBlue256, false}, "keys window");

  const auto emphasis = grid.Find("Emphasis");
  // Without this check a missing word would be looked up at (-1, -1) and reported as a wrong
  // colour, since At returns a default blank there.
  ASSERT_NE(emphasis.first, -1);
  EXPECT_EQ(grid.At(emphasis.first, emphasis.second).foreground, kBrightCyan256);
  const auto current = grid.Find("Current");
  ASSERT_NE(current.first, -1);
  EXPECT_EQ(grid.At(current.first, current.second).foreground, kYellow256);
  const auto greyed = grid.Find("greyed");
  ASSERT_NE(greyed.first, -1);
  EXPECT_EQ(grid.At(greyed.first, greyed.second).foreground, kCyan256);
  EXPECT_NE(grid.Find("Box: ┌─┐ ╔═╗ ░▒▓█ √ ↑↓→←").first, -1) << pane->Capture();

  EXPECT_EQ(grid.Find("A: Program Disk 1 [ZOLT1] 1/2"), std::make_pair(kStatusRow, kLeft + 1));
  EXPECT_NE(grid.Line(kStatusRow).find("F12: change diskette"), std::string::npos);

  // The string reads "1 24 21": cursor shown, column 10 + 14, row 2 + 19, which is column 14 of
  // row 19 on the virtual screen.
  EXPECT_EQ(pane->Format("#{cursor_flag} #{cursor_x} #{cursor_y}"),
            "1 " + std::to_string(kLeft + 14) + " " + std::to_string(kTop + 19));
  pane->SendKeys({"Escape"});
  ExpectTerminalUsable(*pane, "0");
}

// Terminals with fewer colours get the nearest they have: eight colours, bright foregrounds
// as bold and bright backgrounds as the plain colour.
TEST_F(TerminalTest, EightColourTerminalGetsBoldForBright) {
  auto pane = Start(Script(Demo(), "screen"));
  ASSERT_TRUE(pane->WaitForText("Press keys; Esc ends.")) << pane->Capture();
  const PaneGrid grid(pane->Capture(true));
  // ANSI numbers swap the red and blue bits of the PC's: PC blue 1 is 4 here and PC cyan 3 is 6.
  constexpr int kAnsiBlack = 0, kAnsiBlue = 4, kAnsiWhite = 7, kAnsiCyan = 6;
  ExpectCell(grid, 1, 0, "░", {kAnsiWhite, kAnsiBlue, false}, "backdrop");
  // Dark grey is the bright form of black, so the shadow's 08h becomes bold black on black. In F8h
  // below, the bold again comes from the foreground, while the bright white ground drops to plain
  // 7.
  ExpectCell(grid, 4, 48, "░", {kAnsiBlack, kAnsiBlack, true}, "shadow");
  ExpectCell(grid, 3, 52, "┌", {kAnsiBlack, kAnsiWhite, true}, "bright ground");
  const auto emphasis = grid.Find("Emphasis");
  ASSERT_NE(emphasis.first, -1);
  EXPECT_EQ(grid.At(emphasis.first, emphasis.second).foreground, kAnsiCyan);
  EXPECT_TRUE(grid.At(emphasis.first, emphasis.second).bold);
}

// A terminal whose palette can be changed shows the PC's own colours: the entries used are set to
// them, and given back at the end, the user's other entries untouched.
TEST_F(TerminalTest, ExactPaletteWhereTheTerminalTakesIt) {
  const std::filesystem::path output = tmp.path() / "output";
  // The program starts once its output is being recorded.
  auto pane = Start(Script("read go; " + Demo(), "xterm-256color"));
  pane->RecordOutput(output);
  pane->SendKeys({"Enter"});
  ASSERT_TRUE(pane->WaitForText("Press keys; Esc ends.")) << pane->Capture();
  pane->SendKeys({"Escape"});
  ExpectTerminalUsable(*pane, "0");
  const std::string sent = tmp.Read("output");
  // Each sequence sets one palette entry to a PC colour, such as 19 to exactly 0000AA. The failure
  // message skips the escape character so that it prints as text.
  for (const char* entry : {"\x1B]4;19;rgb:00/00/AA", "\x1B]4;130;rgb:AA/55/00",
                            "\x1B]4;240;rgb:55/55/55", "\x1B]4;231;rgb:FF/FF/FF"})
    EXPECT_NE(sent.find(entry), std::string::npos) << entry + 1;
  // tmux does not say what the entries held, so they are reset: those sixteen, and no others.
  const std::string entries = "16;19;34;37;124;127;130;248;240;63;83;87;203;207;227;231";
  // With a list, sequence 104 resets just the entries named; without one it would reset the whole
  // palette, including colours the user had set. The last reset is searched for because it must
  // follow every change.
  const size_t reset = sent.rfind("\x1B]104;" + entries + "\x07");
  ASSERT_NE(reset, std::string::npos);
  EXPECT_GT(reset, sent.rfind("\x1B]4;")) << "the palette is given back after its last change";
  EXPECT_EQ(sent.find("\x1B]104\x07"), std::string::npos) << "the whole palette is never reset";
}

// On this adapter the attribute byte selects underline, intensity or reverse instead of colours,
// so the foreground and background must stay the terminal's defaults.
TEST_F(TerminalTest, MonochromeAdapterShowsUnderlineIntenseAndReverse) {
  auto pane = Start(Script(Demo(" --video mda")));
  ASSERT_TRUE(pane->WaitForText("Press keys; Esc ends.")) << pane->Capture();
  const PaneGrid grid(pane->Capture(true));
  struct Sample {
    const char* text;
    bool underline, bold, reverse;
  };
  for (const Sample& s :
       {Sample{"underline", true, false, false}, Sample{"intense", false, true, false},
        Sample{"reverse", false, false, true}}) {
    const auto at = grid.Find(s.text);
    ASSERT_NE(at.first, -1) << s.text;
    const PaneCell cell = grid.At(at.first, at.second);
    EXPECT_EQ(cell.underline, s.underline) << s.text;
    EXPECT_EQ(cell.bold, s.bold) << s.text;
    EXPECT_EQ(cell.reverse, s.reverse) << s.text;
    EXPECT_EQ(cell.foreground, PaneCell::kDefault) << s.text;
    EXPECT_EQ(cell.background, PaneCell::kDefault) << s.text;
  }
  EXPECT_TRUE(grid.At(kTop, kLeft + 1).reverse) << "the title, attribute 70h";
  const PaneCell backdrop = grid.At(kTop + 1, kLeft);
  // 17h is neither an underline attribute nor 70h, so the adapter shows it as plain text.
  EXPECT_FALSE(backdrop.reverse || backdrop.underline || backdrop.bold) << "attribute 17h";
}

TEST_F(TerminalTest, KeysReachTheProgramAsBiosCodes) {
  auto pane = Start(Script(Demo()));
  ASSERT_TRUE(pane->WaitForText("Press keys; Esc ends.")) << pane->Capture();
  struct Key {
    const char* tmuxName;
    const char* shown;  // KeyCode and scan code
  };
  // For these extended keys the code is 128 plus the scan code: F1 is 128 + 59 (3Bh) = 187 and
  // Ctrl-Left is 128 + 115 (73h) = 243.
  const Key keys[] = {
      {"C-Left", "243 (scan 73h)"}, {"C-Right", "244 (scan 74h)"}, {"BTab", "143 (scan 0Fh)"},
      {"F1", "187 (scan 3Bh)"},     {"Home", "199 (scan 47h)"},    {"End", "207 (scan 4Fh)"},
      {"PPage", "201 (scan 49h)"},  {"NPage", "209 (scan 51h)"},   {"IC", "210 (scan 52h)"},
      {"DC", "211 (scan 53h)"},
  };
  int count = 0;
  for (const Key& key : keys) {
    pane->SendKeys({key.tmuxName});
    // The running number makes each awaited text unique, so a line left by an earlier key cannot
    // satisfy the wait. count is raised here once per key and is needed again for the closing
    // line, which leaves out Esc.
    const std::string expected = "Key " + std::to_string(++count) + ": " + key.shown;
    EXPECT_TRUE(pane->WaitForText(expected)) << key.tmuxName << "\n" << pane->Capture();
  }
  pane->SendKeys({"Escape"});
  ExpectTerminalUsable(*pane, "0");
  // Standard output is the terminal: the closing line stays on the normal screen.
  EXPECT_NE(pane->Capture().find(kClosingLine + std::to_string(count) + " keys"), std::string::npos)
      << pane->Capture();
}

TEST_F(TerminalTest, KeyScriptPlaysBeforeTheKeyboard) {
  auto pane = Start(Script(Demo(" --keys '{F1}{Home}'")));
  // Both scripted keys must be shown before "a" is typed, which fixes the order. The typed key is
  // then number 3, so the script's end hands over to the keyboard instead of ending the run.
  ASSERT_TRUE(pane->WaitForText("Key 2: 199 (scan 47h)")) << pane->Capture();
  pane->SendKeys({"a"});
  ASSERT_TRUE(pane->WaitForText("Key 3: 97 (scan 1Eh)")) << pane->Capture();
  EXPECT_NE(pane->Capture().find("Keys: 187 199 97"), std::string::npos) << pane->Capture();
  pane->SendKeys({"Escape"});
  ExpectTerminalUsable(*pane, "0");
}

TEST_F(TerminalTest, RedirectedStandardOutputGetsTheClosingLine) {
  const std::filesystem::path out = tmp.path() / "out.txt";
  // Only standard output is redirected, and the screen must still appear in the pane, so drawing
  // cannot depend on it.
  auto pane = Start(Script(Demo() + " > " + ShellQuote(out.string())));
  ASSERT_TRUE(pane->WaitForText("Press keys; Esc ends.")) << pane->Capture();
  pane->SendKeys({"Escape"});
  ExpectTerminalUsable(*pane, "0");
  // Comparing the whole file also shows that no escape sequence went into it.
  EXPECT_EQ(tmp.Read("out.txt"), "screen_demo: Esc after 0 keys\n");
  EXPECT_EQ(pane->Capture().find(kClosingLine), std::string::npos);
}

TEST_F(TerminalTest, SigtermRestoresTheTerminalAndEndsWithTheSignal) {
  const std::filesystem::path pidFile = tmp.path() / "pid";
  // The inner sh gets the pid file as $0 and the demo's words as "$@". It writes its own pid and
  // then execs, so the program keeps that pid and the signal reaches it, not a shell around it.
  // The single quotes keep the outer shell from expanding $$ first.
  auto pane = Start(Script("sh -c 'echo $$ > \"$0\"; exec \"$@\"' " + ShellQuote(pidFile.string()) +
                           " " + Demo()));
  ASSERT_TRUE(pane->WaitForText("Press keys; Esc ends.")) << pane->Capture();
  // This proves that there is an alternate screen to leave; otherwise the later check for the
  // normal screen would mean nothing.
  ASSERT_EQ(pane->Format("#{alternate_on}"), "1");
  const pid_t pid = pid_t(std::stol(tmp.Read("pid")));
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  // A shell reports a child killed by a signal as 128 plus its number, here 128 + 15 = 143.
  ExpectTerminalUsable(*pane, std::to_string(128 + SIGTERM));
}

TEST_F(TerminalTest, PickerChangesTheDisketteAndLeavesTheScreenAsItWas) {
  auto pane = Start(Script(Demo()));
  ASSERT_TRUE(pane->WaitForText("Press keys; Esc ends.")) << pane->Capture();
  const PaneGrid before(pane->Capture());
  pane->SendKeys({"F12"});
  ASSERT_TRUE(pane->WaitForText("Diskette drives")) << pane->Capture();
  // One capture serves all three searches, so they judge the same moment. The star marks the
  // diskette now in the drive.
  const std::string picker = pane->Capture();
  EXPECT_NE(picker.find("A: * 1 Program Disk 1 [ZOLT1]"), std::string::npos) << picker;
  EXPECT_NE(picker.find("A:   2 Program Disk 2 [ZOLT2]"), std::string::npos) << picker;
  EXPECT_NE(picker.find("A:   (empty)"), std::string::npos) << picker;
  EXPECT_EQ(pane->Format("#{cursor_flag}"), "0");

  pane->SendKeys({"Down", "Enter"});
  ASSERT_TRUE(pane->WaitForText("A: Program Disk 2 [ZOLT2] 2/2")) << pane->Capture();
  const PaneGrid after(pane->Capture());
  // The picker's keys never reached the program, and what it covered is back.
  for (int row = kTop; row < kStatusRow; ++row)
    EXPECT_EQ(after.Line(row), before.Line(row)) << "row " << row;

  pane->SendKeys({"F12", "End", "Enter"});
  // The single blank matters: the picker's own entry has three blanks after "A:", so only the
  // status line can match.
  EXPECT_TRUE(pane->WaitForText("A: (empty)")) << pane->Capture();
  pane->SendKeys({"Escape"});
  ExpectTerminalUsable(*pane, "0");
}

TEST_F(TerminalTest, SmallTerminalGetsANoticeUntilEnlarged) {
  // 70 by 20 is too small both ways for 80 columns and 25 rows plus the status line.
  auto pane = Start(Script(Demo()), 70, 20);
  ASSERT_TRUE(pane->WaitForText("needs 80×26")) << pane->Capture();
  EXPECT_NE(pane->Capture().find("70×20"), std::string::npos) << pane->Capture();
  // The program must notice the new size without a key press and centre the screen for it, as the
  // title's position shows.
  pane->Resize(kPaneColumns, kPaneRows);
  ASSERT_TRUE(pane->WaitForText("Press keys; Esc ends.")) << pane->Capture();
  EXPECT_EQ(PaneGrid(pane->Capture()).Find(kTitle), std::make_pair(kTop, kLeft));
  EXPECT_EQ(pane->Capture().find("needs 80×26"), std::string::npos);
  pane->SendKeys({"Escape"});
  ExpectTerminalUsable(*pane, "0");
}

TEST_F(TerminalTest, TerminalThatCannotBeDrivenFailsWithUsageStatus) {
  struct Case {
    const char* term;
    const char* message;
  };
  // The first name has no terminal description at all; dumb has one, but it lacks cursor
  // positioning. Both must fail before the modes are changed or put them back.
  for (const Case& c : {Case{"no-such-terminal", "TERM=no-such-terminal is unknown"},
                        Case{"dumb", "(TERM=dumb) cannot place the cursor"}}) {
    auto pane = Start(Script(Demo(), c.term));
    EXPECT_TRUE(pane->WaitForText("exit=2")) << c.term << "\n" << pane->Capture();
    EXPECT_NE(pane->Capture().find(c.message), std::string::npos) << pane->Capture();
    EXPECT_NE(pane->Capture().find(kRestored), std::string::npos) << pane->Capture();
  }
}

// These two are plain tests outside the fixture, so they run even where tmux is missing.
TEST(TerminalAbsent, WithoutTerminalTheRunFailsWithUsageStatus) {
  testsupport::TempDir tmp;
  std::filesystem::create_directories(tmp.path() / "a");
  std::filesystem::create_directories(tmp.path() / "c");
  // A new session has no controlling terminal, so /dev/tty cannot be opened.
  const CommandResult result =
      RunCommand({"setsid", "-w", "sh", "-c",
                  ShellQuote(SCREEN_DEMO_PATH) + " -A " + ShellQuote((tmp.path() / "a").string()) +
                      " -C " + ShellQuote((tmp.path() / "c").string()) + " 2>&1 </dev/null"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.output.find("no terminal to draw on"), std::string::npos) << result.output;
}

TEST(TerminalAbsent, HeadlessRunNeedsNoTerminal) {
  testsupport::TempDir tmp;
  std::filesystem::create_directories(tmp.path() / "a");
  std::filesystem::create_directories(tmp.path() / "c");
  // No shell is involved, so the braces and paths need no quoting. setsid -w waits for the program
  // and passes on its exit status.
  const CommandResult result =
      RunCommand({"setsid", "-w", SCREEN_DEMO_PATH, "-A", (tmp.path() / "a").string(), "-C",
                  (tmp.path() / "c").string(), "--headless", "--keys", "{Ctrl-Left}{F1}{Esc}"});
  EXPECT_EQ(result.status, 0);
  // Ctrl-Left and F1 count and the closing Esc does not. The exact match also shows that a
  // headless run draws nothing on standard output.
  EXPECT_EQ(result.output, "screen_demo: Esc after 2 keys\n");
}

}  // namespace
}  // namespace e2e
