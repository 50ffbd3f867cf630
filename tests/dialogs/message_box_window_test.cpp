// The message window: its size from the lines, buttons and title, long texts cut by the window,
// one window at a time, and boxes that cannot get a window.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialogs/choice_group.h"
#include "dialogs/dialog_fixture.h"
#include "dialogs/message_box.h"
#include "dosutil/system_services.h"
#include "screen/colours.h"
#include "screen/markup.h"
#include "screen/windows.h"

namespace {

using dialogtest::DialogMachine;

constexpr uint8_t kColour = kMessageColourSet;
constexpr uint8_t kTopLeft = 201;
constexpr uint8_t kBottomRight = 188;

struct Frame {
  int left = -1, top = -1, right = -1, bottom = -1;
};

Frame FindFrame(DialogMachine& m) {
  Frame f;
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      if (m.Char(row, col) == kTopLeft && f.left < 0) f = {col, row, -1, -1};
      if (m.Char(row, col) == kBottomRight) {
        f.right = col;
        f.bottom = row;
      }
    }
  }
  return f;
}

uint16_t Buttons(int count) {
  return uint16_t(count << kMessageButtonCountShift);
}

TEST(MessageWindowGeometry, SizeComesFromTheLinesButtonsAndTitleWithinItsLimits) {
  static const std::string seventy(70, 'w');
  static const std::string forty(40, 'f');
  static const std::vector<std::string> many(25, "line");
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    uint16_t style;
    int width, height;
  };
  const std::string notice = std::string("~a?3 ") + kMakerNoticeText + " ~a??";
  const int noticeWidth = ClampInt(MaxInt(12, MarkupWidth(notice.c_str())), 30, 78);
  const Case cases[] = {
      {"one line, no title", {"Hello"}, 0, 30, 7},
      {"two buttons are 1 + 3 + 2 rows", {"Hello"}, Buttons(2), 30, 7},
      {"three buttons", {"Hello"}, Buttons(3), 40, 7},
      {"a 70-character line", {seventy}, 0, 78, 7},
      {"25 lines", many, 0, 30, 21},
      {"a wide line, three lines and a button", {forty, "b", "c"}, Buttons(1), 52, 8},
      {"markup is measured as shown", {"~n40-"}, kTitleRequest, 76, 7},
      {"no lines, the maker's notice", {}, kTitleMakerNotice, noticeWidth, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DialogMachine m;
    std::vector<const char*> lines;
    for (const std::string& line : c.lines) lines.push_back(line.c_str());
    lines.push_back(nullptr);
    EXPECT_EQ(MessageWindowOpen(lines.data(), kColour, c.style), 0);
    const Frame f = FindFrame(m);
    EXPECT_EQ(f.right - f.left + 1, c.width);
    EXPECT_EQ(f.bottom - f.top + 1, c.height);
    EXPECT_EQ(f.left, 39 - c.width / 2);
    EXPECT_EQ(f.top, 12 - c.height / 2);
  }
}

TEST(MessageWindowGeometry, TextBeyondTheWindowIsCutByIt) {
  DialogMachine m;
  const std::string wide(90, 'x');
  std::vector<std::string> texts;
  for (int i = 1; i <= 25; ++i) texts.push_back("line " + std::to_string(i));
  std::vector<const char*> lines = {wide.c_str()};
  for (const std::string& text : texts) lines.push_back(text.c_str());
  lines.push_back(nullptr);
  MessageWindowOpen(lines.data(), kColour, kTitleInformation);

  EXPECT_EQ(m.Text(3, 0, 79), "║" + std::string(76, 'x') + "║  ");
  EXPECT_NE(m.Text(21, 0, 79).find("line 18"), std::string::npos);
  EXPECT_EQ(m.Text(22, 0, 2), "╚══");
  EXPECT_EQ(m.Text(22, 77, 77), "╝");
  EXPECT_EQ(m.Text(23, 0, 79).find("line"), std::string::npos);
}

TEST(MessageWindow, OpeningAnotherClosesTheFirst) {
  DialogMachine m;
  m.FillPattern();
  const std::vector<uint16_t> before = m.Cells();
  const char* const first[] = {"The first of two windows, wide", nullptr};
  const char* const second[] = {"Second", nullptr};
  EXPECT_EQ(MessageWindowOpen(first, kColour, kTitlePleaseWait), 0);
  EXPECT_EQ(MessageWindowOpen(second, kColour, kTitlePleaseWait), 0);
  EXPECT_EQ(FindFrame(m).left, 39 - 15);
  EXPECT_EQ(m.Text(10, 0, 79).find("first"), std::string::npos);
  EXPECT_EQ(m.Cell(9, 20), before[9 * 80 + 20]);

  MessageWindowClose();
  EXPECT_EQ(m.Cells(), before);
  MessageWindowClose();
  EXPECT_EQ(m.Cells(), before);
}

// What keeps every window from opening, and how to take it back.
struct Shortage {
  const char* what;
  std::function<std::function<void()>(DialogMachine&)> take;
};

const Shortage kShortages[] = {
    {"no DOS memory",
     [](DialogMachine& m) -> std::function<void()> {
       auto blocks = m.ExhaustDosMemory();
       return [blocks] {
         for (pc::FarPtr block : blocks) DosFreeBlock(block);
       };
     }},
    {"every window slot taken",
     [](DialogMachine&) -> std::function<void()> {
       std::vector<int16_t> handles;
       for (int i = 0; i < kMaxWindows; ++i) {
         int16_t handle = kNoWindow;
         OpenWindow(&handle, {2, 2}, {4, 3}, 0, kWindowNoSave, nullptr, nullptr, 0);
         handles.push_back(handle);
       }
       return [handles] {
         for (int16_t handle : handles) CloseWindow(handle, 0);
       };
     }},
};

TEST(MessageBoxWithoutWindow, AnswersAsEscWouldWithoutShowingAnything) {
  const char* const lines[] = {"Overwrite the file?", nullptr};
  for (const Shortage& shortage : kShortages) {
    SCOPED_TRACE(shortage.what);
    DialogMachine m;
    SetStatusLine(0, 24, 0, 0);
    m.FillPattern();
    const std::function<void()> giveBack = shortage.take(m);
    const std::vector<uint16_t> before = m.Cells();
    m.Press({dialogtest::kKeyWordEnter});

    EXPECT_EQ(MessageWindowOpen(lines, kColour, kTitlePleaseWait), kNoWindow);
    MessageWindowClose();
    EXPECT_EQ(MessageBoxOkCancel(lines, kColour, kTitleRequest), kButtonCancel);
    EXPECT_EQ(MessageBoxOk(lines, kColour, kTitleRequest), kButtonOk);
    EXPECT_EQ(MessageBox2(lines, kColour, "Yes", "No", 0), 0);
    const uint16_t noEsc = 3 << kMessageEscShift | 1 << kMessageCurrentShift;
    EXPECT_EQ(MessageBox2(lines, kColour, "Yes", "No", noEsc), 1);
    EXPECT_EQ(MessageBoxOk(lines, kColour, kMessageNoWait), kReservedChoiceGroup);
    EXPECT_EQ(ChoiceGroupRun(kReservedChoiceGroup, 0), kNavNotApplicable);
    EXPECT_EQ(m.Cells(), before);
    EXPECT_EQ(m.KeysLeft(), 1u);

    giveBack();
    EXPECT_EQ(MessageBoxOkCancel(lines, kColour, kTitleRequest), kButtonOk);
    EXPECT_EQ(m.KeysLeft(), 0u);
  }
}

}  // namespace
