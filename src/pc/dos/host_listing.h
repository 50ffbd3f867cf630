// What DOS sees of one host directory: the entries whose names are valid 8.3 names that name no
// device, that are regular files or directories (a symbolic link is never followed, so it is
// never seen), and that no earlier entry in byte order of the host names already shows under the
// same DOS name.
//
// Listing a host directory is what a lookup costs, so the names are kept per directory, and used
// only while the directory still has the device, inode and modification and change times it had
// when they were read: a change by anyone else is seen at the next lookup. Only names are kept;
// what an entry is, is asked of the host on every lookup.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pc {

struct HostEntry {
  std::string hostName;
  std::string dosName;
  struct stat info;  // lstat of the entry
};

class HostListings {
 public:
  struct Named {
    std::string hostName;
    std::string dosName;
  };
  struct Listing {
    timespec modified;
    timespec changed;
    // Distinct for every listing ever read, so that what is built on one can tell it is current.
    uint64_t serial = 0;
    // The host names with a valid DOS name, by DOS name, each in byte order: the first of them
    // that is visible is the entry of that name.
    std::unordered_map<std::string, std::vector<std::string>> byDosName;
    // All of them in byte order of the host names.
    std::vector<Named> inOrder;
  };

  // The listing of dir, a directory descriptor whose fstat is info; read again unless the one kept
  // is still current; nullptr with errno set when the directory cannot be read.
  const Listing* Of(int dir, const struct stat& info);
  // The visible entry of dir named dosName.
  std::optional<HostEntry> Lookup(int dir, const Listing& listing, const std::string& dosName);
  // The entry inOrder[index] stands for, when it is visible and the first of its DOS name.
  std::optional<HostEntry> VisibleAt(int dir, const Listing& listing, size_t index);
  // The entry hostName in dir, when DOS can see an entry of that kind.
  static std::optional<HostEntry> Visible(int dir, const std::string& hostName,
                                          const std::string& dosName);

  void Forget() { listings_.clear(); }
  uint64_t listingsRead() const { return listingsRead_; }

 private:
  using DirectoryKey = std::pair<dev_t, ino_t>;
  std::map<DirectoryKey, Listing> listings_;
  uint64_t listingsRead_ = 0;
};

}  // namespace pc
