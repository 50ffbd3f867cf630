// Message boxes as the user sees and answers them: golden screens of each kind, keys, button
// styles, the help hook, do-not-wait boxes and the restored screen.
#include "dialogs/message_box.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dialogs/choice_group.h"
#include "dialogs/dialog_fixture.h"
#include "screen/colours.h"

namespace {

using dialogtest::CharKey;
using dialogtest::DialogMachine;
using dialogtest::kKeyWordDown;
using dialogtest::kKeyWordEnd;
using dialogtest::kKeyWordEnter;
using dialogtest::kKeyWordEsc;
using dialogtest::kKeyWordF1;
using dialogtest::kKeyWordF2;
using dialogtest::kKeyWordHome;
using dialogtest::kKeyWordLeft;
using dialogtest::kKeyWordLineFeed;
using dialogtest::kKeyWordRight;
using dialogtest::kKeyWordTab;
using dialogtest::kKeyWordUp;

constexpr uint8_t kColour = kMessageColourSet;
// Colour set 14: normal, current, greyed (also the shadow), hot key; the screen as booted.
const std::map<uint8_t, char> kRoles = {
    {0x0F, 'n'}, {0x0E, 'c'}, {0x08, 's'}, {0x0B, 'h'}, {0x07, '.'}};

const char* const kOneLine[] = {"Insert the next disk.", nullptr};
const char* const kTwoLines[] = {"Replace the existing", "configuration file?", nullptr};

// The current button shows its (empty) help on the status line, which lies outside the box; the
// installer gives it no width, and so do the tests that compare whole screens.
void NoStatusLine() {
  SetStatusLine(0, 24, 0, 0);
}

// The screen while the box waits for a key that never comes.
std::string ShownWhileWaiting(DialogMachine& m, const std::function<void()>& open, int first,
                              int last) {
  EXPECT_THROW(open(), pc::KeyboardExhausted);
  return m.Text(first, last);
}

TEST(MessageBoxGolden, OkBox) {
  DialogMachine m;
  const std::string shown = ShownWhileWaiting(
      m, [] { MessageBoxOk(kOneLine, kColour, kTitleInformation); }, 8, 17);
  EXPECT_EQ(shown,
            "\n"
            "                       ╔═══════════════════════════════╗\n"
            "                       ║     Insert the next disk.     ║\n"
            "                       ║                               ║\n"
            "                       ║           ╔══════╗            ║\n"
            "                       ║           ║  Ok  ║            ║\n"
            "                       ║           ╚══════╝            ║\n"
            "                       ╚═════ For Your Information ════╝\n"
            "\n"
            "\n");
  EXPECT_EQ(m.AttrMap(15, 23, 57, kRoles), "nnnnnnhhhhhhhhhhhhhhhhhhhhhhnnnnnss");
  EXPECT_EQ(m.AttrMap(13, 34, 44, kRoles), "nccccccccnn");
  EXPECT_EQ(m.AttrMap(16, 23, 58, kRoles), "..sssssssssssssssssssssssssssssssss.");
}

TEST(MessageBoxGolden, OkCancelBox) {
  DialogMachine m;
  const std::string shown = ShownWhileWaiting(
      m, [] { MessageBoxOkCancel(kTwoLines, kColour, kTitleRequest); }, 9, 15);
  EXPECT_EQ(shown,
            "                       ╔══════════════════════════════╗\n"
            "                       ║     Replace the existing     ║\n"
            "                       ║     configuration file?      ║\n"
            "                       ║      ╔══════╗  ┌──────╖      ║\n"
            "                       ║      ║  Ok  ║  │Cancel║      ║\n"
            "                       ║      ╚══════╝  ╘══════╝      ║\n"
            "                       ╚══ Request for Information ═══╝\n");
  EXPECT_EQ(m.AttrMap(13, 30, 47, kRoles), "ccccccccnnnhnnnnnn");
}

TEST(MessageBoxGolden, TwoButtonBoxWithItsOwnLabels) {
  DialogMachine m;
  const char* const lines[] = {"Drive A: is not ready.", "", "~a?3Retry~a?? or quit?", nullptr};
  const uint16_t style = kTitleSystemError | (1 << kMessageCurrentShift) | (1 << kMessageEscShift);
  const std::string shown = ShownWhileWaiting(
      m, [&] { MessageBox2(lines, kColour, " Retry", " Quit ", style); }, 8, 16);
  EXPECT_EQ(shown,
            "                      ╔════════════════════════════════╗\n"
            "                      ║     Drive A: is not ready.     ║\n"
            "                      ║                                ║\n"
            "                      ║         Retry or quit?         ║\n"
            "                      ║       ┌──────╖  ╔══════╗       ║\n"
            "                      ║       │ Retry║  ║ Quit ║       ║\n"
            "                      ║       ╘══════╝  ╚══════╝       ║\n"
            "                      ╚═════════ System Error ═════════╝\n"
            "\n");
  EXPECT_EQ(m.AttrMap(11, 31, 44, kRoles), "nhhhhhnnnnnnnn");
  EXPECT_EQ(m.AttrMap(13, 30, 47, kRoles), "nnhnnnnnnncccccccc");
}

TEST(MessageBoxGolden, MessageWindow) {
  DialogMachine m;
  const char* const lines[] = {"Copying files ...", nullptr};
  const int16_t window = MessageWindowOpen(lines, kDialogColourSet, kTitlePleaseWait);
  EXPECT_EQ(window, 0);
  EXPECT_EQ(m.Text(8, 16),
            "\n"
            "                        ╔════════════════════════════╗\n"
            "                        ║     Copying files ...      ║\n"
            "                        ║                            ║\n"
            "                        ║                            ║\n"
            "                        ║                            ║\n"
            "                        ║                            ║\n"
            "                        ╚═══════ Please Wait ════════╝\n"
            "\n");
  // Title on the frame in the hot-key role of set 12, the frame in its normal role.
  EXPECT_EQ(m.AttrMap(15, 31, 45, {{0x70, 'n'}, {0x7B, 'h'}}), "nhhhhhhhhhhhhhn");
}

struct KeyCase {
  const char* what;
  std::vector<uint16_t> keys;
  int16_t answer;
  int beeps;
};

void ExpectAnswers(const std::function<int16_t()>& box, const std::vector<KeyCase>& cases) {
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    DialogMachine m;
    for (uint16_t key : c.keys) m.Press({key});
    m.Press({kKeyWordF2});  // never read: each answer must end the box on the keys before it
    EXPECT_EQ(box(), c.answer);
    EXPECT_EQ(m.ErrorBeeps(), c.beeps);
    EXPECT_EQ(m.KeysLeft(), 1u);
  }
}

