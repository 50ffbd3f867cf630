// What DOS sees of one host directory: the entries whose names are valid 8.3 names that name no
// device, that are regular files or directories (a symbolic link is never followed, so it is
// never seen), and that no earlier entry in byte order of the host names already shows under the
// same DOS name.
//
// Listing a host directory is what a lookup costs, so the names are kept per directory, with the
// kind of entry each is as the directory tells it, and used only while the directory still has
// the device, inode and modification and change times it had when they were read: a change by
// anyone else (which an entry of another kind in a name's place is) is seen at the next lookup.
// An entry's size and times are asked of the host whenever they are wanted; opening it checks
// its kind again, never following a link.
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
  bool directory = false;
  // lstat of the entry, when the lookup needed one.
  std::optional<struct stat> info;
};

class HostListings {
 public:
  static constexpr size_t kNoIndex = SIZE_MAX;
  struct Named {
    std::string hostName;
    std::string dosName;
    unsigned char kind;  // d_type: DT_REG, DT_DIR, ..., DT_UNKNOWN
    // No host name before it in byte order has its DOS name: whether it is that name's entry
    // needs no look at the others.
    bool firstOfItsName = true;
    // The index in inOrder of the next host name with its DOS name; kNoIndex when none.
    size_t nextOfName = kNoIndex;
  };
  struct Listing {
    timespec modified;
    timespec changed;
    // Distinct for every listing ever read, so that what is built on one can tell it is current.
    uint64_t serial = 0;
    // The host names with a valid DOS name, in byte order.
    std::vector<Named> inOrder;
    // The first host name of each DOS name, as an index into inOrder; the others follow it by
    // nextOfName, in byte order. The first of them that is visible is the entry of that name.
    std::unordered_map<std::string, size_t> firstOfDosName;
  };

  // The listing of dir, a directory descriptor whose fstat is info; read again unless the one kept
  // is still current; nullptr with errno set when the directory cannot be read.
  const Listing* Of(int dir, const struct stat& info);
  // The visible entry of dir named dosName.
  std::optional<HostEntry> Lookup(int dir, const Listing& listing, const std::string& dosName);
  // The entry inOrder[index] stands for, when it is visible and the first of its DOS name.
  std::optional<HostEntry> VisibleAt(int dir, const Listing& listing, size_t index);
  // Whether a listing has an entry of this host name, of whatever kind.
  static bool Names(const Listing& listing, const std::string& hostName);
  // The first host entry of dosName in a listing, when its host name is dosName itself.
  static const Named* FirstHostNamed(const Listing& listing, const std::string& dosName);
  // The listing last read of the directory with this device and inode, whether or not it is still
  // current: a hint, for a host call to confirm.
  const Listing* Kept(dev_t device, ino_t inode) const {
    auto kept = listings_.find({device, inode});
    return kept == listings_.end() ? nullptr : &kept->second;
  }
  // The entry named in dir, when DOS can see an entry of its kind.
  static std::optional<HostEntry> Visible(int dir, const Named& named);

  void Forget() { listings_.clear(); }
  uint64_t listingsRead() const { return listingsRead_; }

 private:
  using DirectoryKey = std::pair<dev_t, ino_t>;
  std::map<DirectoryKey, Listing> listings_;
  uint64_t listingsRead_ = 0;
};

}  // namespace pc
