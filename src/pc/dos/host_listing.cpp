#include "pc/dos/host_listing.h"

#include <algorithm>
#include <cerrno>

#include "pc/dos/dos_names.h"
#include "pc/dos/host_paths.h"

namespace pc {

namespace {

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The host names of a directory that could be DOS names, in byte order; false with errno set
// when it cannot be read.
bool CandidateNames(int dir, std::vector<std::string>& names) {
  if (!ListNames(dir, names)) return false;
  std::erase_if(names, [](const std::string& name) { return !DosNameOfHostName(name); });
  std::sort(names.begin(), names.end());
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
  std::vector<std::string> names;
  if (!CandidateNames(dir, names)) return nullptr;
  Listing listing{info.st_mtim, info.st_ctim, ++listingsRead_, {}, {}};
  for (std::string& name : names) {
    std::string dosName = DosUpper(name);
    listing.byDosName[dosName].push_back(name);
    listing.inOrder.push_back(Named{std::move(name), std::move(dosName)});
  }
  return &listings_.insert_or_assign(key, std::move(listing)).first->second;
}

std::optional<HostEntry> HostListings::Visible(int dir, const std::string& hostName,
                                               const std::string& dosName) {
  HostEntry entry{hostName, dosName, {}};
  if (!StatIn(dir, hostName, entry.info)) return std::nullopt;
  // Links, devices, sockets and pipes stay out of sight: a link could lead anywhere, and
  // opening a pipe could block the machine.
  if (!S_ISREG(entry.info.st_mode) && !S_ISDIR(entry.info.st_mode)) return std::nullopt;
  return entry;
}

std::optional<HostEntry> HostListings::Lookup(int dir, const Listing& listing,
                                              const std::string& dosName) {
  auto named = listing.byDosName.find(dosName);
  if (named == listing.byDosName.end()) return std::nullopt;
  for (const std::string& hostName : named->second)
    if (auto entry = Visible(dir, hostName, dosName)) return entry;
  return std::nullopt;
}

std::optional<HostEntry> HostListings::VisibleAt(int dir, const Listing& listing, size_t index) {
  const Named& named = listing.inOrder[index];
  for (const std::string& earlier : listing.byDosName.at(named.dosName)) {
    std::optional<HostEntry> entry = Visible(dir, earlier, named.dosName);
    if (earlier == named.hostName) return entry;
    if (entry) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace pc
