// The dialog model: the table and its statuses, creation and its failures, items with their
// default keys and ring of neighbours, replaced keys and links, list rows, values, text slots, and
// destruction.
#include "dialogs/dialog_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialogs/choice_group.h"
#include "dialogs/choice_group_table.h"
#include "dialogs/dialog_fixture.h"
#include "dialogs/pick_list.h"
#include "dosutil/system_services.h"
#include "screen/colours.h"

namespace {

using dialogtest::DialogMachine;

constexpr uint8_t kColour = kDialogColourSet;
const char* const kTasks[] = {"Copy Program Files", "Install Pointing Device",
                              "Install Display Driver", nullptr};

int16_t NewDialog(uint8_t itemCapacity, uint16_t textCapacity = 0,
                  DialogCloseHandler closeHandler = nullptr) {
  int16_t dialog = kNoDialog;
  EXPECT_EQ(DialogCreate(&dialog, "Main Menu", 10, 3, 14, 50, itemCapacity, kColour, closeHandler,
                         textCapacity, 0),
            kDialogOk);
  return dialog;
}

const Choice& ChoiceOf(const Dialog& d, int16_t index) {
  return UsedChoiceGroup(d.group)->choices[index];
}

struct Links {
  int16_t up, down, left, right;
  bool operator==(const Links&) const = default;
};

Links LinksOf(const Dialog& d, int16_t index) {
  const Choice& c = ChoiceOf(d, index);
  return {c.up, c.down, c.left, c.right};
}

std::string KeysOf(const Dialog& d, int16_t index) {
  char keys[kChoiceKeyBufferSize];
  ChoiceGetKeys(d.group, index, keys, nullptr, nullptr, nullptr, nullptr);
  return keys;
}

TEST(DialogTable, FiveSlotsTakenInOrderAndFreedByDestroy) {
  DialogMachine m;
  for (int16_t i = 0; i < kDialogSlots; ++i) EXPECT_EQ(NewDialog(1), i);
  int16_t dialog = 99;
  EXPECT_EQ(DialogCreate(&dialog, "Sixth", 0, 0, 5, 20, 1, kColour, nullptr, 0, 0),
            kDialogNoFreeSlot);
  EXPECT_EQ(dialog, kNoDialog);

  EXPECT_EQ(DialogDestroy(3), kDialogOk);
  EXPECT_EQ(UsedDialog(3), nullptr);
  EXPECT_EQ(NewDialog(1), 3);
}

TEST(DialogTable, EveryOperationChecksTheDialogNumber) {
  const std::vector<std::pair<const char*, std::function<uint16_t(int16_t)>>> operations = {
      {"destroy", [](int16_t d) { return DialogDestroy(d); }},
      {"set text", [](int16_t d) { return DialogSetText(d, 0, 1, 1, "x"); }},
      {"draw text", [](int16_t d) { return DialogDrawText(d, 0); }},
      {"add button", [](int16_t d) { return DialogAddButton(d, " OK ", 1, 1, nullptr, 0); }},
      {"add list", [](int16_t d) { return DialogAddList(d, "L", 1, 1, 4, 9, nullptr, kTasks, 0); }},
      {"add text box",
       [](int16_t d) { return DialogAddTextBox(d, "T", 1, 1, 2, 9, nullptr, nullptr, 0, 8, 0); }},
      {"set item keys",
       [](int16_t d) {
         return DialogSetItemKeys(d, "T", "T", nullptr, nullptr, nullptr, nullptr);
       }},
      {"set list row", [](int16_t d) { return DialogSetListRow(d, "L", 0); }},
      {"enable row", [](int16_t d) { return DialogEnableListRow(d, "L", 0); }},
      {"disable row", [](int16_t d) { return DialogDisableListRow(d, "L", 0); }},
      {"get value", [](int16_t d) { return DialogGetValue(d, "L"); }},
      {"show", [](int16_t d) { return DialogShow(d, 0); }},
      {"draw", [](int16_t d) { return DialogDraw(d); }},
      {"draw item", [](int16_t d) { return DialogDrawItem(d, 0); }},
  };
  struct Case {
    int16_t number;
    uint16_t status;
  };
  for (const auto& [name, operation] : operations) {
    for (Case c : {Case{17, kDialogBadNumber}, Case{-1, kDialogBadNumber},
                   Case{16, kDialogNotInUse}, Case{5, kDialogNotInUse}, Case{1, kDialogNotInUse}}) {
      SCOPED_TRACE(testing::Message() << name << " on " << c.number);
      DialogMachine m;
      NewDialog(2);
      EXPECT_EQ(operation(c.number), c.status);
    }
  }
  DialogMachine m;
  EXPECT_EQ(DialogResult(17), int16_t(kDialogBadNumber));
  EXPECT_EQ(DialogResult(9), int16_t(kDialogNotInUse));
}

int16_t CloseHandlerAnswer() {
  return 42;
}

TEST(DialogCreate, StoresTheRecordAndTheGroupRectangle) {
  DialogMachine m;
  const int16_t dialog = NewDialog(3, 2, CloseHandlerAnswer);
  const Dialog& d = *UsedDialog(dialog);
  EXPECT_STREQ(d.title, "Main Menu");
  EXPECT_EQ(d.itemCount, 0);
  EXPECT_EQ(d.colour, kColour);
  EXPECT_EQ(d.state, kDialogClosed);
  EXPECT_EQ(d.result, 0);
  EXPECT_EQ(d.below, kNoDialog);
  EXPECT_EQ(d.window, -1);
  EXPECT_EQ(d.closeHandler, CloseHandlerAnswer);
  EXPECT_EQ(d.textCapacity, 2);
  ASSERT_NE(d.texts, nullptr);
  EXPECT_EQ(d.texts[1].text, nullptr);

  const ChoiceGroup& g = *UsedChoiceGroup(d.group);
  EXPECT_EQ(g.count, 3);
  EXPECT_EQ(g.colour, kColour);
  EXPECT_EQ(g.left, 10);
  EXPECT_EQ(g.top, 3);
  EXPECT_EQ(g.right, 60);
  EXPECT_EQ(g.bottom, 17);
}

TEST(DialogCreate, NoItemsNoTextsAndNoTitleAreValid) {
  DialogMachine m;
  int16_t dialog = kNoDialog;
  ASSERT_EQ(DialogCreate(&dialog, nullptr, 0, 0, 4, 20, 0, kColour, nullptr, 0, 0), kDialogOk);
  const Dialog* d = UsedDialog(dialog);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->texts, nullptr);
  EXPECT_EQ(DialogAddButton(dialog, " OK ", 1, 1, nullptr, 0), kDialogFull);
  // The slot is in use: the next dialog goes elsewhere.
  EXPECT_EQ(NewDialog(1), dialog + 1);
  EXPECT_EQ(DialogDestroy(dialog), kDialogOk);
}

