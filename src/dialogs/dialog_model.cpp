// The dialog table: creating and destroying dialogs, finding them and their items, and putting a
// single dialog on the screen and taking it off again.
#include "dialogs/dialog_model.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>

#include "crt/module_state.h"
#include "dialogs/choice_group.h"
#include "dialogs/pick_list.h"
#include "dosutil/system_services.h"
#include "screen/machine_access.h"
#include "screen/windows.h"

namespace {

// Records are used in place in their DOS blocks. A block starts a paragraph, and machine memory
// is one allocation aligned for any fundamental type, so the records are aligned.
static_assert(alignof(DialogItem) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
static_assert(alignof(DialogText) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
static_assert(std::is_trivially_copyable_v<DialogItem>);
static_assert(std::is_trivially_copyable_v<DialogText>);

// The largest block DosAllocBytes can be asked for.
constexpr uint32_t kLargestBlock = 0xFFFF;

// A dialog created without a title still needs one, or its slot would look free.
constexpr char kNoTitle[] = "";

struct DialogModule {
  Dialog dialogs[kDialogSlots] = {};
  DialogCloser closer = nullptr;
};

DialogModule& Dialogs() {
  return crt::ModuleState<DialogModule>();
}

// count zeroed records of T in a new DOS block; null (block untouched) when none can be had.
template <class T>
T* AllocRecords(uint32_t count, pc::FarPtr* block) {
  const uint32_t bytes = count * sizeof(T);
  *block = pc::FarPtr{};
  if (bytes > kLargestBlock) return nullptr;
  const pc::FarPtr b = DosAllocBytes(uint16_t(bytes));
  if (b.IsNull()) return nullptr;
  T* records = reinterpret_cast<T*>(HostPointer(b, std::max<uint32_t>(bytes, 1)));
  // Value-initialised: every field zero (null) apart from those with their own initialiser.
  for (uint32_t i = 0; i < count; ++i) std::construct_at(&records[i]);
  *block = b;
  return records;
}

void FreeBlock(pc::FarPtr* block) {
  if (!block->IsNull()) DosFreeBlock(*block);
  *block = pc::FarPtr{};
}

}  // namespace

Dialog* UsedDialog(int16_t dialog) {
  if (dialog < 0 || dialog >= kDialogSlots) return nullptr;
  Dialog& d = Dialogs().dialogs[dialog];
  return d.title != nullptr ? &d : nullptr;
}

uint16_t CheckDialog(int16_t dialog, Dialog** record) {
  if (dialog < 0 || dialog > kDialogHighestNumber) return kDialogBadNumber;
  Dialog* d = UsedDialog(dialog);
  if (d == nullptr) return kDialogNotInUse;
  *record = d;
  return kDialogOk;
}

int16_t DialogFindItem(const Dialog& d, const char* name) {
  if (name == nullptr) return kNoItem;
  for (int16_t i = 0; i < d.itemCount; ++i) {
    if (std::strcmp(d.items[i].name, name) == 0) return i;
  }
  return kNoItem;
}

uint16_t DialogCreate(int16_t* dialog, const char* title, uint8_t left, uint8_t top, uint8_t height,
                      uint8_t width, uint8_t itemCapacity, uint8_t colour,
                      DialogCloseHandler closeHandler, uint16_t textCapacity, uint16_t flags) {
  *dialog = kNoDialog;
  DialogModule& module = Dialogs();
  int16_t slot = 0;
  while (slot < kDialogSlots && module.dialogs[slot].title != nullptr) ++slot;
  if (slot == kDialogSlots) return kDialogNoFreeSlot;

  pc::FarPtr itemBlock;
  DialogItem* items = AllocRecords<DialogItem>(itemCapacity, &itemBlock);
  if (items == nullptr) return kDialogNoMemory;
  pc::FarPtr textBlock;
  DialogText* texts = nullptr;
  if (textCapacity > 0) {
    texts = AllocRecords<DialogText>(textCapacity, &textBlock);
    if (texts == nullptr) {
      FreeBlock(&itemBlock);
      return kDialogNoMemory;
    }
  }
  int16_t group = kNoChoiceGroup;
  const int16_t status = ChoiceGroupCreate(&group, itemCapacity, colour, top, left,
                                           int16_t(top + height), int16_t(left + width));
  if (status != kChoiceOk) {
    FreeBlock(&textBlock);
    FreeBlock(&itemBlock);
    return uint16_t(kDialogLayerError + status);
  }
  // A reused group slot keeps the current choice of its last owner until told otherwise.
  ChoiceGroupSetCurrent(group, 0, 0, 0, kDialogGroupStyle);

  Dialog& d = module.dialogs[slot];
  d = Dialog{};
  d.title = title != nullptr ? title : kNoTitle;
  d.group = group;
  d.window = kNoWindow;
  d.items = items;
  d.flags = flags;
  d.below = kNoDialog;
  d.colour = colour;
  d.state = kDialogClosed;
  d.left = left;
  d.top = top;
  d.height = height;
  d.width = width;
  d.closeHandler = closeHandler;
  d.texts = texts;
  d.textCapacity = textCapacity;
  d.itemBlock = itemBlock;
  d.textBlock = textBlock;
  *dialog = slot;
  return kDialogOk;
}

uint16_t DialogDestroy(int16_t dialog) {
  Dialog* d = nullptr;
  if (const uint16_t status = CheckDialog(dialog, &d); status != kDialogOk) return status;
  if (d->state == kDialogShown || d->state == kDialogOpening) {
    d->result = kDialogCancelled;
    if (DialogCloser closer = Dialogs().closer) {
      closer(dialog);
    } else {
      DialogTakeDown(dialog);
    }
    // A close handler may have destroyed the dialog already.
    if (d->title == nullptr) return kDialogOk;
  }
  for (int16_t i = 0; i < d->itemCount; ++i) {
    DialogItem& item = d->items[i];
    if (item.kind == kItemList) PickListFree(item.list);
    if (item.kind == kItemTextBox) FreeBlock(&item.textBoxBlock);
  }
  ChoiceGroupFree(d->group);
  FreeBlock(&d->itemBlock);
  FreeBlock(&d->textBlock);
  d->items = nullptr;
  d->texts = nullptr;
  d->itemCount = 0;
  d->title = nullptr;
  return kDialogOk;
}

int16_t DialogResult(int16_t dialog) {
  if (dialog < 0 || dialog > kDialogHighestNumber) return int16_t(kDialogBadNumber);
  if (dialog >= kDialogSlots) return int16_t(kDialogNotInUse);
  return Dialogs().dialogs[dialog].result;
}

uint16_t DialogShow(int16_t dialog, int16_t focus) {
  Dialog* d = nullptr;
  if (const uint16_t status = CheckDialog(dialog, &d); status != kDialogOk) return status;
  if (d->state != kDialogClosed) return kDialogAlreadyOpen;
  ChoiceGroupSetCurrent(d->group, focus, 0, int16_t(d->itemCount - 1), kDialogGroupStyle);
  d->state = kDialogOpening;
  return DialogDraw(dialog);
}

int16_t DialogTakeDown(int16_t dialog) {
  Dialog* d = UsedDialog(dialog);
  if (d == nullptr || d->state == kDialogClosed || d->state == kDialogClosing) return 0;
  d->state = kDialogClosing;
  if (d->window != kNoWindow) {
    ChoiceGroupCloseWindow(d->window);
    d->window = kNoWindow;
  }
  if (d->closeHandler != nullptr) d->result = d->closeHandler();
  d->state = kDialogClosed;
  return 1;
}

void SetDialogCloser(DialogCloser closer) {
  Dialogs().closer = closer;
}
