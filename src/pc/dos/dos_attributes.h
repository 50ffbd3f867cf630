// File attributes as DOS reports them, and the bits a host directory cannot hold.
//
// A host file is 20h (archive), plus 01h when it has no owner write permission; a host directory
// is 10h. Hidden, system, a cleared archive bit (and the marks of a directory) live in this
// table for the life of the machine, keyed by medium and DOS path.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "pc/dos/dos_names.h"
#include "pc/dos/medium.h"

namespace pc {

constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrHidden = 0x02;
constexpr uint8_t kAttrSystem = 0x04;
constexpr uint8_t kAttrVolumeLabel = 0x08;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrArchive = 0x20;
// The bits a program may set with function 43h.
constexpr uint8_t kAttrSettable = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;
// Entries with these bits are found only when the search asks for them.
constexpr uint8_t kAttrSearchable = kAttrHidden | kAttrSystem | kAttrDirectory;

class AttributeTable {
 public:
  uint8_t Attributes(const Medium* medium, const DosPath& path, const MediumEntry& entry) const;
  // Keeps the bits the host cannot: for a file hidden, system and archive; for a directory
  // read-only too (a read-only DOS directory still takes new files, unlike a host one).
  void Set(const Medium* medium, const DosPath& path, uint8_t attributes, bool directory);
  // A file written to is marked for backing up again.
  void MarkWritten(const Medium* medium, const DosPath& path);
  // The entry and, for a directory, everything below it.
  void Forget(const Medium* medium, const DosPath& path);
  void Move(const Medium* medium, const DosPath& from, const DosPath& to);

 private:
  using Key = std::pair<const Medium*, std::string>;
  std::map<Key, uint8_t> stored_;
};

}  // namespace pc