TEST(DialogCreate, AllocationFailuresGiveBackWhatTheCallTook) {
  DialogMachine m;
  // A one-paragraph hole in otherwise full memory: room for an empty item array, no more.
  const pc::FarPtr hole = DosAllocBytes(0);
  auto blocks = m.ExhaustDosMemory();
  int16_t dialog = 99;
  EXPECT_EQ(DialogCreate(&dialog, "D", 0, 0, 4, 20, 0, kColour, nullptr, 3, 0), kDialogNoMemory);
  EXPECT_EQ(dialog, kNoDialog);
  EXPECT_EQ(UsedDialog(0), nullptr);

  // The texts fail, and the item block taken before them comes back.
  DosFreeBlock(hole);
  EXPECT_EQ(DialogCreate(&dialog, "D", 0, 0, 4, 20, 0, kColour, nullptr, 3, 0), kDialogNoMemory);
  const pc::FarPtr again = DosAllocBytes(0);
  EXPECT_FALSE(again.IsNull());
  DosFreeBlock(again);

  for (pc::FarPtr block : blocks) DosFreeBlock(block);
  EXPECT_EQ(NewDialog(1), 0);
}

TEST(DialogCreate, AFullChoiceGroupTableIsReportedFromItsLayer) {
  DialogMachine m;
  for (int i = 0; i < kChoiceGroupSlots; ++i) {
    int16_t group = kNoChoiceGroup;
    ChoiceGroupCreate(&group, 1, kColour, 0, 0, 1, 1);
  }
  int16_t dialog = 99;
  EXPECT_EQ(DialogCreate(&dialog, "D", 0, 0, 4, 20, 1, kColour, nullptr, 1, 0),
            kDialogLayerError + kChoiceNoFreeSlot);
  EXPECT_EQ(dialog, kNoDialog);
  EXPECT_EQ(UsedDialog(0), nullptr);
}

