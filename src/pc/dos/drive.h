// A drive letter: a fixed disk with its one medium, or a diskette drive that holds one medium out
// of its list, or none. Each drive keeps its own current directory and, when it has a capacity,
// the bytes in use on each of its media.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pc/config.h"
#include "pc/dos/dos_names.h"
#include "pc/dos/medium.h"

namespace pc {

class Drive {
 public:
  explicit Drive(const DriveConfig& config);

  char letter() const { return letter_; }  // upper case
  uint8_t number() const { return uint8_t(letter_ - 'A'); }
  bool removable() const { return removable_; }

  // The medium in the drive; nullptr when a diskette drive is empty.
  Medium* medium() { return inserted_ < 0 ? nullptr : media_[inserted_].get(); }
  int inserted() const { return inserted_; }
  int mediaCount() const { return int(media_.size()); }
  const Medium& mediumAt(int index) const { return *media_[index]; }
  // index -1 empties the drive. A change of medium starts again in the root directory: the
  // directory the drive was in belongs to the medium taken out.
  bool Insert(int index);

  const DosPath& currentDirectory() const { return currentDirectory_; }
  void setCurrentDirectory(DosPath path) { currentDirectory_ = std::move(path); }

  // Capacity: 0 means the medium's own free space decides.
  uint64_t capacity() const { return capacity_; }
  uint64_t bytesInUse(const Medium* medium) const;
  // Bytes that may still be added on medium before the drive is full.
  uint64_t RoomLeft(const Medium* medium) const;
  void Account(const Medium* medium, int64_t delta);

 private:
  int IndexOf(const Medium* medium) const;

  char letter_;
  bool removable_;
  std::vector<std::unique_ptr<Medium>> media_;
  int inserted_;
  DosPath currentDirectory_;
  uint64_t capacity_;
  std::vector<uint64_t> used_;  // per medium, counted at boot when the drive has a capacity
};

}  // namespace pc
