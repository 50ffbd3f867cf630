#include "dialogs/pick_list.h"

#include <algorithm>
#include <cstring>

#include "crt/module_state.h"
#include "dialogs/pick_list_table.h"
#include "dosutil/system_services.h"
#include "screen/machine_access.h"

namespace {

// The largest block DosAllocBytes can be asked for.
constexpr uint32_t kLargestBlock = 0xFFFF;

int16_t CountEntries(const char* const* entries) {
  if (entries == nullptr) return 0;
  int32_t count = 0;
  while (entries[count] != nullptr && count < INT16_MAX) ++count;
  return int16_t(count);
}

}  // namespace

PickListModule& PickLists() {
  return crt::ModuleState<PickListModule>();
}

PickList* UsedPickList(int16_t list) {
  if (list < 0 || list >= kPickListSlots) return nullptr;
  PickList& l = PickLists().lists[list];
  return l.rowFlags != nullptr ? &l : nullptr;
}

int16_t PickListCreate(int16_t* list, const char* const* entries, uint8_t colour, int16_t top,
                       int16_t left, int16_t bottom, int16_t right) {
  *list = kNoPickList;
  PickListModule& module = PickLists();
  int16_t slot = 0;
  while (slot < kPickListSlots && module.lists[slot].rowFlags != nullptr) ++slot;
  if (slot == kPickListSlots) return kPickListNoFreeSlot;

  const int16_t count = CountEntries(entries);
  const uint32_t bytes = uint32_t(count) * sizeof(uint16_t);
  if (bytes > kLargestBlock) return kPickListNoMemory;
  const pc::FarPtr block = DosAllocBytes(uint16_t(bytes));
  if (block.IsNull()) return kPickListNoMemory;
  // An empty list still holds a block (of one paragraph), which marks its slot as used.
  auto* rowFlags = reinterpret_cast<uint16_t*>(HostPointer(block, std::max<uint32_t>(bytes, 1)));
  std::memset(rowFlags, 0, bytes);

  PickList& l = module.lists[slot];
  l = PickList{};
  l.entries = entries;
  l.rowFlags = rowFlags;
  l.count = count;
  l.colour = colour;
  l.visible = int16_t(bottom - top - 1);
  l.width = int16_t(right - left - 1);
  l.textLeft = int16_t(left + 1);
  l.textTop = int16_t(top + 1);
  l.textRight = int16_t(right - 1);
  l.textBottom = int16_t(bottom - 1);
  module.blocks[slot] = block;
  *list = slot;
  return kPickListOk;
}

int16_t PickListFree(int16_t list) {
  PickList* l = UsedPickList(list);
  if (l == nullptr) return kPickListBadRow;
  pc::FarPtr& block = PickLists().blocks[list];
  DosFreeBlock(block);
  block = pc::FarPtr{};
  l->rowFlags = nullptr;
  return kPickListOk;
}

int16_t PickListSetRowFlags(int16_t list, int16_t row, uint16_t flags) {
  PickList* l = UsedPickList(list);
  if (l == nullptr || !IsRow(*l, row)) return kPickListBadRow;
  l->rowFlags[row] = flags;
  return kPickListOk;
}

int16_t PickListGetRowFlags(int16_t list, int16_t row, uint16_t* flags) {
  *flags = 0;
  PickList* l = UsedPickList(list);
  if (l == nullptr || !IsRow(*l, row)) return kPickListBadRow;
  *flags = l->rowFlags[row];
  return kPickListOk;
}

int16_t PickListSetState(int16_t list, int16_t current, int16_t top, uint16_t mode) {
  PickList* l = UsedPickList(list);
  if (l == nullptr) return kPickListBadRow;
  const bool empty = l->count == 0;
  if (empty ? current != 0 : !IsRowAvailable(*l, current)) return kPickListBadRow;
  l->current = current;
  if (empty ? top != 0 : !IsRow(*l, top)) return kPickListBadRow;
  l->top = top;
  // The mode goes in before the adjustment, which depends on whether the list is view-only.
  l->flags = mode;
  if (!empty) PickListAdjust(list);
  return kPickListOk;
}

int16_t PickListGetState(int16_t list, int16_t* current, int16_t* top, uint16_t* mode) {
  PickList* l = UsedPickList(list);
  if (l == nullptr) return kPickListBadRow;
  if (current) *current = l->current;
  if (top) *top = l->top;
  if (mode) *mode = l->flags;
  return kPickListOk;
}

int16_t PickListGetCurrent(int16_t list, int16_t* current) {
  return PickListGetState(list, current, nullptr, nullptr);
}

uint16_t PickListAdjust(int16_t list) {
  PickList* l = UsedPickList(list);
  if (l == nullptr) return 0;
  if (IsViewOnly(*l)) {
    // Compared without sign: a list shorter than its box keeps its current row.
    const uint16_t last = uint16_t(l->count - l->visible);
    if (uint16_t(l->current) > last) l->current = int16_t(last);
    l->top = l->current;
    return kHintAllRows;
  }
  if (l->current >= l->count) l->current = int16_t(l->count - 1);
  if (l->top > l->current) {
    l->top = l->current;
    return kHintScrollDown;
  }
  if (l->current >= l->top + l->visible) {
    l->top = int16_t(l->current - l->visible + 1);
    return kHintScrollUp;
  }
  return 0;
}
