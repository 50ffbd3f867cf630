// Directory searches (functions 4Eh/4Fh and 11h): what a search found, where it stands, and the
// 43-byte disk transfer area that carries both between the calls.
//
// The 21 reserved bytes at the start of the area hold the search: drive, pattern, attributes,
// the index of the next entry to look at, and a slot of the kernel's search table that names the
// directory. The directory is read again on every call, so a changed medium is always seen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/dos/dos_datetime.h"
#include "pc/dos/dos_names.h"
#include "pc/interface/dos_layout.h"
#include "pc/interface/regs.h"
#include "pc/memory.h"

namespace pc {

// Offsets in the disk transfer area of a search.
constexpr uint16_t kDtaDrive = 0;
constexpr uint16_t kDtaPattern = 1;
constexpr uint16_t kDtaSearchAttributes = 12;
constexpr uint16_t kDtaNextIndex = 13;
constexpr uint16_t kDtaSlot = 15;
constexpr uint16_t kDtaSlotCheck = 17;

struct FoundEntry {
  FcbName fcbName;   // the entry's name field
  std::string name;  // "NAME.EXT"
  uint8_t attributes = 0;
  DosDateTime stamp;
  uint32_t size = 0;
};

struct SearchCursor {
  uint8_t drive = 0;  // 0 = A
  FcbName pattern{};
  uint8_t attributes = 0;
  uint16_t nextIndex = 0;
  uint16_t slot = 0;
  uint32_t slotCheck = 0;  // 0 never names a slot: the search has ended
};

struct SearchResult {
  SearchCursor cursor;
  FoundEntry entry;
};

// DOS's rule: an entry is found unless it is hidden, system or a directory and the search did
// not ask for that; read-only and archive never keep an entry out.
bool SearchAdmits(uint8_t entryAttributes, uint8_t searchAttributes);

void WriteSearchArea(Memory& memory, FarPtr dta, const SearchResult& result);
SearchCursor ReadSearchArea(const Memory& memory, FarPtr dta);

// The directories of searches in progress. DOS never closes a search, so the table reuses a
// slot for the same directory and otherwise replaces its oldest slot; a search whose slot was
// taken over ends with "no more files".
class SearchTable {
 public:
  struct Slot {
    uint8_t drive;
    DosPath directory;
    uint32_t check;
  };

  // Returns the slot number; *check receives the value that proves a cursor names it.
  uint16_t Register(uint8_t drive, const DosPath& directory, uint32_t* check);
  const Slot* Find(uint16_t slot, uint32_t check) const;

 private:
  static constexpr size_t kSlots = 256;
  std::vector<Slot> slots_;
  size_t oldest_ = 0;
  uint32_t nextCheck_ = 1;
};

}  // namespace pc
