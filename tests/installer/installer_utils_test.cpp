#include "installer/installer_utils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/dialog_model.h"
#include "dialogs/dialog_stack.h"
#include "dosutil/system_services.h"
#include "installer/installer_settings.h"
#include "installer/run_ends.h"
#include "installer_machine.h"
#include "pc/interface/bios_keys.h"
#include "pc/interface/dos_functions.h"
#include "screen/colours.h"

namespace {

using installertest::InstallerMachine;
using installertest::kKeyEnter;
using installertest::kKeyEsc;

constexpr uint16_t kKeyX = pc::keys::PrintableKey('x');
constexpr uint16_t kKeyAltRightBracket = 0x1B00;  // extended, and its scan code is Esc's code

const char* const kLines[] = {"Insert the disk", nullptr};

// The attribute of the first character of text on the screen, or -1 when it is not shown.
int AttrOf(const InstallerMachine& m, const std::string& text) {
  for (int row = 0; row < installertest::kRows; ++row) {
    const size_t col = m.Row(row).find(text);
    if (col != std::string::npos) return m.Attr(row, int(col));
  }
  return -1;
}

// Every character and attribute of the screen.
std::vector<uint16_t> Screen(const InstallerMachine& m) {
  std::vector<uint16_t> cells;
  for (int row = 0; row < installertest::kRows; ++row)
    for (int col = 0; col < installertest::kColumns; ++col)
      cells.push_back(uint16_t(m.Char(row, col) | (m.Attr(row, col) << 8)));
  return cells;
}

TEST(CenterText, CentresInTheWidthFromTheDialogsCorner) {
  InstallerMachine m;
  m.Boot();
  int16_t dialog = kNoDialog;
  ASSERT_EQ(DialogCreate(&dialog, "Menu", 3, 2, 10, 72, 0, kInstallerDialogColour, nullptr, 2, 0),
            kDialogOk);
  CenterText(dialog, 0, 72, 1, "0123456789");
  CenterText(dialog, 1, 72, 4, std::string(80, 'w').c_str());
  const DialogText* texts = UsedDialog(dialog)->texts;
  EXPECT_EQ(texts[0].column, 3 + 31);
  EXPECT_EQ(texts[0].row, 2 + 1);
  EXPECT_EQ(texts[1].column, 3);
}

TEST(CurrentTask, StaysOnTheScreenUntilClosed) {
  InstallerMachine m;
  m.Boot();
  SetUpScreen();
  const std::vector<uint16_t> before = Screen(m);

  OpenCurrentTask("Copying Program Files");
  EXPECT_EQ(m.Row(2).find("Copying Program Files"), 29u);
  EXPECT_NE(m.Row(1).find("Current Task"), std::string::npos);
  EXPECT_EQ(m.Char(1, 27), 201);  // the frame spans columns 27 to 52
  EXPECT_EQ(m.Char(1, 52), 187);
  EXPECT_EQ(m.Char(1, 26), before[80 + 26] & 0xFF);
  EXPECT_NE(DialogTop(), kNoDialog);

  // A second window replaces the first: one close puts the whole screen back.
  OpenCurrentTask("Installing Display Driver");
  EXPECT_FALSE(m.Shows("Copying Program Files"));
  CloseCurrentTask();
  EXPECT_EQ(DialogTop(), kNoDialog);
  EXPECT_EQ(Screen(m), before);
  CloseCurrentTask();
  EXPECT_EQ(Screen(m), before);
}

TEST(PadRight, FillsOrCutsToTheWidth) {
  EXPECT_EQ(PadRight("Mouse", 8), "Mouse   ");
  EXPECT_EQ(PadRight("", 3), "   ");
  EXPECT_EQ(PadRight(std::string(30, 'a'), 25), std::string(25, 'a'));
  EXPECT_EQ(PadRight("Mouse", 0), "");
}

TEST(EscapePressed, TakesTheWaitingKeyWhateverItIs) {
  InstallerMachine m;
  m.Boot();
  EXPECT_EQ(EscapePressed(), 0);

  m.Press({kKeyX});
  EXPECT_EQ(EscapePressed(), 0);
  EXPECT_TRUE(m.machine().keyboard().empty());

  m.Press({kKeyEsc});
  EXPECT_EQ(EscapePressed(), 1);

  // An extended key goes whole: its scan code never comes back as a key of its own.
  m.Press({kKeyAltRightBracket});
  EXPECT_EQ(EscapePressed(), 0);
  m.Press({kKeyX});
  EXPECT_EQ(EscapePressed(), 0);
  EXPECT_TRUE(m.machine().keyboard().empty());
}

TEST(FileFound, FindsOrdinaryAndReadOnlyFilesOnly) {
  InstallerMachine m;
  m.c.Write("ZOLT40/ZOLT.INI", "x");
  std::filesystem::permissions(m.c.Write("ZOLT40/LOCKED.DAT", "x"),
                               std::filesystem::perms::owner_read);
  std::filesystem::create_directories(m.c.path() / "ZOLT40" / "DRIVERS");
  m.Boot();
  pc::Regs before;
  before.setAh(pc::kDosGetDta);
  DosCall(&before, &before);

  struct Case {
    const char* path;
    int16_t found;
  };
  const std::vector<Case> cases = {
      {"C:\\ZOLT40\\zolt.ini", 1}, {"C:\\ZOLT40\\LOCKED.DAT", 1}, {"C:\\ZOLT40\\*.INI", 1},
      {"C:\\ZOLT40\\DRIVERS", 0},  {"C:\\ZOLT40\\ABSENT", 0},     {"C:\\NOWHERE\\ZOLT.INI", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FileFound(c.path), c.found) << c.path;

  pc::Regs after;
  after.setAh(pc::kDosGetDta);
  DosCall(&after, &after);
  EXPECT_EQ(after.es, before.es);
  EXPECT_EQ(after.bx, before.bx);
}

TEST(AskOkCancel, AnswersOneForOkAndZeroForCancel) {
  InstallerMachine m;
  m.Boot();
  m.Press({kKeyEnter});
  EXPECT_EQ(AskOkCancel(kLines), 1);
  m.Press({kKeyEsc});
  EXPECT_EQ(AskOkCancel(kLines), 0);
  m.Press({kKeyEnter});
  EXPECT_EQ(ShowInfo(kLines), 0);
}

TEST(MessageBoxPatterns, ShowTheirTitlesInTheMessageColours) {
  struct Case {
    const char* name;
    std::function<void()> show;
    const char* title;
  };
  const std::vector<Case> cases = {
      {"AskOkCancel", [] { AskOkCancel(kLines); }, "Request for Information"},
      {"AskOkCancelStyled", [] { AskOkCancelStyled(4, kLines); }, "System Error"},
      {"ShowInfo", [] { ShowInfo(kLines); }, "For Your Information"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallerMachine m;
    m.Boot();
    EXPECT_THROW(c.show(), pc::KeyboardExhausted);
    EXPECT_TRUE(m.Shows(c.title));
    EXPECT_EQ(AttrOf(m, "Insert the disk"), ColourTable[kInstallerMessageColour * kColoursPerSet]);
  }
}

}  // namespace
