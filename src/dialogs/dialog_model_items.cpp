// The items of a dialog: buttons, lists and text boxes with their default hot keys and ring of
// neighbours, replaced keys and links, list rows, item values, and the static text slots.
#include <cstring>
#include <memory>
#include <type_traits>

#include "dialogs/choice_group.h"
#include "dialogs/choice_group_table.h"
#include "dialogs/dialog_model.h"
#include "dialogs/pick_list.h"
#include "dosutil/system_services.h"
#include "screen/colours.h"
#include "screen/machine_access.h"
#include "screen/markup.h"

namespace {

static_assert(alignof(TextBoxControl) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
static_assert(std::is_trivially_copyable_v<TextBoxControl>);

constexpr char kNoName[] = "";
// A button's box is two rows more than its one-line label.
constexpr int16_t kButtonHeight = 2;

const char* NameOr(const char* name) {
  return name != nullptr ? name : kNoName;
}

// Room for another item: the group has one choice per item the dialog can hold.
bool HasRoom(const Dialog& d) {
  const ChoiceGroup* g = UsedChoiceGroup(d.group);
  return g != nullptr && d.itemCount < g->count;
}

// Item n takes the first non-blank character of its name as hot key and joins the ring: it links
// back to the item before it and on to the first, which links back to it.
void SetDefaultKeysAndLinks(const Dialog& d, int16_t n, const char* name) {
  const int16_t p = n > 0 ? int16_t(n - 1) : int16_t(0);
  const char* first = name;
  while (*first == ' ') ++first;
  const char key[] = {*first, '\0'};
  ChoiceSetKeys(d.group, n, key, p, 0, p, 0);

  char keys[kChoiceKeyBufferSize];
  int16_t up = 0, down = 0, left = 0, right = 0;
  ChoiceGetKeys(d.group, p, keys, &up, nullptr, &left, nullptr);
  ChoiceSetKeys(d.group, p, keys, up, n, left, n);
  ChoiceGetKeys(d.group, 0, keys, nullptr, &down, nullptr, &right);
  ChoiceSetKeys(d.group, 0, keys, n, down, n, right);
}

void AddItem(Dialog& d, uint16_t kind, const char* name, DialogAction action, uint16_t flags) {
  const int16_t n = d.itemCount;
  SetDefaultKeysAndLinks(d, n, name);
  DialogItem& item = d.items[n];
  item = DialogItem{};
  item.kind = kind;
  item.name = name;
  item.action = action;
  item.flags = flags;
  item.list = kNoPickList;
  ++d.itemCount;
}

// The named item of the dialog when it is a list; kNoItem otherwise.
int16_t FindList(const Dialog& d, const char* name) {
  const int16_t index = DialogFindItem(d, name);
  return (index != kNoItem && d.items[index].kind == kItemList) ? index : kNoItem;
}

uint16_t SetRowFlags(int16_t dialog, const char* listName, int16_t row, uint16_t flags) {
  Dialog* d = nullptr;
  if (const uint16_t status = CheckDialog(dialog, &d); status != kDialogOk) return status;
  const int16_t index = FindList(*d, listName);
  if (index == kNoItem) return kDialogNoSuchItem;
  const int16_t status = PickListSetRowFlags(d->items[index].list, row, flags);
  return status == kPickListOk ? kDialogOk : uint16_t(kDialogLayerError + status);
}

int16_t LinkTo(const Dialog& d, const char* name, int16_t existing) {
  if (name == nullptr) return existing;
  const int16_t index = DialogFindItem(d, name);
  return index == kNoItem ? kLinkNone : index;
}

}  // namespace

uint16_t DialogAddButton(int16_t dialog, const char* label, uint8_t column, uint8_t row,
                         DialogAction action, uint16_t flags) {
  Dialog* d = nullptr;
  if (const uint16_t status = CheckDialog(dialog, &d); status != kDialogOk) return status;
  if (!HasRoom(*d)) return kDialogFull;
  label = NameOr(label);
  ChoiceSet(d->group, d->itemCount, label, int16_t(d->left + column), int16_t(d->top + row),
            int16_t(MarkupWidth(label) + 1), kButtonHeight, kChoiceRaised);
  AddItem(*d, kItemButton, label, action, flags);
  return kDialogOk;
}

uint16_t DialogAddList(int16_t dialog, const char* name, uint8_t column, uint8_t row,
                       uint8_t height, uint8_t width, DialogAction action,
                       const char* const* entries, uint16_t flags) {
  Dialog* d = nullptr;
  if (const uint16_t status = CheckDialog(dialog, &d); status != kDialogOk) return status;
  if (!HasRoom(*d)) return kDialogFull;
  name = NameOr(name);
  const int16_t x = int16_t(d->left + column);
  const int16_t y = int16_t(d->top + row);
  int16_t list = kNoPickList;
  const int16_t status =
      PickListCreate(&list, entries, d->colour, y, x, int16_t(y + height), int16_t(x + width));
  if (status != kPickListOk) return uint16_t(kDialogLayerError + status);
  uint16_t mode = kListUnfocused;
  if (flags & kListItemViewOnly) mode |= kListViewOnly | kListNoPointer;
  PickListSetState(list, 0, 0, mode);

  ChoiceSet(d->group, d->itemCount, name, x, y, width, height, kChoiceTextOnFrame);
  DialogItem& item = d->items[d->itemCount];
  AddItem(*d, kItemList, name, action, flags);
  item.list = list;
  return kDialogOk;
}

uint16_t DialogAddTextBox(int16_t dialog, const char* name, uint8_t column, uint8_t row,
                          uint8_t height, uint8_t width, DialogAction action, char** lines,
                          int16_t lineCount, int16_t lineLength, uint16_t flags) {
  Dialog* d = nullptr;
  if (const uint16_t status = CheckDialog(dialog, &d); status != kDialogOk) return status;
  if (!HasRoom(*d)) return kDialogFull;
  name = NameOr(name);
  const pc::FarPtr block = DosAllocBytes(sizeof(TextBoxControl));
  if (block.IsNull()) return kDialogNoMemory;
  auto* c = std::construct_at(
      reinterpret_cast<TextBoxControl*>(HostPointer(block, sizeof(TextBoxControl))));

  const int16_t x = int16_t(d->left + column);
  const int16_t y = int16_t(d->top + row);
  c->textLeft = int16_t(x + 1);
  c->textTop = int16_t(y + 1);
  c->textRight = int16_t(x + width - 1);
  c->rowLimit = int16_t(y + height);
  c->visible = int16_t(height - 1);
  c->lines = lines;
  c->lineCount = lines != nullptr ? lineCount : int16_t(0);
  c->lineLength = lineLength;
  c->current = 0;
  c->top = 0;
  c->colour = d->colour;
  c->flags = flags;
  c->itemIndex = d->itemCount;
  c->dialog = dialog;
  c->editing = 0;

  EditField& f = c->field;
  f.row = c->textTop;
  f.col = c->textLeft;
  f.width = int16_t(width - 1);
  f.length = lineLength;
  f.scroll = 0;
  f.text = c->lineCount > 0 ? lines[0] : nullptr;
  f.result = c->lineCount > 0 ? lines[0] : nullptr;
  f.tabStep = kTextBoxTabStep;
  f.cursor = 0;
  f.insert = (flags & kTextBoxOverwrite) ? 0 : 1;
  f.doneAttr = f.editAttr = ColourTable[ColourIndex(d->colour, kColourCurrent)];
  f.owner = c;

  const char* caption = (flags & kTextBoxNoCaption) ? kNoName : name;
  ChoiceSet(d->group, d->itemCount, caption, x, y, width, height, kChoiceTextOnFrame);
  DialogItem& item = d->items[d->itemCount];
  AddItem(*d, kItemTextBox, name, action, flags);
  item.textBox = c;
  item.textBoxBlock = block;
  return kDialogOk;
}

uint16_t DialogSetItemKeys(int16_t dialog, const char* name, const char* keys, const char* up,
                           const char* down, const char* left, const char* right) {
  Dialog* d = nullptr;
  if (const uint16_t status = CheckDialog(dialog, &d); status != kDialogOk) return status;
  const int16_t index = DialogFindItem(*d, name);
  if (index == kNoItem) return kDialogOk;
  char stored[kChoiceKeyBufferSize];
  int16_t links[4] = {};
  ChoiceGetKeys(d->group, index, stored, &links[0], &links[1], &links[2], &links[3]);
  // Null keys keep the old ones. Four keys or more are refused by the choice layer before it
  // stores anything, so the links stay as they were too; the refusal is not reported.
  ChoiceSetKeys(d->group, index, keys ? keys : stored, LinkTo(*d, up, links[0]),
                LinkTo(*d, down, links[1]), LinkTo(*d, left, links[2]),
                LinkTo(*d, right, links[3]));
  return kDialogOk;
}

uint16_t DialogSetListRow(int16_t dialog, const char* listName, int16_t row) {
  Dialog* d = nullptr;
  if (const uint16_t status = CheckDialog(dialog, &d); status != kDialogOk) return status;
  const int16_t index = FindList(*d, listName);
  if (index == kNoItem) return kDialogNoSuchItem;
  const int16_t list = d->items[index].list;
  int16_t top = 0;
  uint16_t mode = 0;
  PickListGetState(list, nullptr, &top, &mode);
  const int16_t status = PickListSetState(list, row, top, mode);
  if (status != kPickListOk) return uint16_t(kDialogLayerError + status);
  if (d->state == kDialogShown) DialogDrawItem(dialog, index);
  return kDialogOk;
}

uint16_t DialogEnableListRow(int16_t dialog, const char* listName, int16_t row) {
  return SetRowFlags(dialog, listName, row, 0);
}

uint16_t DialogDisableListRow(int16_t dialog, const char* listName, int16_t row) {
  return SetRowFlags(dialog, listName, row, kRowUnavailable);
}

uint16_t DialogGetValue(int16_t dialog, const char* name) {
  Dialog* d = nullptr;
  if (const uint16_t status = CheckDialog(dialog, &d); status != kDialogOk) return status;
  const int16_t index = DialogFindItem(*d, name);
  if (index == kNoItem) return kDialogNoSuchItem;
  const DialogItem& item = d->items[index];
  if (item.kind == kItemList) {
    int16_t current = 0;
    PickListGetCurrent(item.list, &current);
    return uint16_t(current);
  }
  if (item.kind == kItemTextBox) return uint16_t(item.textBox->current);
  return 0;
}

uint16_t DialogSetText(int16_t dialog, uint16_t slot, uint8_t column, uint8_t row,
                       const char* text) {
  Dialog* d = nullptr;
  if (const uint16_t status = CheckDialog(dialog, &d); status != kDialogOk) return status;
  if (slot >= d->textCapacity) return kDialogFull;
  DialogText& t = d->texts[slot];
  t.row = uint8_t(d->top + row);
  t.column = uint8_t(d->left + column);
  t.kind = 0;
  t.text = text;
  return kDialogOk;
}
