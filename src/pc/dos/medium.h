// What a drive holds: a directory tree with a volume label. One implementation per kind of
// medium (a host directory, a diskette image); the kernel sees only this.
//
// Every path handed to a medium is already a validated DosPath, relative to the medium's root.
// The kernel decides DOS policy (attributes, read-only files, write protection as a critical
// error, capacity); a medium reports what it holds and refuses what it cannot do. A medium whose
// disk cannot be read throws that critical error itself, as a DiskFault, from Scan, Stat, Open,
// a file's ReadAt or Space: the kernel calls those only inside WithCriticalErrors. The other
// calls never throw.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pc/dos/dos_datetime.h"
#include "pc/dos/dos_names.h"
#include "pc/dos/dos_result.h"
#include "pc/interface/file_attributes.h"

namespace pc {

// Volume labels have the 11 characters of a directory entry's name field.
constexpr size_t kVolumeLabelLength = kFcbNameLength;

struct MediumEntry {
  std::string name;  // the DOS name; empty for the root directory
  bool directory = false;
  // As the medium has them; only the bits keptAttributes() names are the medium's own.
  uint8_t attributes = 0;
  uint32_t size = 0;
  DosDateTime stamp;
};

// An entry a directory scan stopped at, and its position in the directory.
struct ScannedEntry {
  MediumEntry entry;
  size_t position = 0;
};
// A position after which a search has nothing more to find.
constexpr size_t kPastEveryEntry = SIZE_MAX / 2;

using NameFilter = std::function<bool(const std::string& dosName)>;
using EntryFilter = std::function<bool(const MediumEntry& entry)>;

struct MediumSpace {
  uint64_t totalBytes = 0;
  uint64_t freeBytes = 0;
};

// An open file on a medium. Offsets are absolute; the kernel keeps the file position.
class MediumFile {
 public:
  virtual ~MediumFile() = default;

  // Up to data.size() bytes at offset, fewer at the end of the file.
  virtual DosResult<uint32_t> ReadAt(uint64_t offset, std::span<uint8_t> data) = 0;
  // Fewer bytes than given only when the medium is full.
  virtual DosResult<uint32_t> WriteAt(uint64_t offset, std::span<const uint8_t> data) = 0;
  virtual DosResult<uint64_t> Size() = 0;
  virtual DosStatus Resize(uint64_t size) = 0;
  virtual DosResult<DosDateTime> Stamp() = 0;
  virtual DosStatus SetStamp(DosDateTime stamp) = 0;
};

class Medium {
 public:
  virtual ~Medium() = default;

  // At most kVolumeLabelLength characters; empty when the medium has no label.
  virtual std::string label() const = 0;
  // Where the medium lives, for the host's status line.
  virtual std::string description() const = 0;
  virtual bool writeProtected() const = 0;

  // The first entry of a directory (never "." or "..") at or after position `from` whose name
  // passes wanted, and then whose entry passes accepted; none past the last. Positions are stable
  // while the directory does not change, so a search goes on after the entry it found without
  // looking at the ones before it again; the name test comes first so that entries of other
  // names cost nothing. PathNotFound when the directory does not exist.
  virtual DosResult<std::optional<ScannedEntry>> Scan(const DosPath& directory, size_t from,
                                                      const NameFilter& wanted,
                                                      const EntryFilter& accepted) = 0;
  // The entry of directory named dosName, where Scan from the start would find it first; none
  // when there is none. A medium that can look a name up does so at once; the rest scan. The
  // position may be kPastEveryEntry: a search for one name has nothing to go on to.
  virtual DosResult<std::optional<ScannedEntry>> FindName(const DosPath& directory,
                                                          const std::string& dosName,
                                                          const EntryFilter& accepted) {
    return Scan(
        directory, 0, [&](const std::string& name) { return name == dosName; }, accepted);
  }
  // FileNotFound when only the last name is missing, PathNotFound when a directory on the way is.
  virtual DosResult<MediumEntry> Stat(const DosPath& path) = 0;

  // Fails as Stat does where there is no entry, and with AccessDenied on a directory.
  virtual DosResult<std::unique_ptr<MediumFile>> Open(const DosPath& path, bool write) = 0;
  // A new empty file, or the existing file of that name emptied.
  virtual DosResult<std::unique_ptr<MediumFile>> Create(const DosPath& path) = 0;
  virtual DosStatus Delete(const DosPath& path) = 0;
  // Never replaces an existing entry.
  virtual DosStatus Rename(const DosPath& from, const DosPath& to) = 0;
  virtual DosStatus MakeDirectory(const DosPath& path) = 0;
  virtual DosStatus RemoveDirectory(const DosPath& path) = 0;
  // The attribute bits (of kAttrSettable) the medium keeps for a file or a directory; the kernel
  // keeps the others.
  virtual uint8_t keptAttributes(bool directory) const = 0;
  // Applies the bits of attributes the medium keeps.
  virtual DosStatus SetAttributes(const DosPath& path, uint8_t attributes) = 0;

  virtual DosResult<MediumSpace> Space() = 0;
  // The bytes the medium's files take up.
  virtual uint64_t BytesInUse() = 0;
  // A DOS call begins on the medium, as the program's call-th (Machine::calls): what the medium
  // kept from the calls before is read afresh. A search that goes on does not begin one.
  virtual void BeginCall(uint64_t /*call*/) {}
};

}  // namespace pc
