// The choice group table and the library-wide settings that go with it, shared by the files that
// implement the choice group operations.
#pragma once

#include <cstdint>

#include "dialogs/choice_group.h"
#include "pc/interface/regs.h"

struct StatusLineSettings {
  int16_t column = 0;
  int16_t row = 24;
  int16_t width = 80;
  uint8_t colour = 13;
};

struct ChoiceGroupModule {
  // A slot is free while its choices are null.
  ChoiceGroup groups[kChoiceGroupTableSize] = {};
  // The DOS memory block behind each owned array; null for the reserved slot's borrowed one.
  pc::FarPtr blocks[kChoiceGroupTableSize] = {};
  HelpKeyHook helpHook = nullptr;
  StatusLineSettings statusLine;
};

// This machine's table, zero-filled on first use.
ChoiceGroupModule& ChoiceGroups();

// The group in slot number, or null when number names no slot in use.
ChoiceGroup* UsedChoiceGroup(int16_t number);
// The choice at index of g, or null when index is not below its count.
Choice* ChoiceAt(ChoiceGroup& g, int16_t index);
inline bool IsUnavailable(const Choice& c) {
  return (c.flags & kChoiceUnavailable) != 0;
}