int16_t ButtonAction() {
  return -1;
}

TEST(DialogItems, AButtonIsItsLabelInARaisedBox) {
  DialogMachine m;
  const int16_t dialog = NewDialog(2);
  ASSERT_EQ(DialogAddButton(dialog, "~a?3 OK ~a??", 4, 11, ButtonAction, 0x0007), kDialogOk);
  const Dialog& d = *UsedDialog(dialog);
  EXPECT_EQ(d.itemCount, 1);
  const Choice& c = ChoiceOf(d, 0);
  EXPECT_EQ(c.x, 14);
  EXPECT_EQ(c.y, 14);
  EXPECT_EQ(c.x2, 19);  // a label 4 columns wide
  EXPECT_EQ(c.y2, 16);
  EXPECT_EQ(c.flags, kChoiceRaised);
  EXPECT_EQ(d.items[0].kind, kItemButton);
  EXPECT_STREQ(d.items[0].name, "~a?3 OK ~a??");
  EXPECT_EQ(d.items[0].action, ButtonAction);
  EXPECT_EQ(d.items[0].flags, 0x0007);
}

TEST(DialogItems, ItemsBeyondTheCapacityAreRefusedAndChangeNothing) {
  DialogMachine m;
  const int16_t dialog = NewDialog(2);
  DialogAddButton(dialog, " OK ", 4, 11, nullptr, 0);
  DialogAddButton(dialog, "Cancel", 14, 11, nullptr, 0);
  const Dialog& d = *UsedDialog(dialog);
  const Links first = LinksOf(d, 0);
  EXPECT_EQ(DialogAddButton(dialog, " Help ", 24, 11, nullptr, 0), kDialogFull);
  EXPECT_EQ(DialogAddList(dialog, "L", 1, 1, 4, 9, nullptr, kTasks, 0), kDialogFull);
  EXPECT_EQ(DialogAddTextBox(dialog, "T", 1, 1, 2, 9, nullptr, nullptr, 0, 8, 0), kDialogFull);
  EXPECT_EQ(d.itemCount, 2);
  EXPECT_EQ(LinksOf(d, 0), first);
  EXPECT_EQ(UsedPickList(0), nullptr);
}

