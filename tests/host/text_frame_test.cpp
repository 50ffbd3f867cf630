#include "host/text_frame.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "host/drive_picker.h"
#include "host/frame_dump.h"

namespace host {
namespace {

constexpr TerminalSize kRoomy{30, 100};
constexpr TerminalSize kNoStatusRow{25, 80};

// A screen of 80x25 cells: rows of code page 437 text in attribute, the rest blanks in 07h.
ScreenImage Screen(const std::vector<std::string>& rows = {}, uint8_t attribute = 0x07) {
  ScreenImage screen;
  screen.display.present = true;
  screen.display.blinkEnabled = true;
  screen.display.cursorVisible = true;
  screen.display.cursorStart = 6;
  screen.display.cursorEnd = 7;
  for (int i = 0; i < kScreenCells; ++i) {
    const size_t row = size_t(i / kScreenColumns), col = size_t(i % kScreenColumns);
    const bool text = row < rows.size() && col < rows[row].size();
    screen.bytes[size_t(i) * 2] = text ? uint8_t(rows[row][col]) : uint8_t(' ');
    screen.bytes[size_t(i) * 2 + 1] = text ? attribute : 0x07;
  }
  return screen;
}

void Fill(ScreenImage& screen, uint8_t code, uint8_t attribute) {
  for (int i = 0; i < kScreenCells; ++i) {
    screen.bytes[size_t(i) * 2] = code;
    screen.bytes[size_t(i) * 2 + 1] = attribute;
  }
}

std::vector<DisketteDrive> SampleDrives() {
  return {
      DisketteDrive{'A', 0, {{"Program Disk 1", "ZOLT1"}, {"Program Disk 2", "ZOLT2"}, {"x", ""}}},
      DisketteDrive{'B', -1, {{"spare", ""}}}};
}

std::string Row(const TextFrame& frame, int row) {
  std::string text = FrameText(frame);
  size_t at = 0;
  for (int r = 0; r < row; ++r) at = text.find('\n', at) + 1;
  return text.substr(at, text.find('\n', at) - at);
}

// A row's attributes as runs: "70x60 1Fx20".
std::string Attributes(const TextFrame& frame, int row) {
  std::string runs;
  for (int col = 0; col < frame.columns;) {
    const uint8_t attribute = frame.At(row, col).attribute;
    int end = col;
    while (end < frame.columns && frame.At(row, end).attribute == attribute) ++end;
    char run[16];
    std::snprintf(run, sizeof run, "%s%02Xx%d", runs.empty() ? "" : " ", attribute, end - col);
    runs += run;
    col = end;
  }
  return runs;
}

TEST(TextFrame, FullLayoutIsTheScreenAndTheStatusLine) {
  HostLayer host;
  host.drives = SampleDrives();
  const TextFrame frame = ComposeFrame(Screen({"C:\\>"}), host, kRoomy, Charset::Unicode);
  EXPECT_EQ(frame.layout, FrameLayout::Full);
  EXPECT_EQ(frame.rows, 26);
  EXPECT_EQ(frame.columns, 80);
  EXPECT_EQ(Row(frame, 0), "C:\\>" + std::string(76, ' '));
  EXPECT_EQ(Row(frame, 25),
            " A: Program Disk 1 [ZOLT1] 1/3   B: (empty)                F12: change diskette ");
  EXPECT_EQ(Attributes(frame, 25), "70x80");
  EXPECT_TRUE(frame.cursor.visible);
  EXPECT_EQ(frame.cursor.shape, CursorShape::Underline);
}

// However long the names, both drives are shown with their labels and counts, within 80
// columns; wide characters count two columns and are never cut in half.
TEST(TextFrame, StatusLineCutsNamesAndKeepsLabelsAndCounts) {
  DisketteDrive a{'A', 1, {{"first", "ZOLT1"}, {std::string(100, 'n'), "ZOLT2"}}};
  DisketteDrive b{'B', 0, {}};
  for (int i = 1; i <= 35; ++i) b.media.push_back({"d" + std::to_string(i), ""});
  HostLayer host;
  host.drives = {a, b};
  TextFrame frame = ComposeFrame(Screen(), host, kRoomy, Charset::Unicode);
  EXPECT_EQ(Row(frame, 25),
            " A: " + std::string(27, 'n') + "… [ZOLT2] 2/2   B: d1 1/35  F12: change diskette ");

  // "ディスク" (disk) as a long name of wide characters.
  std::string wide;
  for (int i = 0; i < 12; ++i) wide += "\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF";
  host.drives = {DisketteDrive{'A', 0, {{wide, "ZOLT1"}}}, b};
  frame = ComposeFrame(Screen(), host, kRoomy, Charset::Unicode);
  EXPECT_EQ(Row(frame, 25),
            " A: ディスクディスクディスクデ… [ZOLT1] 1/1   B: d1 1/35"
            "   F12: change diskette ");
  int columns = 0;
  for (int col = 0; col < frame.columns; ++col)
    if (frame.At(25, col).glyph != kWideTail) columns += CharacterWidth(frame.At(25, col).glyph);
  EXPECT_EQ(columns, 80);

  // A host note takes the hint's place and gives way to the drives.
  host.note =
      "cannot write the screen to /a/very/long/path/of/the/user/screen.txt: No such "
      "file or directory";
  frame = ComposeFrame(Screen(), host, kRoomy, Charset::Unicode);
  EXPECT_EQ(Row(frame, 25),
            " A: ディス… [ZOLT1] 1/1   B: d1 1/35   cannot write the screen to /a/very/long… ");
}

TEST(TextFrame, HintIsHighlightedWhileTheScreenAsksForADiskette) {
  HostLayer host;
  host.drives = SampleDrives();
  const TextFrame asking =
      ComposeFrame(Screen({"", "  Please insert the disk labelled", "  \"Program Disk 2\""}, 0x4F),
                   host, kRoomy, Charset::Unicode);
  EXPECT_TRUE(asking.asksForDiskette);
  EXPECT_EQ(Attributes(asking, 25), "70x59 1Fx20 70x1");
  for (const char* other : {"Insert the", "Which drive should be used as the source drive?"}) {
    const TextFrame frame = ComposeFrame(Screen({other}), host, kRoomy, Charset::Unicode);
    EXPECT_FALSE(frame.asksForDiskette) << other;
    EXPECT_EQ(Attributes(frame, 25), "70x80");
  }
  EXPECT_TRUE(AsksForDiskette(Screen({"Please INSERT the", "", "Installation Disk"})));
}

// On 25 rows the status line hides; its hint stands over the bottom row until the first key,
// and while the screen asks for a diskette.
TEST(TextFrame, WithoutTheStatusRowTheHintStandsOverTheBottomRow) {
  HostLayer host;
  host.drives = SampleDrives();
  host.hiddenStatusHint = true;
  ScreenImage screen = Screen();
  Fill(screen, 0xB0, 0x17);
  TextFrame frame = ComposeFrame(screen, host, kNoStatusRow, Charset::Unicode);
  EXPECT_EQ(frame.layout, FrameLayout::NoStatusLine);
  EXPECT_EQ(frame.rows, 25);
  EXPECT_EQ(Row(frame, 24), std::string("░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░")
                                .append(" F12: change diskette (26 rows show the drives) "));
  EXPECT_EQ(Attributes(frame, 24), "17x32 70x48");
  host.hiddenStatusHint = false;
  frame = ComposeFrame(screen, host, kNoStatusRow, Charset::Unicode);
  EXPECT_EQ(Attributes(frame, 24), "17x80");
  frame = ComposeFrame(Screen({"Please insert the disk"}), host, kNoStatusRow, Charset::Unicode);
  EXPECT_EQ(Attributes(frame, 24), "07x32 1Fx48");
}

TEST(TextFrame, PickerOverTheScreen) {
  ScreenImage screen = Screen();
  Fill(screen, 0xB0, 0x17);
  HostLayer host;
  host.drives = SampleDrives();
  const DrivePicker picker(host.drives);
  host.picker = &picker;
  const TextFrame frame = ComposeFrame(screen, host, kRoomy, Charset::Unicode);
  std::string shown;
  for (int row = 8; row <= 16; ++row) shown += Row(frame, row) + "\n";
  EXPECT_EQ(shown,
            "░░░░░░░░░░░░░░░░░░░░░░░┌─────── Diskette drives ───────┐░░░░░░░░░░░░░░░░░░░░░░░░\n"
            "░░░░░░░░░░░░░░░░░░░░░░░│ A: * 1 Program Disk 1 [ZOLT1] │░░░░░░░░░░░░░░░░░░░░░░░░\n"
            "░░░░░░░░░░░░░░░░░░░░░░░│ A:   2 Program Disk 2 [ZOLT2] │░░░░░░░░░░░░░░░░░░░░░░░░\n"
            "░░░░░░░░░░░░░░░░░░░░░░░│ A:   3 x                      │░░░░░░░░░░░░░░░░░░░░░░░░\n"
            "░░░░░░░░░░░░░░░░░░░░░░░│ A:   (empty)                  │░░░░░░░░░░░░░░░░░░░░░░░░\n"
            "░░░░░░░░░░░░░░░░░░░░░░░│ B:   1 spare                  │░░░░░░░░░░░░░░░░░░░░░░░░\n"
            "░░░░░░░░░░░░░░░░░░░░░░░│ B: * (empty)                  │░░░░░░░░░░░░░░░░░░░░░░░░\n"
            "░░░░░░░░░░░░░░░░░░░░░░░└─ Enter: put in   Esc: close ──┘░░░░░░░░░░░░░░░░░░░░░░░░\n"
            "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░\n");
  EXPECT_EQ(Attributes(frame, 9), "17x23 70x1 1Fx31 70x1 17x24");
  EXPECT_EQ(Attributes(frame, 10), "17x23 70x33 17x24");
  EXPECT_FALSE(frame.cursor.visible) << "the picker hides the program's cursor";
}

// Many media: the picker keeps within the screen, marks what lies beyond its rows and lines the
// numbers up; a wide name is cut by columns, keeping its label.
TEST(TextFrame, PickerScrollsWithMarksAndCutsWideNames) {
  DisketteDrive a{'A', 0, {}};
  for (int i = 1; i <= 35; ++i) a.media.push_back({"disk" + std::to_string(i), ""});
  std::string wide;
  for (int i = 0; i < 30; ++i) wide += "\xE6\x97\xA5";  // 日
  a.media[1] = {wide, "ZOLT2"};
  HostLayer host;
  host.drives = {a};
  DrivePicker picker(host.drives);
  host.picker = &picker;
  TextFrame frame = ComposeFrame(Screen(), host, kRoomy, Charset::Unicode);
  const std::string top = Row(frame, 2), bottom = Row(frame, 22);
  EXPECT_EQ(top.find("┌"), 2u) << top;
  EXPECT_EQ(Row(frame, 3),
            "  │ A: *  1 disk1                                                            │  ");
  // 56 columns for the name: 27 wide characters and the ellipsis; the blank after the label is
  // the column half a character would have taken.
  EXPECT_EQ(Row(frame, 4),
            "  │ A:    2 日日日日日日日日日日日日日日日日日日日日日日日日日日日… [ZOLT2]  │  ");
  EXPECT_EQ(Row(frame, 12),
            "  │ A:   10 disk10                                                           │  ");
  EXPECT_NE(bottom.find("─▼─┘"), std::string::npos) << bottom;
  EXPECT_EQ(top.find("▲"), std::string::npos) << top;

  picker.Key(0x4F00);  // End
  frame = ComposeFrame(Screen(), host, kRoomy, Charset::Unicode);
  EXPECT_NE(Row(frame, 2).find("─▲─┐"), std::string::npos) << Row(frame, 2);
  EXPECT_EQ(Row(frame, 22).find("▼"), std::string::npos);
  EXPECT_EQ(Row(frame, 21),
            "  │ A:   (empty)                                                             │  ");
  EXPECT_EQ(Row(frame, 20),
            "  │ A:   35 disk35                                                           │  ");
}

TEST(TextFrame, NoticeWrapsToTheTerminalAndNamesTheSizes) {
  const TextFrame narrow = ComposeFrame(Screen(), HostLayer{}, {8, 20}, Charset::Unicode);
  EXPECT_EQ(narrow.layout, FrameLayout::Notice);
  EXPECT_EQ(FrameText(narrow),
            "The screen needs    \n"
            "80×26 (80×25 without\n"
            "the status line);   \n"
            "this terminal is    \n"
            "20×8. Please enlarge\n"
            "it. Keys are ignored\n"
            "until then.         \n"
            "                    \n");
  EXPECT_FALSE(narrow.cursor.visible);
  EXPECT_EQ(narrow.At(0, 0).style, CellStyle{}) << "in the terminal's own colours";
  const TextFrame ascii = ComposeFrame(Screen(), HostLayer{}, {24, 80}, Charset::Ascii);
  EXPECT_EQ(Row(ascii, 0),
            "The screen needs 80x26 (80x25 without the status line); this terminal is 80x24. ");
  EXPECT_EQ(Row(ascii, 1),
            "Please enlarge it. Keys are ignored until then." + std::string(33, ' '));
  const TextFrame tiny = ComposeFrame(Screen(), HostLayer{}, {2, 5}, Charset::Unicode);
  EXPECT_EQ(FrameText(tiny), "The  \nscree\n");
}

// The looks of a cell follow the display: bit 7 blinks or brightens the background, a
// monochrome adapter underlines, intensifies and reverses.
TEST(TextFrame, MonochromeAndBlink) {
  ScreenImage screen = Screen({"ab"}, 0x9E);
  TextFrame frame = ComposeScreen(screen);
  EXPECT_EQ(frame.At(0, 0).style, (CellStyle{14, 1, false, false, false, true, false}));
  screen.display.blinkEnabled = false;
  frame = ComposeScreen(screen);
  EXPECT_EQ(frame.At(0, 0).style, (CellStyle{14, 9, false, false, false, false, false}));

  screen = Screen({"u"}, 0x81);
  screen.display.monochrome = true;
  frame = ComposeScreen(screen);
  EXPECT_EQ(frame.At(0, 0).style, (CellStyle{-1, -1, false, true, false, true, false}));
  EXPECT_TRUE(frame.monochrome);
  EXPECT_TRUE(frame.blinkEnabled);
}

TEST(TextFrame, CursorShapeAndPlace) {
  struct Case {
    uint8_t start, end;
    CursorShape shape;
  } cases[] = {
      {6, 7, CursorShape::Underline}, {11, 12, CursorShape::Underline},  // CGA, MDA
      {2, 5, CursorShape::Block},     {0, 7, CursorShape::Block},       {0, 13, CursorShape::Block},
  };
  for (const Case& c : cases) {
    ScreenImage screen = Screen();
    screen.display.cursorVisible = true;
    screen.display.cursorRow = 19;
    screen.display.cursorCol = 14;
    screen.display.cursorStart = c.start;
    screen.display.cursorEnd = c.end;
    const TextFrame frame = ComposeScreen(screen);
    EXPECT_EQ(frame.cursor, (FrameCursor{true, 19, 14, c.shape})) << int(c.start);
  }
}

// The painter sends only the cells two frames differ in: a highlight that moves down a row
// changes the old bar's cells and the new bar's, nothing else.
TEST(TextFrame, DifferenceOfAHighlightMove) {
  HostLayer host;
  host.drives = SampleDrives();
  ScreenImage screen = Screen({"", "", "", "", "", "  Copy Program Files", "  Install Display"});
  auto highlight = [&](int row, uint8_t attribute) {
    for (int col = 2; col < 22; ++col) screen.bytes[size_t(row * 80 + col) * 2 + 1] = attribute;
  };
  highlight(5, 0x1F);
  const TextFrame before = ComposeFrame(screen, host, kRoomy, Charset::Unicode);
  highlight(5, 0x07);
  highlight(6, 0x1F);
  const TextFrame after = ComposeFrame(screen, host, kRoomy, Charset::Unicode);
  std::vector<int> expected;
  for (int row : {5, 6})
    for (int col = 2; col < 22; ++col) expected.push_back(row * 80 + col);
  EXPECT_EQ(ChangedCells(&before, after), expected);
  EXPECT_TRUE(ChangedCells(&after, after).empty());
  EXPECT_EQ(ChangedCells(nullptr, after).size(), size_t(80 * 26));

  // A cell is the same when it looks the same: with blinking off, 07h and 87h differ (the
  // background brightens), a blank in 07h and one in 70h differ, but 00h and 08h on a
  // monochrome adapter are both blank.
  ScreenImage mono = Screen({"x"}, 0x00);
  mono.display.monochrome = true;
  const TextFrame hiddenA = ComposeScreen(mono);
  mono.bytes[1] = 0x08;
  const TextFrame hiddenB = ComposeScreen(mono);
  EXPECT_TRUE(ChangedCells(&hiddenA, hiddenB).empty());
}

TEST(TextFrame, AsciiWhereTheLocaleIsNoUtf8) {
  HostLayer host;
  host.drives = {DisketteDrive{'A', 0, {{"Disk \xC3\xA9t\xC3\xA9", "ZOLT1"}}}};
  const TextFrame frame = ComposeFrame(Screen({"\xC9\xCD\xBB \xB0\xB1\xB2\xDB \xFB \x82"}), host,
                                       kRoomy, Charset::Ascii);
  EXPECT_EQ(Row(frame, 0).substr(0, 14), "+=+ .:## * e  ");
  EXPECT_EQ(Row(frame, 25).substr(0, 25), " A: Disk ete [ZOLT1] 1/1 ");
  for (char32_t c : FrameText(frame)) EXPECT_LT(uint8_t(c), 0x80);
}

}  // namespace
}  // namespace host
