#include "dialogs/choice_group.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>

#include "crt/module_state.h"
#include "dialogs/choice_group_table.h"
#include "dosutil/system_services.h"
#include "screen/machine_access.h"

namespace {

// The largest block DosAllocBytes can be asked for.
constexpr uint32_t kLargestBlock = 0xFFFF;

// Owned arrays are used in place in their DOS block. The block starts a paragraph, and machine
// memory is one allocation aligned for any fundamental type, so the records are aligned.
static_assert(alignof(Choice) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
static_assert(std::is_trivially_copyable_v<Choice>);

bool IsLink(const ChoiceGroup& g, int16_t link) {
  return link == kLinkNone || link == kLinkLeave || (link >= 0 && link < g.count);
}

void ResetChoices(Choice* choices, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) {
    Choice* c = std::construct_at(&choices[i]);
    std::memset(c, 0, sizeof(Choice));
    c->up = c->down = c->left = c->right = kLinkNone;
  }
}

void FillSlot(ChoiceGroup& g, Choice* choices, uint16_t count, uint8_t colour, int16_t top,
              int16_t left, int16_t bottom, int16_t right) {
  ResetChoices(choices, count);
  g.choices = choices;
  g.count = count;
  g.colour = colour;
  g.style = uint16_t(g.style | kGroupHotMarks);
  g.left = left;
  g.top = top;
  g.right = right;
  g.bottom = bottom;
}

// The 1-based position of the first of the first 15 text characters that, taken in upper case,
// equals one of the stored key bytes; 0 when none does. A lower-case key byte never marks.
uint8_t MarkPosition(const Choice& c) {
  if (c.text == nullptr) return 0;
  int best = 0;
  for (uint8_t key : c.keys) {
    if (key == 0) break;
    for (int p = 0; p < kMarkScanLength && c.text[p] != '\0'; ++p) {
      const uint8_t ch = uint8_t(c.text[p]);
      const uint8_t upper = (ch >= 'a' && ch <= 'z') ? uint8_t(ch - 'a' + 'A') : ch;
      if (upper == key) {
        if (best == 0 || p + 1 < best) best = p + 1;
        break;
      }
    }
  }
  return uint8_t(best & kMarkPosMask);
}

}  // namespace

ChoiceGroupModule& ChoiceGroups() {
  return crt::ModuleState<ChoiceGroupModule>();
}

ChoiceGroup* UsedChoiceGroup(int16_t number) {
  if (number < 0 || number >= kChoiceGroupTableSize) return nullptr;
  ChoiceGroup& g = ChoiceGroups().groups[number];
  return g.choices != nullptr ? &g : nullptr;
}

Choice* ChoiceAt(ChoiceGroup& g, int16_t index) {
  if (index < 0 || index >= g.count) return nullptr;
  return &g.choices[index];
}

int16_t ChoiceGroupCreate(int16_t* group, uint16_t count, uint8_t colour, int16_t top, int16_t left,
                          int16_t bottom, int16_t right) {
  *group = kNoChoiceGroup;
  ChoiceGroupModule& module = ChoiceGroups();
  int16_t slot = 0;
  while (slot < kChoiceGroupSlots && module.groups[slot].choices != nullptr) ++slot;
  if (slot == kChoiceGroupSlots) return kChoiceNoFreeSlot;

  const uint32_t bytes = uint32_t(count) * sizeof(Choice);
  if (bytes > kLargestBlock) return kChoiceNoMemory;
  const pc::FarPtr block = DosAllocBytes(uint16_t(bytes));
  if (block.IsNull()) return kChoiceNoMemory;
  auto* choices = reinterpret_cast<Choice*>(HostPointer(block, std::max<uint32_t>(bytes, 1)));

  FillSlot(module.groups[slot], choices, count, colour, top, left, bottom, right);
  module.blocks[slot] = block;
  *group = slot;
  return kChoiceOk;
}

int16_t ChoiceGroupAttach(int16_t* group, Choice* choices, uint16_t count, uint8_t colour,
                          ScreenPoint topLeft, ScreenPoint bottomRight) {
  *group = kNoChoiceGroup;
  if (choices == nullptr) return kChoiceBadArgument;
  ChoiceGroup& g = ChoiceGroups().groups[kReservedChoiceGroup];
  if (g.choices != nullptr) return kChoiceNoFreeSlot;
  FillSlot(g, choices, count, colour, topLeft.row, topLeft.col, bottomRight.row, bottomRight.col);
  *group = kReservedChoiceGroup;
  return kChoiceOk;
}