TEST(DialogItems, ItemsFormARingInCreationOrder) {
  struct Case {
    int count;
    std::vector<Links> links;
  };
  const Case cases[] = {
      {1, {{0, 0, 0, 0}}},
      {2, {{1, 1, 1, 1}, {0, 0, 0, 0}}},
      {3, {{2, 1, 2, 1}, {0, 2, 0, 2}, {1, 0, 1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    DialogMachine m;
    const int16_t dialog = NewDialog(3);
    const char* const names[] = {"First", "Second", "Third"};
    for (int i = 0; i < c.count; ++i) DialogAddButton(dialog, names[i], 2, 2, nullptr, 0);
    const Dialog& d = *UsedDialog(dialog);
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(LinksOf(d, int16_t(i)), c.links[i]) << i;
  }
}

TEST(DialogItems, DownFromTheLastItemGoesToTheFirst) {
  DialogMachine m;
  const int16_t dialog = NewDialog(2);
  DialogAddButton(dialog, " OK ", 4, 11, nullptr, 0);
  DialogAddButton(dialog, "Cancel", 14, 11, nullptr, 0);
  const Dialog& d = *UsedDialog(dialog);
  ChoiceGroupSetCurrent(d.group, 1, 0, 1, kDialogGroupStyle);
  EXPECT_EQ(ChoiceGroupKey(d.group, kKeyDown, kModeSilent | kModeNoDraw), kNavMoved);
  EXPECT_EQ(UsedChoiceGroup(d.group)->current, 0);
  EXPECT_EQ(ChoiceGroupKey(d.group, kKeyUp, kModeSilent | kModeNoDraw), kNavMoved);
  EXPECT_EQ(UsedChoiceGroup(d.group)->current, 1);
}

TEST(DialogItems, TheHotKeyIsTheFirstNonBlankOfTheNameAsWritten) {
  DialogMachine m;
  const int16_t dialog = NewDialog(3);
  DialogAddButton(dialog, " OK ", 4, 11, nullptr, 0);
  DialogAddButton(dialog, "cancel", 14, 11, nullptr, 0);
  DialogAddList(dialog, "   ", 1, 1, 4, 9, nullptr, kTasks, 0);
  const Dialog& d = *UsedDialog(dialog);
  EXPECT_EQ(KeysOf(d, 0), "O");
  EXPECT_EQ(ChoiceOf(d, 0).markPos, 2);
  EXPECT_EQ(KeysOf(d, 1), "c");
  EXPECT_EQ(ChoiceOf(d, 1).markPos, 0);
  EXPECT_EQ(KeysOf(d, 2), "");
  // A lower-case key never matches: typed letters are compared in upper case.
  ChoiceGroupSetCurrent(d.group, 0, 0, 2, kDialogGroupStyle);
  EXPECT_EQ(ChoiceGroupKey(d.group, 'c', kModeSilent | kModeNoDraw), kNavNoMatch);
}

TEST(DialogItemKeys, KeysAndNeighboursAreReplacedByName) {
  DialogMachine m;
  const int16_t dialog = NewDialog(3);
  DialogAddButton(dialog, " OK ", 4, 11, nullptr, 0);
  DialogAddButton(dialog, " Cancel ", 14, 11, nullptr, 0);
  DialogAddButton(dialog, " Help ", 24, 11, nullptr, 0);
  const Dialog& d = *UsedDialog(dialog);

  EXPECT_EQ(DialogSetItemKeys(dialog, " Cancel ", "cC\033", " Help ", "nothing", nullptr, " OK "),
            kDialogOk);
  EXPECT_EQ(KeysOf(d, 1), "cC\033");
  EXPECT_EQ(ChoiceOf(d, 1).markPos, 2);
  EXPECT_EQ(LinksOf(d, 1), (Links{2, kLinkNone, 0, 0}));

  // Esc is now a hot key of Cancel.
  ChoiceGroupSetCurrent(d.group, 0, 0, 2, kDialogGroupStyle);
  EXPECT_EQ(ChoiceGroupKey(d.group, kKeyEsc, kModeSilent | kModeNoDraw), kNavChosen);
  EXPECT_EQ(UsedChoiceGroup(d.group)->current, 1);

  // Null keys keep the keys and the links still change.
  EXPECT_EQ(DialogSetItemKeys(dialog, " Cancel ", nullptr, nullptr, " OK ", nullptr, nullptr),
            kDialogOk);
  EXPECT_EQ(KeysOf(d, 1), "cC\033");
  EXPECT_EQ(LinksOf(d, 1), (Links{2, 0, 0, 0}));
  // Four keys or more are refused without a report, and nothing changes: neither the keys, nor
  // their mark, nor a single link.
  for (const char* keys : {"abcd", "HELP!"}) {
    SCOPED_TRACE(keys);
    EXPECT_EQ(DialogSetItemKeys(dialog, " Cancel ", keys, " OK ", " Help ", " Help ", " Help "),
              kDialogOk);
    EXPECT_EQ(KeysOf(d, 1), "cC\033");
    EXPECT_EQ(ChoiceOf(d, 1).markPos, 2);
    EXPECT_EQ(LinksOf(d, 1), (Links{2, 0, 0, 0}));
  }

  // An unknown item changes nothing and is no error.
  EXPECT_EQ(DialogSetItemKeys(dialog, "Cancel", "X", " OK ", " OK ", " OK ", " OK "), kDialogOk);
  EXPECT_EQ(LinksOf(d, 1), (Links{2, 0, 0, 0}));
}

TEST(DialogItems, ItemsAreFoundByTheirExactName) {
  DialogMachine m;
  const int16_t dialog = NewDialog(3);
  DialogAddButton(dialog, " OK ", 4, 11, nullptr, 0);
  DialogAddButton(dialog, " ok ", 14, 11, nullptr, 0);
  DialogAddButton(dialog, " OK ", 24, 11, nullptr, 0);
  const Dialog& d = *UsedDialog(dialog);
  EXPECT_EQ(DialogFindItem(d, " OK "), 0);
  EXPECT_EQ(DialogFindItem(d, " ok "), 1);
  EXPECT_EQ(DialogFindItem(d, "OK"), kNoItem);
  EXPECT_EQ(DialogFindItem(d, nullptr), kNoItem);
}

TEST(DialogLists, AListSharesItsChoicesBoxAndStartsUnfocused) {
  struct Case {
    uint16_t flags;
    uint16_t mode;
  };
  for (Case c :
       {Case{0, kListUnfocused}, Case{0x0100, kListUnfocused | kListViewOnly | kListNoPointer},
        Case{0x0200, kListUnfocused | kListViewOnly | kListNoPointer}}) {
    SCOPED_TRACE(c.flags);
    DialogMachine m;
    const int16_t dialog = NewDialog(1);
    ASSERT_EQ(DialogAddList(dialog, " Tasks ", 2, 1, 6, 30, nullptr, kTasks, c.flags), kDialogOk);
    const Dialog& d = *UsedDialog(dialog);
    const Choice& choice = ChoiceOf(d, 0);
    EXPECT_EQ(choice.flags, kChoiceTextOnFrame);
    EXPECT_EQ(choice.x, 12);
    EXPECT_EQ(choice.y, 4);
    EXPECT_EQ(choice.x2, 42);
    EXPECT_EQ(choice.y2, 10);
    EXPECT_EQ(d.items[0].kind, kItemList);
    const PickList& l = *UsedPickList(d.items[0].list);
    EXPECT_EQ(l.count, 3);
    EXPECT_EQ(l.colour, kColour);
    EXPECT_EQ(l.textLeft, 13);
    EXPECT_EQ(l.textTop, 5);
    EXPECT_EQ(l.textRight, 41);
    EXPECT_EQ(l.textBottom, 9);
    EXPECT_EQ(l.flags, c.mode);
  }
}

TEST(DialogLists, AFullListTableIsReportedAndTheDialogUnchanged) {
  DialogMachine m;
  for (int i = 0; i < kPickListSlots; ++i) {
    int16_t list = kNoPickList;
    PickListCreate(&list, kTasks, kColour, 0, 0, 5, 20);
  }
  const int16_t dialog = NewDialog(2);
  DialogAddButton(dialog, " OK ", 4, 11, nullptr, 0);
  const Dialog& d = *UsedDialog(dialog);
  EXPECT_EQ(DialogAddList(dialog, " Tasks ", 2, 1, 6, 30, nullptr, kTasks, 0),
            kDialogLayerError + kPickListNoFreeSlot);
  EXPECT_EQ(d.itemCount, 1);
  EXPECT_EQ(LinksOf(d, 0), (Links{0, 0, 0, 0}));
  EXPECT_EQ(ChoiceOf(d, 1).text, nullptr);
}

TEST(DialogLists, RowsValuesAndErrors) {
  DialogMachine m;
  const int16_t dialog = NewDialog(2);
  DialogAddButton(dialog, " OK ", 40, 11, nullptr, 0);
  DialogAddList(dialog, " Tasks ", 2, 1, 6, 30, nullptr, kTasks, 0);
  EXPECT_EQ(DialogGetValue(dialog, " Tasks "), 0);
  EXPECT_EQ(DialogSetListRow(dialog, " Tasks ", 2), kDialogOk);
  EXPECT_EQ(DialogGetValue(dialog, " Tasks "), 2);
  EXPECT_EQ(DialogGetValue(dialog, " OK "), 0);
  EXPECT_EQ(DialogGetValue(dialog, "Tasks"), kDialogNoSuchItem);

  EXPECT_EQ(DialogDisableListRow(dialog, " Tasks ", 1), kDialogOk);
  uint16_t flags = 0;
  const int16_t list = UsedDialog(dialog)->items[1].list;
  PickListGetRowFlags(list, 1, &flags);
  EXPECT_EQ(flags, kRowUnavailable);
  EXPECT_EQ(DialogSetListRow(dialog, " Tasks ", 1), kDialogLayerError + kPickListBadRow);
  EXPECT_EQ(DialogGetValue(dialog, " Tasks "), 2);
  EXPECT_EQ(DialogEnableListRow(dialog, " Tasks ", 1), kDialogOk);
  EXPECT_EQ(DialogSetListRow(dialog, " Tasks ", 1), kDialogOk);

  EXPECT_EQ(DialogSetListRow(dialog, " Tasks ", 3), kDialogLayerError + kPickListBadRow);
  EXPECT_EQ(DialogDisableListRow(dialog, " Tasks ", 9), kDialogLayerError + kPickListBadRow);
  // Only list items have rows.
  EXPECT_EQ(DialogSetListRow(dialog, " OK ", 0), kDialogNoSuchItem);
  EXPECT_EQ(DialogEnableListRow(dialog, " OK ", 0), kDialogNoSuchItem);
  EXPECT_EQ(DialogDisableListRow(dialog, "none", 0), kDialogNoSuchItem);
}

TEST(DialogTextBoxes, TheControlDescribesTheBoxAndItsEditor) {
  struct Case {
    uint16_t flags;
    const char* caption;
    uint8_t insert;
  };
  for (Case c : {Case{0, " Directory ", 1}, Case{kTextBoxNoCaption | kTextBoxOverwrite |
                                                     kTextBoxEnterLeaves | kTextBoxNoScrollBar,
                                                 "", 0}}) {
    SCOPED_TRACE(c.flags);
    DialogMachine m;
    char first[21] = "\\APP";
    char second[21] = "";
    char* lines[] = {first, second};
    const int16_t dialog = NewDialog(2);
    DialogAddButton(dialog, " OK ", 40, 11, nullptr, 0);
    ASSERT_EQ(
        DialogAddTextBox(dialog, " Directory ", 3, 2, 3, 22, ButtonAction, lines, 2, 20, c.flags),
        kDialogOk);
    const Dialog& d = *UsedDialog(dialog);
    EXPECT_STREQ(ChoiceOf(d, 1).text, c.caption);
    EXPECT_EQ(ChoiceOf(d, 1).flags, kChoiceTextOnFrame);
    EXPECT_EQ(KeysOf(d, 1), "D");
    const DialogItem& item = d.items[1];
    EXPECT_EQ(item.kind, kItemTextBox);
    EXPECT_STREQ(item.name, " Directory ");
    ASSERT_NE(item.textBox, nullptr);
    const TextBoxControl& t = *item.textBox;
    EXPECT_EQ(t.textLeft, 14);
    EXPECT_EQ(t.textTop, 6);
    EXPECT_EQ(t.textRight, 34);
    EXPECT_EQ(t.rowLimit, 8);
    EXPECT_EQ(t.visible, 2);
    EXPECT_EQ(t.lines, lines);
    EXPECT_EQ(t.lineCount, 2);
    EXPECT_EQ(t.lineLength, 20);
    EXPECT_EQ(t.current, 0);
    EXPECT_EQ(t.top, 0);
    EXPECT_EQ(t.colour, kColour);
    EXPECT_EQ(t.flags, c.flags);
    EXPECT_EQ(t.itemIndex, 1);
    EXPECT_EQ(t.dialog, dialog);
    EXPECT_EQ(t.field.row, 6);
    EXPECT_EQ(t.field.col, 14);
    EXPECT_EQ(t.field.width, 21);
    EXPECT_EQ(t.field.length, 20);
    EXPECT_EQ(t.field.text, first);
    EXPECT_EQ(t.field.result, first);
    EXPECT_EQ(t.field.tabStep, kTextBoxTabStep);
    EXPECT_EQ(t.field.insert, c.insert);
    EXPECT_EQ(t.field.doneAttr, ColourTable[ColourIndex(kColour, kColourCurrent)]);
    EXPECT_EQ(t.field.editAttr, ColourTable[ColourIndex(kColour, kColourCurrent)]);
    EXPECT_EQ(t.field.owner, &t);
    EXPECT_EQ(DialogGetValue(dialog, " Directory "), 0);
  }
}

TEST(DialogTextBoxes, NoMemoryForTheControlLeavesTheDialogUnchanged) {
  DialogMachine m;
  char line[9] = "";
  char* lines[] = {line};
  const int16_t dialog = NewDialog(2);
  DialogAddButton(dialog, " OK ", 40, 11, nullptr, 0);
  auto blocks = m.ExhaustDosMemory();
  EXPECT_EQ(DialogAddTextBox(dialog, "Name", 3, 2, 2, 10, nullptr, lines, 1, 8, 0),
            kDialogNoMemory);
  const Dialog& d = *UsedDialog(dialog);
  EXPECT_EQ(d.itemCount, 1);
  EXPECT_EQ(LinksOf(d, 0), (Links{0, 0, 0, 0}));
  for (pc::FarPtr block : blocks) DosFreeBlock(block);
  EXPECT_EQ(DialogAddTextBox(dialog, "Name", 3, 2, 2, 10, nullptr, lines, 1, 8, 0), kDialogOk);
}

TEST(DialogTexts, SlotsHoldAbsolutePositionsWithinTheCapacity) {
  DialogMachine m;
  const int16_t dialog = NewDialog(0, 2);
  EXPECT_EQ(DialogSetText(dialog, 1, 4, 2, "Files:"), kDialogOk);
  const DialogText& t = UsedDialog(dialog)->texts[1];
  EXPECT_EQ(t.column, 14);
  EXPECT_EQ(t.row, 5);
  EXPECT_EQ(t.kind, 0);
  EXPECT_STREQ(t.text, "Files:");
  EXPECT_EQ(DialogSetText(dialog, 2, 4, 2, "beyond"), kDialogFull);
  EXPECT_EQ(DialogDrawText(dialog, 2), kDialogFull);
  EXPECT_EQ(DialogSetText(NewDialog(0, 0), 0, 0, 0, "none"), kDialogFull);
}

TEST(DialogDestroy, GivesBackTheGroupListsControlsAndRecords) {
  DialogMachine m;
  char line[9] = "";
  char* lines[] = {line};
  // What DOS can give before the dialog exists.
  auto probe = m.ExhaustDosMemory();
  const size_t freeBlocks = probe.size();
  for (pc::FarPtr block : probe) DosFreeBlock(block);

  const int16_t dialog = NewDialog(4, 2);
  DialogAddList(dialog, "One", 2, 1, 6, 20, nullptr, kTasks, 0);
  DialogAddList(dialog, "Two", 24, 1, 6, 20, nullptr, kTasks, 0);
  DialogAddTextBox(dialog, "Name", 3, 9, 2, 10, nullptr, lines, 1, 8, 0);
  DialogAddButton(dialog, " OK ", 40, 11, nullptr, 0);
  EXPECT_EQ(DialogDestroy(dialog), kDialogOk);
  EXPECT_EQ(UsedDialog(dialog), nullptr);
  EXPECT_EQ(DialogDestroy(dialog), kDialogNotInUse);
  EXPECT_EQ(UsedPickList(0), nullptr);
  EXPECT_EQ(UsedPickList(1), nullptr);
  EXPECT_EQ(UsedChoiceGroup(0), nullptr);

  auto after = m.ExhaustDosMemory();
  EXPECT_EQ(after.size(), freeBlocks);
  for (pc::FarPtr block : after) DosFreeBlock(block);
}

int closeCalls = 0;
int16_t CountingCloseHandler() {
  ++closeCalls;
  return 7;
}

TEST(DialogDestroy, AShownDialogIsClosedFirstWithResultCancelled) {
  struct Case {
    DialogCloseHandler handler;
    int16_t result;
    int calls;
  };
  for (Case c : {Case{nullptr, kDialogCancelled, 0}, Case{CountingCloseHandler, 7, 1}}) {
    DialogMachine m;
    SetStatusLine(0, 24, 0, 0);
    m.FillPattern();
    const std::vector<uint16_t> before = m.Cells();
    closeCalls = 0;
    const int16_t dialog = NewDialog(1, 0, c.handler);
    DialogAddButton(dialog, " OK ", 4, 11, nullptr, 0);
    ASSERT_EQ(DialogShow(dialog, 0), kDialogOk);
    EXPECT_NE(m.Cells(), before);
    EXPECT_EQ(DialogDestroy(dialog), kDialogOk);
    EXPECT_EQ(m.Cells(), before);
    EXPECT_EQ(DialogResult(dialog), c.result);
    EXPECT_EQ(closeCalls, c.calls);
    // The slot is free for the next dialog.
    EXPECT_EQ(NewDialog(1), dialog);
  }
}

TEST(DialogDestroy, AClosedDialogKeepsItsResultAndCallsNoHandler) {
  DialogMachine m;
  closeCalls = 0;
  const int16_t dialog = NewDialog(1, 0, CountingCloseHandler);
  UsedDialog(dialog)->result = kDialogAccepted;
  EXPECT_EQ(DialogDestroy(dialog), kDialogOk);
  EXPECT_EQ(DialogResult(dialog), kDialogAccepted);
  EXPECT_EQ(closeCalls, 0);
}

std::vector<int16_t> closedByStack;
uint16_t StackCloser(int16_t dialog) {
  closedByStack.push_back(dialog);
  return DialogTakeDown(dialog);
}

TEST(DialogDestroy, UsesTheInstalledCloser) {
  DialogMachine m;
  closedByStack.clear();
  SetDialogCloser(StackCloser);
  const int16_t dialog = NewDialog(0);
  DialogShow(dialog, 0);
  DialogDestroy(NewDialog(0));  // closed: no close needed
  EXPECT_EQ(DialogDestroy(dialog), kDialogOk);
  EXPECT_EQ(closedByStack, std::vector<int16_t>{dialog});
  EXPECT_EQ(UsedDialog(dialog), nullptr);
}

TEST(DialogTakeDown, OnlyADialogOnTheScreenIsTakenDown) {
  DialogMachine m;
  closeCalls = 0;
  const int16_t dialog = NewDialog(0, 0, CountingCloseHandler);
  EXPECT_EQ(DialogTakeDown(dialog), 0);
  EXPECT_EQ(closeCalls, 0);
  DialogShow(dialog, 0);
  EXPECT_EQ(DialogShow(dialog, 0), kDialogAlreadyOpen);
  EXPECT_EQ(DialogTakeDown(dialog), 1);
  EXPECT_EQ(UsedDialog(dialog)->state, kDialogClosed);
  EXPECT_EQ(UsedDialog(dialog)->window, -1);
  EXPECT_EQ(DialogResult(dialog), 7);
  EXPECT_EQ(closeCalls, 1);
  EXPECT_EQ(DialogTakeDown(dialog), 0);
  UsedDialog(dialog)->state = kDialogClosing;
  EXPECT_EQ(DialogTakeDown(dialog), 0);
  EXPECT_EQ(closeCalls, 1);
}

TEST(DialogTable, ANewMachineStartsWithAnEmptyTable) {
  {
    DialogMachine first;
    NewDialog(1);
    NewDialog(1);
  }
  DialogMachine second;
  EXPECT_EQ(NewDialog(1), 0);
}

}  // namespace
