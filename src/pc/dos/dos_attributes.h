// File attributes as DOS reports them: what the medium keeps itself, and in this table the bits
// it cannot keep, for the life of the machine, keyed by medium and DOS path. A host directory,
// for instance, keeps only the read-only mark of a file (its owner write permission); hidden,
// system, a cleared archive bit and the marks of a directory live here.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "pc/dos/dos_names.h"
#include "pc/dos/medium.h"

namespace pc {

// Entries with these bits are found only when the search asks for them.
constexpr uint8_t kAttrSearchable = kAttrHidden | kAttrSystem | kAttrDirectory;

class AttributeTable {
 public:
  uint8_t Attributes(const Medium* medium, const DosPath& path, const MediumEntry& entry) const;
  // Keeps the bits of attributes the medium does not keep itself.
  void Set(const Medium* medium, const DosPath& path, uint8_t attributes, bool directory);
  // A file written to is marked for backing up again (where the medium leaves that to the table).
  void MarkWritten(const Medium* medium, const DosPath& path);
  // The entry and, for a directory, everything below it.
  void Forget(const Medium* medium, const DosPath& path);
  void Move(const Medium* medium, const DosPath& from, const DosPath& to);

 private:
  using Key = std::pair<const Medium*, std::string>;
  std::map<Key, uint8_t> stored_;
};

}  // namespace pc
