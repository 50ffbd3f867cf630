#include "pc/dos/host_listing.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <numeric>

#include "pc/dos/dos_names.h"
#include "pc/dos/host_paths.h"

namespace pc {

namespace {

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The host names of a directory that could be DOS names, in byte order, with their kinds; false
// with errno set when it cannot be read.
bool CandidateNames(int dir, std::vector<HostListings::Named>& named) {
  std::vector<std::string> names;
  std::vector<unsigned char> kinds;
  if (!ListNames(dir, names, &kinds)) return false;
  // The order is found on indexes, so that the sort moves no names.
  std::vector<size_t> order(names.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return names[a] < names[b]; });
  named.reserve(names.size());
  for (size_t i : order)
    if (std::optional<std::string> dosName = DosNameOfHostName(names[i]))
      named.push_back({std::move(names[i]), std::move(*dosName), kinds[i], true});
  return true;
}

}  // namespace

const HostListings::Listing* HostListings::Of(int dir, const struct stat& info) {
  const DirectoryKey key{info.st_dev, info.st_ino};
  auto kept = listings_.find(key);
  if (kept != listings_.end() && SameTime(kept->second.modified, info.st_mtim) &&
      SameTime(kept->second.changed, info.st_ctim))
    return &kept->second;
  // The times are those from before the names are read: a change while they are read makes the
  // listing look older than it is, never newer, so it is read again next time.
  Listing listing{info.st_mtim, info.st_ctim, ++listingsRead_, {}, {}};
  std::vector<Named>& inOrder = listing.inOrder;
  if (!CandidateNames(dir, inOrder)) return nullptr;
  // From the last name back, so that each name of a DOS name links to the one after it.
  listing.firstOfDosName.reserve(inOrder.size());
  for (size_t i = inOrder.size(); i-- > 0;) {
    auto [first, fresh] = listing.firstOfDosName.try_emplace(inOrder[i].dosName, i);
    if (fresh) continue;
    inOrder[i].nextOfName = first->second;
    inOrder[first->second].firstOfItsName = false;
    first->second = i;
  }
  return &listings_.insert_or_assign(key, std::move(listing)).first->second;
}

std::optional<HostEntry> HostListings::Visible(int dir, const Named& named) {
  // Links, devices, sockets and pipes stay out of sight: a link could lead anywhere, and
  // opening a pipe could block the machine.
  HostEntry entry{named.hostName, named.dosName, named.kind == DT_DIR, std::nullopt};
  if (named.kind == DT_REG || named.kind == DT_DIR) return entry;
  if (named.kind != DT_UNKNOWN) return std::nullopt;
  struct stat info;
  if (!StatIn(dir, named.hostName, info)) return std::nullopt;
  if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return std::nullopt;
  entry.directory = S_ISDIR(info.st_mode);
  entry.info = info;
  return entry;
}

const HostListings::Named* HostListings::FirstHostNamed(const Listing& listing,
                                                        const std::string& dosName) {
  auto first = listing.firstOfDosName.find(dosName);
  if (first == listing.firstOfDosName.end()) return nullptr;
  const Named& named = listing.inOrder[first->second];
  return named.hostName == dosName ? &named : nullptr;
}

bool HostListings::Names(const Listing& listing, const std::string& hostName) {
  const std::optional<std::string> dosName = DosNameOfHostName(hostName);
  if (!dosName) return false;
  auto first = listing.firstOfDosName.find(*dosName);
  if (first == listing.firstOfDosName.end()) return false;
  for (size_t index = first->second; index != kNoIndex; index = listing.inOrder[index].nextOfName)
    if (listing.inOrder[index].hostName == hostName) return true;
  return false;
}

std::optional<HostEntry> HostListings::Lookup(int dir, const Listing& listing,
                                              const std::string& dosName) {
  auto first = listing.firstOfDosName.find(dosName);
  if (first == listing.firstOfDosName.end()) return std::nullopt;
  for (size_t index = first->second; index != kNoIndex; index = listing.inOrder[index].nextOfName)
    if (auto entry = Visible(dir, listing.inOrder[index])) return entry;
  return std::nullopt;
}

std::optional<HostEntry> HostListings::VisibleAt(int dir, const Listing& listing, size_t index) {
  const Named& named = listing.inOrder[index];
  if (named.firstOfItsName) return Visible(dir, named);
  for (size_t earlier = listing.firstOfDosName.at(named.dosName); earlier != kNoIndex;
       earlier = listing.inOrder[earlier].nextOfName) {
    std::optional<HostEntry> entry = Visible(dir, listing.inOrder[earlier]);
    if (earlier == index) return entry;
    if (entry) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace pc
