// How a dialog looks: golden screens of a menu and of an information panel, the title in the
// hot-key role, item contents (lists with their arrows, text box lines, unavailable items
// cleared), redrawn list rows, static texts kept inside the dialog, and a window that cannot open.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dialogs/choice_group.h"
#include "dialogs/choice_group_table.h"
#include "dialogs/dialog_fixture.h"
#include "dialogs/dialog_model.h"
#include "screen/colours.h"
#include "screen/windows.h"

namespace {

using dialogtest::DialogMachine;

constexpr uint8_t kColour = kDialogColourSet;
// Colour set 12 by role, the shadow and the screen as booted.
const std::map<uint8_t, char> kRoles = {{0x70, 'n'}, {0x7E, 'c'}, {0x73, 'g'},
                                        {0x7B, 'h'}, {0x08, 's'}, {0x07, '.'}};
const char* const kTasks[] = {"Copy Program Files",
                              "Install Pointing Device",
                              "Install Display Driver",
                              "Install Hardcopy Driver",
                              "Installation Summary",
                              "Return to DOS",
                              nullptr};

// The machine with no status line, which the current choice would otherwise blank on row 24.
class Screen : public DialogMachine {
 public:
  Screen() { SetStatusLine(0, 24, 0, 0); }
};

int16_t NewDialog(const char* title, uint8_t itemCapacity, uint16_t textCapacity,
                  uint8_t height = 14, uint8_t width = 50) {
  int16_t dialog = kNoDialog;
  EXPECT_EQ(DialogCreate(&dialog, title, 10, 3, height, width, itemCapacity, kColour, nullptr,
                         textCapacity, 0),
            kDialogOk);
  return dialog;
}

int16_t MainMenu() {
  const int16_t dialog = NewDialog(" Main Menu ", 3, 1);
  DialogAddList(dialog, " Tasks ", 2, 1, 6, 30, nullptr, kTasks, 0);
  DialogAddButton(dialog, " OK ", 36, 2, nullptr, 0);
  DialogAddButton(dialog, "Cancel", 36, 6, nullptr, 0);
  DialogSetText(dialog, 0, 2, 9, "Choose a ~a?3task~a?? and press Enter.");
  return dialog;
}

TEST(DialogDrawGolden, AMenuWithAListButtonsAndAText) {
  Screen m;
  ASSERT_EQ(DialogShow(MainMenu(), 0), kDialogOk);
  EXPECT_EQ(m.Text(2, 19),
            "\n"
            "          ╔═══════════════════ Main Menu ═══════════════════╗\n"
            "          ║ ╔ Tasks ══════════════════════╗                 ║\n"
            "          ║ ║►Copy Program Files          ║   ┌────╖        ║\n"
            "          ║ ║ Install Pointing Device     ║   │ OK ║        ║\n"
            "          ║ ║ Install Display Driver      ║   ╘════╝        ║\n"
            "          ║ ║ Install Hardcopy Driver     ║                 ║\n"
            "          ║ ║ Installation Summary        ║   ┌──────╖      ║\n"
            "          ║ ╚═════════════════════════════▼   │Cancel║      ║\n"
            "          ║                                   ╘══════╝      ║\n"
            "          ║ Choose a task and press Enter.                  ║\n"
            "          ║                                                 ║\n"
            "          ║                                                 ║\n"
            "          ║                                                 ║\n"
            "          ║                                                 ║\n"
            "          ╚═════════════════════════════════════════════════╝\n"
            "\n"
            "\n");
  // The title in the hot-key role; the current list's frame in the current role, its rows (it is
  // not entered) in the normal one; hot keys marked; the drop shadow.
  EXPECT_EQ(m.AttrMap(3, 8, 64, kRoles),
            "..nnnnnnnnnnnnnnnnnnnnhhhhhhhhhhhnnnnnnnnnnnnnnnnnnnn....");
  EXPECT_EQ(m.AttrMap(5, 8, 64, kRoles),
            "..nncnnnnnnnnnnnnnnnnnnnnnnnnnnnnncnnnnnnnnnnnnnnnnnnss..");
  EXPECT_EQ(m.AttrMap(6, 8, 64, kRoles),
            "..nncnnnnnnnnnnnnnnnnnnnnnnnnnnnnncnnnnnhnnnnnnnnnnnnss..");
  EXPECT_EQ(m.AttrMap(12, 8, 64, kRoles),
            "..nnnnnnnnnnnhhhhnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnss..");
  EXPECT_EQ(m.AttrMap(18, 8, 64, kRoles),
            "....sssssssssssssssssssssssssssssssssssssssssssssssssss..");
}

TEST(DialogDrawGolden, AnInformationPanelRewritesItsTextsAndLeavesNoTrace) {
  Screen m;
  m.FillPattern();
  const std::vector<uint16_t> before = m.Cells();
  const int16_t panel = NewDialog(" File Copying Status ", 0, 2, 5, 40);
  DialogSetText(panel, 0, 2, 2, "Copying:");
  ASSERT_EQ(DialogShow(panel, 0), kDialogOk);
  EXPECT_EQ(m.Text(3, 10, 50), "╔═════════ File Copying Status ═════════╗");
  EXPECT_EQ(m.Text(5, 10, 50), "║ Copying:" + std::string(30, ' ') + "║");

  DialogSetText(panel, 1, 12, 2, "ZOLT.EXE");
  EXPECT_EQ(DialogDrawText(panel, 1), kDialogOk);
  EXPECT_EQ(m.Text(5, 10, 50), "║ Copying:  ZOLT.EXE" + std::string(20, ' ') + "║");
  EXPECT_EQ(m.AttrMap(5, 21, 29, kRoles), "nnnnnnnnn");

  EXPECT_EQ(DialogDestroy(panel), kDialogOk);
  EXPECT_EQ(m.Cells(), before);
}

TEST(DialogDraw, TheTitleStandsOutWhateverItsOwnMarkup) {
  struct Case {
    const char* title;
    const char* row;    // columns 10-40 of the top frame line
    const char* attrs;  // the same columns by role
  };
  const Case cases[] = {
      {" Setup ", "╔═════════ Setup ═════════╗", "nnnnnnnnnnhhhhhhhnnnnnnnnnn"},
      {"~a?3 Setup ~a??", "╔═════════ Setup ═════════╗", "nnnnnnnnnnhhhhhhhnnnnnnnnnn"},
      {"~a?2Grey~a?? Set", "╔═════════Grey Set════════╗", "nnnnnnnnnngggghhhhnnnnnnnnn"},
      {"", "╔═════════════════════════╗", "nnnnnnnnnnnnnnnnnnnnnnnnnnn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Screen m;
    DialogShow(NewDialog(c.title, 0, 0, 4, 26), 0);
    EXPECT_EQ(m.Text(3, 10, 36), c.row);
    EXPECT_EQ(m.AttrMap(3, 10, 36, kRoles), c.attrs);
  }
}

TEST(DialogDraw, SettingAListRowRedrawsTheItemOfAShownDialog) {
  Screen m;
  const int16_t dialog = MainMenu();
  DialogShow(dialog, 1);
  const std::string buttons = m.Text(4, 44, 60);
  EXPECT_EQ(DialogSetListRow(dialog, " Tasks ", 5), kDialogOk);
  EXPECT_EQ(m.Text(4, 10),
            "          ║ ┌ Tasks ──────────────────────▲                 ║\n"
            "          ║ │ Install Pointing Device     │   ╔════╗        ║\n"
            "          ║ │ Install Display Driver      │   ║ OK ║        ║\n"
            "          ║ │ Install Hardcopy Driver     │   ╚════╝        ║\n"
            "          ║ │ Installation Summary        │                 ║\n"
            "          ║ │►Return to DOS               │   ┌──────╖      ║\n"
            "          ║ └─────────────────────────────┘   │Cancel║      ║\n");
  EXPECT_EQ(m.Text(4, 44, 60), buttons);
}

TEST(DialogDraw, SettingAListRowOfAClosedDialogDrawsNothing) {
  Screen m;
  const int16_t dialog = MainMenu();
  m.FillPattern();
  const std::vector<uint16_t> before = m.Cells();
  EXPECT_EQ(DialogSetListRow(dialog, " Tasks ", 5), kDialogOk);
  EXPECT_EQ(DialogDrawText(dialog, 0), kDialogOk);
  EXPECT_EQ(m.Cells(), before);
}

TEST(DialogDraw, UnavailableItemsShowAnEmptyGreyedBox) {
  char line[21] = "C:\\ZOLT";
  char* lines[] = {line};
  Screen m;
  const int16_t dialog = NewDialog(" Setup ", 3, 0);
  DialogAddList(dialog, "List", 2, 1, 4, 20, nullptr, kTasks, 0);
  DialogAddTextBox(dialog, "Dir", 2, 7, 2, 20, nullptr, lines, 1, 20, 0);
  DialogAddButton(dialog, " OK ", 36, 2, nullptr, 0);
  const Dialog& d = *UsedDialog(dialog);
  for (int16_t i : {0, 1}) UsedChoiceGroup(d.group)->choices[i].flags |= kChoiceUnavailable;
  DialogShow(dialog, 2);
  EXPECT_EQ(m.Text(4, 8),
            "          ║ ┌List───────────────┐                           ║\n"
            "          ║ │                   │             ╔════╗        ║\n"
            "          ║ │                   │             ║ OK ║        ║\n"
            "          ║ │                   │             ╚════╝        ║\n"
            "          ║ └───────────────────┘                           ║\n");
  EXPECT_EQ(m.Text(10, 10, 34), "║ ┌Dir────────────────┐  ");
  EXPECT_EQ(m.Text(11, 10, 34), "║ │                   │  ");
  for (int row : {5, 6, 7, 11}) EXPECT_EQ(m.AttrMap(row, 12, 32, kRoles), std::string(21, 'g'));
}

TEST(DialogDraw, TextBoxLinesFromTheEditorsOffsetInTheirRole) {
  char first[21] = "C:\\ZOLT\\PROGRAMS";
  char second[21] = "AB";
  char third[21] = "never shown";
  char* lines[] = {first, second, third};
  struct Case {
    const char* name;
    uint16_t flags;
    int16_t scroll;
    uint8_t editing;
    const char* rows;  // columns 12-24, rows 5-8
    char role;
  };
  const Case cases[] = {
      {"from the start", 0, 0, 0,
       "┌ Directory ─┐\n│C:\\ZOLT\\PROG│\n│AB          │\n└────────────┘\n", 'n'},
      {"scrolled sideways", 0, 3, 0,
       "┌ Directory ─┐\n│ZOLT\\PROGRAM│\n│            │\n└────────────┘\n", 'n'},
      {"while edited, without caption", kTextBoxNoCaption, 0, 1,
       "┌────────────┐\n│C:\\ZOLT\\PROG│\n│AB          │\n└────────────┘\n", 'c'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen m;
    const int16_t dialog = NewDialog(" Setup ", 2, 0);
    DialogAddButton(dialog, " OK ", 36, 2, nullptr, 0);
    DialogAddTextBox(dialog, " Directory ", 2, 2, 3, 13, nullptr, lines, 3, 20, c.flags);
    TextBoxControl& box = *UsedDialog(dialog)->items[1].textBox;
    box.field.scroll = c.scroll;
    box.editing = c.editing;
    DialogShow(dialog, 0);
    std::string rows;
    for (int row = 5; row <= 8; ++row) rows += m.Text(row, 12, 25) + "\n";
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(m.AttrMap(6, 13, 24, kRoles), std::string(12, c.role));
  }
}

TEST(DialogDraw, StaticTextsStayInsideTheDialog) {
  Screen m;
  m.FillPattern();
  const int16_t dialog = NewDialog(" Setup ", 0, 1, 4, 20);
  DialogSetText(dialog, 0, 15, 2, "a text far too long for the dialog");
  DialogShow(dialog, 0);
  EXPECT_EQ(m.Text(5, 25, 30), "a text");
  // Past the right frame column only the shadow's change shows.
  EXPECT_EQ(m.Char(5, 31), DialogMachine::PatternCell(5, 31) & 0xFF);
  EXPECT_EQ(m.Char(5, 40), DialogMachine::PatternCell(5, 40) & 0xFF);
  EXPECT_EQ(m.Cell(5, 40), DialogMachine::PatternCell(5, 40));
}

TEST(DialogDraw, AWindowThatCannotOpenLeavesTheDialogClosed) {
  Screen m;
  for (int i = 0; i < kMaxWindows; ++i) {
    int16_t handle = kNoWindow;
    OpenWindow(&handle, {0, 0}, {2, 2}, 0, kWindowNoSave, nullptr, nullptr, 0);
  }
  m.FillPattern();
  const std::vector<uint16_t> before = m.Cells();
  const int16_t dialog = MainMenu();
  EXPECT_EQ(DialogShow(dialog, 0), kDialogLayerError + kWindowTableFull);
  EXPECT_EQ(UsedDialog(dialog)->state, kDialogClosed);
  EXPECT_EQ(UsedDialog(dialog)->window, kNoWindow);
  EXPECT_EQ(m.Cells(), before);

  CloseWindow(0, 0);
  EXPECT_EQ(DialogShow(dialog, 0), kDialogOk);
  EXPECT_EQ(UsedDialog(dialog)->state, kDialogShown);
}

}  // namespace