int16_t ChoiceGroupFree(int16_t group) {
  ChoiceGroup* g = UsedChoiceGroup(group);
  if (g == nullptr) return kChoiceOutOfRange;
  pc::FarPtr& block = ChoiceGroups().blocks[group];
  if (!block.IsNull()) DosFreeBlock(block);
  block = pc::FarPtr{};
  g->choices = nullptr;
  return kChoiceOk;
}

int16_t ChoiceSet(int16_t group, int16_t index, const char* text, int16_t x, int16_t y,
                  int16_t width, int16_t height, uint16_t flags) {
  ChoiceGroup* g = UsedChoiceGroup(group);
  Choice* c = g ? ChoiceAt(*g, index) : nullptr;
  if (c == nullptr) return kChoiceOutOfRange;
  c->text = text;
  c->x = x;
  c->y = y;
  c->x2 = int16_t(x + width);
  c->y2 = int16_t(y + height);
  c->flags = flags;
  c->helpText = nullptr;
  return kChoiceOk;
}

int16_t ChoiceSetKeys(int16_t group, int16_t index, const char* keys, int16_t up, int16_t down,
                      int16_t left, int16_t right) {
  ChoiceGroup* g = UsedChoiceGroup(group);
  Choice* c = g ? ChoiceAt(*g, index) : nullptr;
  if (c == nullptr) return kChoiceOutOfRange;
  const size_t length = keys ? strnlen(keys, kChoiceKeyBytes) : 0;
  if (length > size_t(kChoiceMaxKeys)) return kChoiceBadArgument;

  std::memset(c->keys, 0, sizeof c->keys);
  std::memcpy(c->keys, keys ? keys : "", length);
  c->markPos = MarkPosition(*c);

  int16_t* const targets[] = {&c->up, &c->down, &c->left, &c->right};
  const int16_t links[] = {up, down, left, right};
  for (int i = 0; i < 4; ++i) {
    if (!IsLink(*g, links[i])) {
      *targets[i] = kLinkNone;
      return kChoiceBadArgument;
    }
    *targets[i] = links[i];
  }
  return kChoiceOk;
}

int16_t ChoiceGetKeys(int16_t group, int16_t index, char* keys, int16_t* up, int16_t* down,
                      int16_t* left, int16_t* right) {
  ChoiceGroup* g = UsedChoiceGroup(group);
  Choice* c = g ? ChoiceAt(*g, index) : nullptr;
  if (c == nullptr) return kChoiceOutOfRange;
  if (keys != nullptr) {
    std::memcpy(keys, c->keys, kChoiceKeyBytes);
    keys[kChoiceKeyBytes] = '\0';
  }
  if (up) *up = c->up;
  if (down) *down = c->down;
  if (left) *left = c->left;
  if (right) *right = c->right;
  return kChoiceOk;
}

int16_t ChoiceGroupSetCurrent(int16_t group, int16_t current, int16_t first, int16_t last,
                              uint16_t style) {
  ChoiceGroup* g = UsedChoiceGroup(group);
  if (g == nullptr) return kChoiceOutOfRange;
  g->current = current;
  g->first = first;
  g->last = last;
  g->style = uint16_t(style | kGroupHotMarks);
  const Choice* c = ChoiceAt(*g, current);
  return (c != nullptr && IsUnavailable(*c)) ? kChoiceOutOfRange : kChoiceOk;
}

int16_t ChoiceGroupGetState(int16_t group, int16_t* current, int16_t* first, int16_t* last,
                            uint16_t* style) {
  ChoiceGroup* g = UsedChoiceGroup(group);
  if (g == nullptr) return kChoiceOutOfRange;
  if (current) *current = g->current;
  if (first) *first = g->first;
  if (last) *last = g->last;
  if (style) *style = g->style;
  return kChoiceOk;
}

int16_t ChoiceGroupGetCurrent(int16_t group, int16_t* current) {
  return ChoiceGroupGetState(group, current, nullptr, nullptr, nullptr);
}

int16_t ChoiceIsUnavailable(int16_t group, int16_t index) {
  ChoiceGroup* g = UsedChoiceGroup(group);
  const Choice* c = g ? ChoiceAt(*g, index) : nullptr;
  return (c != nullptr && IsUnavailable(*c)) ? 1 : 0;
}

void SetHelpKeyHook(HelpKeyHook hook) {
  ChoiceGroups().helpHook = hook;
}

HelpKeyHook GetHelpKeyHook() {
  return ChoiceGroups().helpHook;
}
