#include "installer/menu_prompt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow_machine.h"
#include "installer/run_ends.h"

namespace {

using dialogtest::kKeyWordDown;
using dialogtest::kKeyWordEnd;
using dialogtest::kKeyWordUp;
using flowtest::ScreenText;
using installertest::InstallerMachine;
using installertest::kKeyEnter;
using installertest::kKeyEsc;

constexpr uint8_t kNormalAttr = 0x70;   // the installer's dialog colours, role 0
constexpr uint8_t kCurrentAttr = 0x7E;  // and role 1
constexpr uint8_t kGreyedAttr = 0x73;   // and role 2

const char* const kHeaders[] = {"Select the device.", "Second header line.", nullptr};
const char* const kItems[] = {" Mouse", " Tablet", " Digitizer", " None", nullptr};

struct MenuMachine : InstallerMachine {
  MenuMachine() {
    Boot();
    SetUpScreen();
  }
};

TEST(MenuPrompt, FourItemsUnderTwoHeaderLinesAreLaidOutCellForCell) {
  MenuMachine m;
  std::string screen;
  m.WhenWaiting([&] {
    screen = ScreenText(m, 5, 19);
    EXPECT_EQ(m.Attr(12, 34), kCurrentAttr) << "the initial item is highlighted";
    EXPECT_EQ(m.Attr(11, 34), kNormalAttr);
    m.Press({kKeyEnter});
  });
  EXPECT_EQ(MenuPrompt("Pointing Devices", kHeaders, kItems, 1, nullptr), 1);
  EXPECT_EQ(screen,
            "   ╔════════════════════════════Pointing Devices═══════════════════════════╗\n"
            "   ║                                                                       ║\n"
            "   ║                          Select the device.                           ║\n"
            "   ║                          Second header line.                          ║\n"
            "   ║                                                                       ║\n"
            "   ║                             ╔Menu═════════╗                           ║\n"
            "   ║                             ║  Mouse      ║                           ║\n"
            "   ║                             ║► Tablet     ║                           ║\n"
            "   ║                             ║  Digitizer  ║                           ║\n"
            "   ║                             ║  None       ║                           ║\n"
            "   ║                             ╚═════════════╝                           ║\n"
            "   ║                                                                       ║\n"
            "   ║ Use the arrow keys to highlight the desired option and press 'Enter'. ║\n"
            "   ║                Press the 'Esc' key to exit this menu.                 ║\n"
            "   ╚═══════════════════════════════════════════════════════════════════════╝\n");
  for (int row = 0; row < 24; ++row) EXPECT_EQ(m.Row(row), "") << "the menu is gone: " << row;
}

TEST(MenuPrompt, ALongMenuShowsElevenRowsAndScrolls) {
  std::vector<std::string> names;
  std::vector<const char*> items;
  for (int i = 0; i < 12; ++i) names.push_back(" Device " + std::string(1, char('A' + i)));
  for (const std::string& name : names) items.push_back(name.c_str());
  items.push_back(nullptr);
  const char* const noHeaders[] = {nullptr};
  MenuMachine m;
  std::string screen;
  m.Press({kKeyWordEnd});
  m.WhenWaiting([&] {
    screen = ScreenText(m, 2, 21);
    m.Press({kKeyEnter});
  });
  EXPECT_EQ(MenuPrompt("Devices", noHeaders, items.data(), 0, nullptr), 11);
  // 19 rows high from row 2, with a list box of 12 rows that has scrolled to the last item.
  EXPECT_EQ(screen,
            "   ╔════════════════════════════════Devices════════════════════════════════╗\n"
            "   ║                                                                       ║\n"
            "   ║                                                                       ║\n"
            "   ║                             ╔Menu════════▲                            ║\n"
            "   ║                             ║  Device B  ▒                            ║\n"
            "   ║                             ║  Device C  ▒                            ║\n"
            "   ║                             ║  Device D  ▒                            ║\n"
            "   ║                             ║  Device E  ▒                            ║\n"
            "   ║                             ║  Device F  ▒                            ║\n"
            "   ║                             ║  Device G  ▒                            ║\n"
            "   ║                             ║  Device H  ▒                            ║\n"
            "   ║                             ║  Device I  ▒                            ║\n"
            "   ║                             ║  Device J  ▒                            ║\n"
            "   ║                             ║  Device K  ▒                            ║\n"
            "   ║                             ║► Device L  █                            ║\n"
            "   ║                             ╚════════════↓                            ║\n"
            "   ║                                                                       ║\n"
            "   ║ Use the arrow keys to highlight the desired option and press 'Enter'. ║\n"
            "   ║                Press the 'Esc' key to exit this menu.                 ║\n"
            "   ╚═══════════════════════════════════════════════════════════════════════╝\n");
}

TEST(MenuPrompt, ADisabledItemCanNeitherBeHighlightedNorChosenAndEscLeaves) {
  const uint8_t enabled[] = {1, 0, 1, 1};
  struct Case {
    std::vector<uint16_t> keys;
    int16_t chosen;
    size_t tones;
  } cases[] = {
      {{kKeyWordDown, kKeyEnter}, 2, 0},              // Down skips Tablet
      {{kKeyWordDown, kKeyWordUp, kKeyEnter}, 0, 0},  // and so does Up
      {{dialogtest::CharKey('t'), kKeyEnter}, 0, 2},  // typing its letter only beeps
      {{dialogtest::CharKey('d'), kKeyEnter}, 2, 0},
      {{kKeyWordDown, kKeyEsc}, kMenuLeft, 0},
      {{kKeyEsc}, kMenuLeft, 0},
  };
  for (const Case& c : cases) {
    MenuMachine m;
    m.WhenWaiting([&] {
      EXPECT_EQ(m.Attr(12, 34), kGreyedAttr);
      for (uint16_t key : c.keys) m.Press({key});
    });
    EXPECT_EQ(MenuPrompt("Pointing Devices", kHeaders, kItems, 0, enabled), c.chosen);
    EXPECT_EQ(m.machine().speaker().tones().size(), c.tones);
  }
}

}  // namespace
