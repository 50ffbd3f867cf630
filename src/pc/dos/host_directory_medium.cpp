#include "pc/dos/host_directory_medium.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace pc {

namespace {

constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kNewDirectoryMode = 0777;
constexpr mode_t kAllWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr uint64_t kLargestDosSize = UINT32_MAX;

DosError FromErrno(int error, DosError otherwise) {
  switch (error) {
    case ENOENT:
      return DosError::FileNotFound;
    case ENOTDIR:
      return DosError::PathNotFound;
    case EACCES:
    case EPERM:
    case EEXIST:
    case ENOTEMPTY:
    case EISDIR:
    case EROFS:
    case EBUSY:
      return DosError::AccessDenied;
    default:
      return otherwise;
  }
}

// The host names of a directory that could be DOS names, in byte order.
std::vector<std::string> CandidateNames(const std::string& dirPath) {
  std::vector<std::string> names;
  DIR* dir = opendir(dirPath.c_str());
  if (!dir) return names;
  while (dirent* e = readdir(dir))
    if (DosNameOfHostName(e->d_name)) names.emplace_back(e->d_name);
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Inserts name into names, kept in byte order, unless it is there already.
void InsertSorted(std::vector<std::string>& names, const std::string& name) {
  auto at = std::lower_bound(names.begin(), names.end(), name);
  if (at == names.end() || *at != name) names.insert(at, name);
}

// Removes name from names, kept in byte order.
void EraseSorted(std::vector<std::string>& names, const std::string& name) {
  auto at = std::lower_bound(names.begin(), names.end(), name);
  if (at != names.end() && *at == name) names.erase(at);
}

MediumEntry ToMediumEntry(const std::string& name, const struct stat& info) {
  MediumEntry entry;
  entry.name = name;
  entry.directory = S_ISDIR(info.st_mode);
  if (entry.directory)
    entry.attributes = kAttrDirectory;
  else
    entry.attributes = kAttrArchive | ((info.st_mode & S_IWUSR) ? 0 : kAttrReadOnly);
  entry.size = entry.directory ? 0 : uint32_t(std::min<uint64_t>(info.st_size, kLargestDosSize));
  entry.stamp = ToDosDateTime(info.st_mtime);
  return entry;
}

class HostFile : public MediumFile {
 public:
  HostFile(int fd, bool writeProtected, std::shared_ptr<uint64_t> dataCalls)
      : fd_(fd), writeProtected_(writeProtected), dataCalls_(std::move(dataCalls)) {}
  ~HostFile() override { close(fd_); }

  // One host call moves the whole range; the loop only continues after a short transfer.
  DosResult<uint32_t> ReadAt(uint64_t offset, std::span<uint8_t> data) override {
    size_t done = 0;
    while (done < data.size()) {
      ++*dataCalls_;
      ssize_t n = pread(fd_, data.data() + done, data.size() - done, off_t(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        if (done > 0) break;
        return FromErrno(errno, DosError::ReadFault);
      }
      if (n == 0) break;
      done += size_t(n);
    }
    return uint32_t(done);
  }

  DosResult<uint32_t> WriteAt(uint64_t offset, std::span<const uint8_t> data) override {
    if (writeProtected_) return DosError::WriteProtected;
    size_t done = 0;
    while (done < data.size()) {
      ++*dataCalls_;
      ssize_t n = pwrite(fd_, data.data() + done, data.size() - done, off_t(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        // A full disk is a short write, as DOS reports it; anything else is a failure.
        if (done > 0 || errno == ENOSPC || errno == EFBIG || errno == EDQUOT) break;
        return FromErrno(errno, DosError::WriteFault);
      }
      if (n == 0) break;
      done += size_t(n);
    }
    return uint32_t(done);
  }

  DosResult<uint64_t> Size() override {
    struct stat info;
    if (fstat(fd_, &info) != 0) return FromErrno(errno, DosError::ReadFault);
    return uint64_t(info.st_size);
  }

  DosStatus Resize(uint64_t size) override {
    if (writeProtected_) return DosError::WriteProtected;
    if (ftruncate(fd_, off_t(size)) != 0) return FromErrno(errno, DosError::WriteFault);
    return {};
  }

  DosResult<DosDateTime> Stamp() override {
    struct stat info;
    if (fstat(fd_, &info) != 0) return FromErrno(errno, DosError::ReadFault);
    return ToDosDateTime(info.st_mtime);
  }

  DosStatus SetStamp(DosDateTime stamp) override {
    if (writeProtected_) return DosError::WriteProtected;
    timespec times[2] = {{0, UTIME_OMIT}, {FromDosDateTime(stamp), 0}};
    if (futimens(fd_, times) != 0) return FromErrno(errno, DosError::WriteFault);
    return {};
  }

 private:
  int fd_;
  bool writeProtected_;
  std::shared_ptr<uint64_t> dataCalls_;
};

}  // namespace

HostDirectoryMedium::HostDirectoryMedium(const std::filesystem::path& root, std::string label,
                                         bool writeProtected)
    : label_(label.substr(0, kVolumeLabelLength)),
      description_(root.string()),
      writeProtected_(writeProtected) {
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::canonical(root, ec);
  root_ = (ec ? std::filesystem::absolute(root).lexically_normal() : canonical).string();
}

bool HostDirectoryMedium::InsideRoot(const std::string& realPath) const {
  if (realPath == root_) return true;
  std::string prefix = root_.back() == '/' ? root_ : root_ + "/";
  return realPath.compare(0, prefix.size(), prefix) == 0;
}

std::optional<HostDirectoryMedium::HostEntry> HostDirectoryMedium::RootEntry() const {
  HostEntry root{"", "", root_, root_, {}};
  if (stat(root_.c_str(), &root.info) != 0 || !S_ISDIR(root.info.st_mode)) return std::nullopt;
  return root;
}

std::optional<HostDirectoryMedium::HostEntry> HostDirectoryMedium::Visible(
    const std::string& dirPath, const std::string& hostName, const std::string& dosName) const {
  HostEntry entry{dosName, hostName, dirPath + "/" + hostName, "", {}};
  if (lstat(entry.entryPath.c_str(), &entry.info) != 0) return std::nullopt;
  entry.hostPath = entry.entryPath;
  if (S_ISLNK(entry.info.st_mode)) {
    char real[PATH_MAX];
    if (!realpath(entry.entryPath.c_str(), real) || !InsideRoot(real)) return std::nullopt;
    entry.hostPath = real;
    if (stat(real, &entry.info) != 0) return std::nullopt;
  }
  // Devices, sockets and pipes stay out of sight: opening a pipe could block the machine.
  if (!S_ISREG(entry.info.st_mode) && !S_ISDIR(entry.info.st_mode)) return std::nullopt;
  return entry;
}

HostDirectoryMedium::Listing& HostDirectoryMedium::ListingOf(const HostEntry& dir) {
  const DirectoryKey key{dir.info.st_dev, dir.info.st_ino};
  auto kept = listings_.find(key);
  if (kept != listings_.end() && SameTime(kept->second.modified, dir.info.st_mtim) &&
      SameTime(kept->second.changed, dir.info.st_ctim))
    return kept->second;
  // The times are those from before the names are read: a change while they are read makes the
  // listing look older than it is, never newer, so it is read again next time.
  Listing listing{dir.info.st_mtim, dir.info.st_ctim, {}, {}, true};
  ++listingsRead_;
  for (std::string& name : CandidateNames(dir.hostPath)) {
    std::string dosName = DosUpper(name);
    listing.byDosName[dosName].push_back(name);
    listing.inOrder.push_back(NamedEntry{std::move(name), std::move(dosName)});
  }
  return listings_.insert_or_assign(key, std::move(listing)).first->second;
}

const HostDirectoryMedium::Listing& HostDirectoryMedium::OrderedListingOf(const HostEntry& dir) {
  Listing& listing = ListingOf(dir);
  if (listing.inOrderCurrent) return listing;
  listing.inOrder.clear();
  for (const auto& [dosName, hostNames] : listing.byDosName)
    for (const std::string& hostName : hostNames) listing.inOrder.push_back({hostName, dosName});
  std::sort(listing.inOrder.begin(), listing.inOrder.end(),
            [](const NamedEntry& a, const NamedEntry& b) { return a.hostName < b.hostName; });
  listing.inOrderCurrent = true;
  return listing;
}

void HostDirectoryMedium::ForgetListings() {
  listings_.clear();
  stated_.reset();
}

void HostDirectoryMedium::BeginCall(uint64_t elsewhere) {
  ++calls_;
  stated_.reset();
  if (elsewhere == changesHeard_) return;
  changesHeard_ = elsewhere;
  listings_.clear();
}

std::optional<HostDirectoryMedium::Stated> HostDirectoryMedium::TakeStated(const DosPath& path) {
  std::optional<Stated> stated = std::move(stated_);
  stated_.reset();
  if (!stated || stated->call != calls_ || stated->path != path) return std::nullopt;
  return stated;
}

void HostDirectoryMedium::Changed(const HostEntry& dir, const std::string& removed,
                                  const std::string& added) {
  ++namesChanged_;
  stated_.reset();
  auto kept = listings_.find(DirectoryKey{dir.info.st_dev, dir.info.st_ino});
  if (kept == listings_.end()) return;
  Listing& listing = kept->second;
  struct stat now;
  // The new times are read after the change: another program's change in between would be
  // taken for part of this one, the same blind spot as a change within one tick of the host's
  // clock.
  if (!SameTime(listing.modified, dir.info.st_mtim) ||
      !SameTime(listing.changed, dir.info.st_ctim) || stat(dir.hostPath.c_str(), &now) != 0 ||
      now.st_dev != dir.info.st_dev || now.st_ino != dir.info.st_ino) {
    listings_.erase(kept);
    return;
  }
  if (!removed.empty()) {
    const std::string dosName = DosUpper(removed);
    auto named = listing.byDosName.find(dosName);
    if (named != listing.byDosName.end()) {
      EraseSorted(named->second, removed);
      if (named->second.empty()) listing.byDosName.erase(named);
    }
  }
  if (!added.empty() && DosNameOfHostName(added))
    InsertSorted(listing.byDosName[DosUpper(added)], added);
  listing.inOrderCurrent = false;
  listing.modified = now.st_mtim;
  listing.changed = now.st_ctim;
}

std::optional<HostDirectoryMedium::HostEntry> HostDirectoryMedium::Lookup(
    const HostEntry& dir, const std::string& dosName) {
  const Listing& listing = ListingOf(dir);
  auto named = listing.byDosName.find(dosName);
  if (named == listing.byDosName.end()) return std::nullopt;
  for (const std::string& hostName : named->second)
    if (auto entry = Visible(dir.hostPath, hostName, dosName)) return entry;
  return std::nullopt;
}

std::vector<HostDirectoryMedium::HostEntry> HostDirectoryMedium::ListHost(const HostEntry& dir) {
  std::vector<HostEntry> entries;
  const Listing& listing = OrderedListingOf(dir);
  for (size_t i = 0; i < listing.inOrder.size(); ++i) {
    if (!FirstVisible(dir.hostPath, listing, i)) continue;
    const NamedEntry& named = listing.inOrder[i];
    if (auto entry = Visible(dir.hostPath, named.hostName, named.dosName))
      entries.push_back(std::move(*entry));
  }
  return entries;
}

DosResult<HostDirectoryMedium::HostEntry> HostDirectoryMedium::Resolve(const DosPath& path) {
  std::optional<HostEntry> current = RootEntry();
  if (!current) return DosError::PathNotFound;
  for (size_t i = 0; i < path.size(); ++i) {
    if (!S_ISDIR(current->info.st_mode)) return DosError::PathNotFound;
    current = Lookup(*current, path[i]);
    if (!current) return i + 1 == path.size() ? DosError::FileNotFound : DosError::PathNotFound;
  }
  return *current;
}

DosResult<HostDirectoryMedium::HostEntry> HostDirectoryMedium::ResolveParent(const DosPath& path) {
  if (path.empty()) return DosError::AccessDenied;
  DosResult<HostEntry> parent = Resolve(DosPath(path.begin(), path.end() - 1));
  if (!parent.ok()) return DosError::PathNotFound;
  if (!S_ISDIR(parent->info.st_mode)) return DosError::PathNotFound;
  return parent;
}

DosResult<HostDirectoryMedium::Located> HostDirectoryMedium::Locate(const DosPath& path) {
  DosResult<HostEntry> parent = ResolveParent(path);
  if (!parent.ok()) return parent.error();
  std::optional<HostEntry> entry = Lookup(*parent, path.back());
  if (!entry) return DosError::FileNotFound;
  return Located{std::move(*parent), std::move(*entry)};
}

bool HostDirectoryMedium::FirstVisible(const std::string& dirPath, const Listing& listing,
                                       size_t index) const {
  const NamedEntry& named = listing.inOrder[index];
  for (const std::string& earlier : listing.byDosName.at(named.dosName)) {
    if (earlier == named.hostName) return true;
    if (Visible(dirPath, earlier, named.dosName)) return false;
  }
  return false;
}

DosResult<std::optional<ScannedEntry>> HostDirectoryMedium::Scan(const DosPath& directory,
                                                                 size_t from,
                                                                 const NameFilter& wanted,
                                                                 const EntryFilter& accepted) {
  DosResult<HostEntry> dir = Resolve(directory);
  if (!dir.ok() || !S_ISDIR(dir->info.st_mode)) return DosError::PathNotFound;
  const Listing& listing = OrderedListingOf(*dir);
  for (size_t i = from; i < listing.inOrder.size(); ++i) {
    const NamedEntry& named = listing.inOrder[i];
    if (!wanted(named.dosName)) continue;
    std::optional<HostEntry> entry = Visible(dir->hostPath, named.hostName, named.dosName);
    if (!entry || !FirstVisible(dir->hostPath, listing, i)) continue;
    MediumEntry found = ToMediumEntry(entry->dosName, entry->info);
    if (accepted(found)) return std::optional<ScannedEntry>(ScannedEntry{found, i});
  }
  return std::optional<ScannedEntry>();
}

bool HostDirectoryMedium::Reaches(const DosPath& path, const std::string& directory) {
  DosResult<HostEntry> entry = Resolve(path);
  struct stat info;
  return entry.ok() && S_ISDIR(entry->info.st_mode) && stat(directory.c_str(), &info) == 0 &&
         info.st_dev == entry->info.st_dev && info.st_ino == entry->info.st_ino;
}

std::optional<std::string> HostDirectoryMedium::CanonicalDirectory(const DosPath& path) {
  // The walk resolves every link it meets, below a canonical root.
  DosResult<HostEntry> entry = Resolve(path);
  if (!entry.ok() || !S_ISDIR(entry->info.st_mode)) return std::nullopt;
  return entry->hostPath;
}

DosResult<MediumEntry> HostDirectoryMedium::Stat(const DosPath& path) {
  if (path.empty()) {
    DosResult<HostEntry> root = Resolve(path);
    if (!root.ok()) return root.error();
    return ToMediumEntry("", root->info);
  }
  DosResult<HostEntry> parent = ResolveParent(path);
  if (!parent.ok()) return parent.error();
  stated_ = Stated{calls_, path, std::move(*parent), std::nullopt};
  stated_->entry = Lookup(stated_->parent, path.back());
  if (!stated_->entry) return DosError::FileNotFound;
  return ToMediumEntry(stated_->entry->dosName, stated_->entry->info);
}

DosResult<std::unique_ptr<MediumFile>> HostDirectoryMedium::Open(const DosPath& path, bool write) {
  std::optional<HostEntry> entry;
  if (std::optional<Stated> stated = TakeStated(path)) {
    entry = std::move(stated->entry);
  } else {
    DosResult<HostEntry> resolved = Resolve(path);
    if (!resolved.ok()) return resolved.error();
    entry = std::move(*resolved);
  }
  if (!entry) return DosError::FileNotFound;
  if (!S_ISREG(entry->info.st_mode)) return DosError::AccessDenied;
  int fd = open(entry->hostPath.c_str(), (write ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) return FromErrno(errno, DosError::AccessDenied);
  return std::unique_ptr<MediumFile>(new HostFile(fd, writeProtected_, dataCalls_));
}

DosResult<std::unique_ptr<MediumFile>> HostDirectoryMedium::Create(const DosPath& path) {
  if (writeProtected_) return DosError::WriteProtected;
  std::optional<HostEntry> parent;
  std::optional<HostEntry> existing;
  if (std::optional<Stated> stated = TakeStated(path)) {
    parent = std::move(stated->parent);
    existing = std::move(stated->entry);
  } else {
    DosResult<HostEntry> resolved = ResolveParent(path);
    if (!resolved.ok()) return resolved.error();
    parent = std::move(*resolved);
    existing = Lookup(*parent, path.back());
  }
  int fd;
  if (existing) {
    if (!S_ISREG(existing->info.st_mode)) return DosError::AccessDenied;
    fd = open(existing->hostPath.c_str(), O_RDWR | O_TRUNC | O_CLOEXEC);
  } else {
    // O_EXCL with O_NOFOLLOW: an invisible entry of the same host name (a link leading out of
    // the root, say) is refused rather than followed or replaced.
    std::string hostPath = parent->hostPath + "/" + path.back();
    fd = open(hostPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
    if (fd >= 0) Changed(*parent, "", path.back());
  }
  if (fd < 0) return FromErrno(errno, DosError::AccessDenied);
  return std::unique_ptr<MediumFile>(new HostFile(fd, writeProtected_, dataCalls_));
}

DosStatus HostDirectoryMedium::Delete(const DosPath& path) {
  if (writeProtected_) return DosError::WriteProtected;
  DosResult<Located> found = Locate(path);
  if (!found.ok()) return found.error();
  if (!S_ISREG(found->entry.info.st_mode)) return DosError::AccessDenied;
  if (unlink(found->entry.entryPath.c_str()) != 0) return FromErrno(errno, DosError::AccessDenied);
  Changed(found->parent, found->entry.hostName, "");
  return {};
}

DosStatus HostDirectoryMedium::Rename(const DosPath& from, const DosPath& to) {
  if (writeProtected_) return DosError::WriteProtected;
  DosResult<Located> source = Locate(from);
  if (!source.ok()) return source.error();
  DosResult<HostEntry> parent = ResolveParent(to);
  if (!parent.ok()) return parent.error();
  if (Lookup(*parent, to.back())) return DosError::AccessDenied;
  const std::string& entryPath = source->entry.entryPath;
  std::string target = parent->hostPath + "/" + to.back();
  if (renameat2(AT_FDCWD, entryPath.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL) return FromErrno(errno, DosError::AccessDenied);
    // A host file system without the no-replace flag: make sure nothing is in the way.
    struct stat info;
    if (lstat(target.c_str(), &info) == 0) return DosError::AccessDenied;
    if (rename(entryPath.c_str(), target.c_str()) != 0)
      return FromErrno(errno, DosError::AccessDenied);
  }
  const HostEntry& fromDir = source->parent;
  if (fromDir.info.st_dev == parent->info.st_dev && fromDir.info.st_ino == parent->info.st_ino) {
    Changed(*parent, source->entry.hostName, to.back());
  } else {
    Changed(fromDir, source->entry.hostName, "");
    Changed(*parent, "", to.back());
  }
  return {};
}

DosStatus HostDirectoryMedium::MakeDirectory(const DosPath& path) {
  if (writeProtected_) return DosError::WriteProtected;
  DosResult<HostEntry> parent = ResolveParent(path);
  if (!parent.ok()) return parent.error();
  if (Lookup(*parent, path.back())) return DosError::AccessDenied;
  std::string hostPath = parent->hostPath + "/" + path.back();
  if (mkdir(hostPath.c_str(), kNewDirectoryMode) != 0)
    return FromErrno(errno, DosError::AccessDenied);
  Changed(*parent, "", path.back());
  return {};
}

DosStatus HostDirectoryMedium::RemoveDirectory(const DosPath& path) {
  if (writeProtected_) return DosError::WriteProtected;
  if (path.empty()) return DosError::AccessDenied;
  DosResult<Located> found = Locate(path);
  if (!found.ok()) return DosError::PathNotFound;
  if (!S_ISDIR(found->entry.info.st_mode)) return DosError::PathNotFound;
  if (rmdir(found->entry.entryPath.c_str()) != 0) return FromErrno(errno, DosError::AccessDenied);
  listings_.erase(DirectoryKey{found->entry.info.st_dev, found->entry.info.st_ino});
  Changed(found->parent, found->entry.hostName, "");
  return {};
}

DosStatus HostDirectoryMedium::SetAttributes(const DosPath& path, uint8_t attributes) {
  if (writeProtected_) return DosError::WriteProtected;
  DosResult<HostEntry> entry = Resolve(path);
  if (!entry.ok()) return entry.error();
  if (S_ISDIR(entry->info.st_mode)) return {};
  bool readOnly = attributes & kAttrReadOnly;
  if (readOnly == ((entry->info.st_mode & S_IWUSR) == 0)) return {};
  mode_t mode = entry->info.st_mode & 07777;
  mode = readOnly ? (mode & ~kAllWriteBits) : (mode | S_IWUSR);
  if (chmod(entry->hostPath.c_str(), mode) != 0) return FromErrno(errno, DosError::AccessDenied);
  return {};
}

DosResult<MediumSpace> HostDirectoryMedium::Space() {
  struct statvfs fs;
  if (statvfs(root_.c_str(), &fs) != 0) return DosError::PathNotFound;
  return MediumSpace{uint64_t(fs.f_blocks) * fs.f_frsize, uint64_t(fs.f_bavail) * fs.f_frsize};
}

uint64_t HostDirectoryMedium::BytesBelow(const HostEntry& dir, std::vector<DirectoryKey>& seen) {
  // A link back up the tree must not make the walk endless.
  DirectoryKey id{dir.info.st_dev, dir.info.st_ino};
  if (std::find(seen.begin(), seen.end(), id) != seen.end()) return 0;
  seen.push_back(id);
  uint64_t total = 0;
  for (const HostEntry& e : ListHost(dir))
    total += S_ISDIR(e.info.st_mode) ? BytesBelow(e, seen) : uint64_t(e.info.st_size);
  return total;
}

uint64_t HostDirectoryMedium::BytesInUse() {
  std::optional<HostEntry> root = RootEntry();
  if (!root) return 0;
  std::vector<DirectoryKey> seen;
  return BytesBelow(*root, seen);
}

}  // namespace pc
