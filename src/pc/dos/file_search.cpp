#include "pc/dos/file_search.h"

#include <algorithm>

#include "pc/dos/dos_attributes.h"
#include "pc/dos/little_endian.h"

namespace pc {

bool SearchAdmits(uint8_t entryAttributes, uint8_t searchAttributes) {
  return (entryAttributes & kAttrSearchable & ~searchAttributes) == 0;
}

void WriteSearchArea(Memory& memory, FarPtr dta, const SearchResult& result) {
  // Made here and written in one block: a search writes the area on every call.
  const SearchCursor& c = result.cursor;
  const FoundEntry& e = result.entry;
  uint8_t area[kDtaLength] = {};
  area[kDtaDrive] = uint8_t(c.drive + 1);
  std::copy_n(c.pattern.begin(), kFcbNameLength, area + kDtaPattern);
  area[kDtaSearchAttributes] = c.attributes;
  Put16(area + kDtaNextIndex, c.nextIndex);
  Put16(area + kDtaSlot, c.slot);
  Put32(area + kDtaSlotCheck, c.slotCheck);
  area[kDtaAttribute] = e.attributes;
  Put16(area + kDtaTime, e.stamp.time);
  Put16(area + kDtaDate, e.stamp.date);
  Put32(area + kDtaSize, e.size);
  std::copy_n(e.name.begin(), std::min<size_t>(e.name.size(), kDtaNameLength), area + kDtaName);
  memory.WriteBlock(dta.Linear(), area, kDtaLength);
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