TEST(MessageBoxKeys, OkCancel) {
  ExpectAnswers([] { return MessageBoxOkCancel(kTwoLines, kColour, kTitleRequest); },
                {
                    {"Enter on the first current button", {kKeyWordEnter}, kButtonOk, 0},
                    {"Esc", {kKeyWordEsc}, kButtonCancel, 0},
                    {"c", {CharKey('c')}, kButtonCancel, 0},
                    {"C", {CharKey('C')}, kButtonCancel, 0},
                    {"o", {CharKey('o')}, kButtonOk, 0},
                    {"Right, Enter", {kKeyWordRight, kKeyWordEnter}, kButtonCancel, 0},
                    {"Tab, Tab, Enter", {kKeyWordTab, kKeyWordTab, kKeyWordEnter}, kButtonOk, 0},
                    {"Down, Up, Left, Enter",
                     {kKeyWordDown, kKeyWordUp, kKeyWordLeft, kKeyWordEnter},
                     kButtonCancel,
                     0},
                    {"End, Enter", {kKeyWordEnd, kKeyWordEnter}, kButtonCancel, 0},
                    {"End, Home, Enter", {kKeyWordEnd, kKeyWordHome, kKeyWordEnter}, kButtonOk, 0},
                    {"line feed beeps", {kKeyWordLineFeed, kKeyWordEnter}, kButtonOk, 1},
                    {"F1 beeps", {kKeyWordF1, kKeyWordEnter}, kButtonOk, 1},
                    {"other keys beep", {CharKey('x'), CharKey('5'), kKeyWordEnter}, kButtonOk, 2},
                });
}

TEST(MessageBoxKeys, Ok) {
  ExpectAnswers([] { return MessageBoxOk(kOneLine, kColour, kTitleInformation); },
                {
                    {"Enter", {kKeyWordEnter}, kButtonOk, 0},
                    {"Esc", {kKeyWordEsc}, kButtonOk, 0},
                    {"line feed", {kKeyWordLineFeed}, kButtonOk, 0},
                    {"o", {CharKey('o')}, kButtonOk, 0},
                    {"Down", {kKeyWordDown}, kButtonOk, 0},
                    {"Up", {kKeyWordUp}, kButtonOk, 0},
                    {"Tab", {kKeyWordTab}, kButtonOk, 0},
                    {"Left", {kKeyWordLeft}, kButtonOk, 0},
                    {"c beeps", {CharKey('c'), kKeyWordEnter}, kButtonOk, 1},
                });
}

TEST(MessageBoxKeys, OkCancelTakesTheCurrentButtonFromTheStyleAndKeepsEscOnCancel) {
  // The caller's Esc and button count bits are replaced: Esc is always Cancel.
  const uint16_t style =
      kTitleRequest | (1 << kMessageCurrentShift) | kMessageEscMask | kMessageButtonCountMask;
  ExpectAnswers([=] { return MessageBoxOkCancel(kTwoLines, kColour, style); },
                {
                    {"Enter on Cancel", {kKeyWordEnter}, kButtonCancel, 0},
                    {"Esc", {kKeyWordLeft, kKeyWordEsc}, kButtonCancel, 0},
                });
}

