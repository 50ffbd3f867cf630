#include "pc/dos/file_search.h"

#include <algorithm>

#include "pc/dos/dos_attributes.h"

namespace pc {

bool SearchAdmits(uint8_t entryAttributes, uint8_t searchAttributes) {
  return (entryAttributes & kAttrSearchable & ~searchAttributes) == 0;
}

void WriteSearchArea(Memory& memory, FarPtr dta, const SearchResult& result) {
  const SearchCursor& c = result.cursor;
  const FoundEntry& e = result.entry;
  uint32_t base = dta.Linear();
  memory.Write8(base + kDtaDrive, uint8_t(c.drive + 1));
  for (size_t i = 0; i < kFcbNameLength; ++i)
    memory.Write8(base + kDtaPattern + uint32_t(i), uint8_t(c.pattern[i]));
  memory.Write8(base + kDtaSearchAttributes, c.attributes);
  memory.Write16(base + kDtaNextIndex, c.nextIndex);
  memory.Write16(base + kDtaSlot, c.slot);
  memory.Write32(base + kDtaSlotCheck, c.slotCheck);
  memory.Write8(base + kDtaAttribute, e.attributes);
  memory.Write16(base + kDtaTime, e.stamp.time);
  memory.Write16(base + kDtaDate, e.stamp.date);
  memory.Write32(base + kDtaSize, e.size);
  for (uint16_t i = 0; i < kDtaNameLength; ++i)
    memory.Write8(base + kDtaName + i, i < e.name.size() ? uint8_t(e.name[i]) : 0);
}

SearchCursor ReadSearchArea(const Memory& memory, FarPtr dta) {
  uint32_t base = dta.Linear();
  SearchCursor c;
  c.drive = uint8_t(memory.Read8(base + kDtaDrive) - 1);
  for (size_t i = 0; i < kFcbNameLength; ++i)
    c.pattern[i] = char(memory.Read8(base + kDtaPattern + uint32_t(i)));
  c.attributes = memory.Read8(base + kDtaSearchAttributes);
  c.nextIndex = memory.Read16(base + kDtaNextIndex);
  c.slot = memory.Read16(base + kDtaSlot);
  c.slotCheck = memory.Read32(base + kDtaSlotCheck);
  return c;
}

uint16_t SearchTable::Register(uint8_t drive, const DosPath& directory, uint32_t* check) {
  auto same = std::find_if(slots_.begin(), slots_.end(), [&](const Slot& s) {
    return s.drive == drive && s.directory == directory;
  });
  if (same != slots_.end()) {
    *check = same->check;
    return uint16_t(same - slots_.begin());
  }
  Slot slot{drive, directory, nextCheck_++};
  if (nextCheck_ == 0) nextCheck_ = 1;
  *check = slot.check;
  if (slots_.size() < kSlots) {
    slots_.push_back(std::move(slot));
    return uint16_t(slots_.size() - 1);
  }
  size_t index = oldest_;
  oldest_ = (oldest_ + 1) % kSlots;
  slots_[index] = std::move(slot);
  return uint16_t(index);
}

const SearchTable::Slot* SearchTable::Find(uint16_t slot, uint32_t check) const {
  if (check == 0 || slot >= slots_.size() || slots_[slot].check != check) return nullptr;
  return &slots_[slot];
}

}  // namespace pc