TEST(MessageBoxKeys, AnUnavailableButtonIsSkippedAndItsKeyRefused) {
  const uint16_t style = kTitleRequest | (kMessageButtonUnavailable << 1);
  ExpectAnswers([=] { return MessageBoxOkCancel(kTwoLines, kColour, style); },
                {
                    {"Right stays", {kKeyWordRight, kKeyWordEnter}, kButtonOk, 0},
                    {"c beeps", {CharKey('c'), kKeyWordEnter}, kButtonOk, 1},
                    {"Esc beeps", {kKeyWordEsc, kKeyWordEnter}, kButtonOk, 1},
                });
  DialogMachine m;
  ShownWhileWaiting(
      m, [=] { MessageBoxOkCancel(kTwoLines, kColour, style); }, 0, 0);
  EXPECT_EQ(m.AttrMap(13, 40, 47, kRoles), "ssssssss");
}

TEST(MessageBoxKeys, TheEscButtonComesFromTheStyle) {
  const uint16_t style = (1 << kMessageEscShift);
  ExpectAnswers([=] { return MessageBox2(kTwoLines, kColour, "Yes", "No", style); },
                {
                    {"Esc on the second button", {kKeyWordEsc}, 1, 0},
                });
  const uint16_t none = (3 << kMessageEscShift);
  ExpectAnswers([=] { return MessageBox2(kTwoLines, kColour, "Yes", "No", none); },
                {
                    {"no button answers Esc", {kKeyWordEsc, CharKey('n')}, 1, 1},
                });
}

int16_t helpCalls = 0;
int16_t CountingHelp(int16_t, int16_t, int16_t) {
  ++helpCalls;
  return 1;
}

TEST(MessageBox, TheHelpHookIsOffWhileABoxRunsAndBackAfterIt) {
  DialogMachine m;
  SetHelpKeyHook(CountingHelp);
  helpCalls = 0;
  m.Press({kKeyWordF1, kKeyWordEnter});
  EXPECT_EQ(MessageBoxOk(kOneLine, kColour, kTitleInformation), kButtonOk);
  EXPECT_EQ(helpCalls, 0);
  EXPECT_EQ(m.ErrorBeeps(), 1);
  EXPECT_EQ(GetHelpKeyHook(), &CountingHelp);
  SetHelpKeyHook(nullptr);
}

TEST(MessageBox, ClosingPutsBackTheScreen) {
  DialogMachine m;
  NoStatusLine();
  m.FillPattern();
  const std::vector<uint16_t> before = m.Cells();
  m.Press({kKeyWordEsc});
  EXPECT_EQ(MessageBoxOkCancel(kTwoLines, kColour, kTitleRequest), kButtonCancel);
  EXPECT_EQ(m.Cells(), before);
  // The window slot and the reserved group are free again.
  m.Press({kKeyWordEnter});
  EXPECT_EQ(MessageBoxOk(kOneLine, kColour, kTitleInformation), kButtonOk);
  EXPECT_EQ(m.Cells(), before);
}

TEST(MessageBox, ADoNotWaitBoxIsRunAndClosedByItsCaller) {
  DialogMachine m;
  NoStatusLine();
  m.FillPattern();
  const std::vector<uint16_t> before = m.Cells();
  const int16_t group = MessageBoxOkCancel(kTwoLines, kColour, kTitleRequest | kMessageNoWait);
  EXPECT_EQ(group, kReservedChoiceGroup);
  EXPECT_EQ(m.Text(13, 30, 47), "║  Ok  ║  │Cancel║");
  EXPECT_EQ(m.KeysLeft(), 0u);

  m.Press({CharKey('c')});
  EXPECT_EQ(ChoiceGroupRun(group, 0), kNavChosen);
  int16_t current = -1;
  ChoiceGroupGetCurrent(group, &current);
  EXPECT_EQ(current, kButtonCancel);
  MessageWindowClose();
  EXPECT_EQ(m.Cells(), before);
  EXPECT_EQ(ChoiceGroupRun(group, 0), kNavNotApplicable);
}

TEST(MessageBox, TheMakersNoticeIsTitleFive) {
  DialogMachine m;
  const std::string notice = std::string(" ") + kMakerNoticeText + " ";
  ShownWhileWaiting(
      m, [] { MessageBoxOk(kOneLine, kColour, kTitleMakerNotice); }, 0, 0);
  EXPECT_NE(m.Text(15, 0, 79).find("═" + notice + "═"), std::string::npos) << m.Text(15, 15);
}

}  // namespace
