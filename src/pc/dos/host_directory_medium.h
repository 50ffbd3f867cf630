// A medium that is a directory of the host: a diskette's directory with its label, or a fixed
// disk.
//
// Confinement: only entries below the root are ever reached. A host entry is visible under its
// upper-cased name when that is a valid 8.3 name that names no device, when it is a regular file
// or a directory, when a symbolic link leads to one of those inside the root, and when no earlier
// entry (in byte order of the host names) already has that DOS name. Everything else is absent.
// New entries get the upper-case DOS name and never follow a link.
//
// Listing a host directory is what a lookup costs, so the medium keeps, per host directory, the
// host names that bear a valid DOS name. A listing is used only while the directory still has the
// device, inode and modification and change times it had when it was read, so a change by anyone
// else is seen at the next lookup. The medium's own changes are written into the listing of the
// directory they touch, which then takes the directory's new times, so they are seen even when
// the host's clock has not moved on. Only names are kept: what an entry is, and where a link
// leads, is asked of the host on every lookup.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "pc/dos/medium.h"

namespace pc {

class HostDirectoryMedium : public Medium {
 public:
  HostDirectoryMedium(const std::filesystem::path& root, std::string label, bool writeProtected);

  std::string label() const override { return label_; }
  std::string description() const override { return description_; }
  bool writeProtected() const override { return writeProtected_; }
  // The host directory the medium is, canonical when it existed at start-up.
  const std::string& root() const { return root_; }
  // Whether path leads, on this medium, to the host directory `directory`.
  bool Reaches(const DosPath& path, const std::string& directory);
  // The host directory path leads to, canonical (every link in it resolved); none when path
  // leads to no directory.
  std::optional<std::string> CanonicalDirectory(const DosPath& path);

  DosResult<std::optional<ScannedEntry>> Scan(const DosPath& directory, size_t from,
                                              const NameFilter& wanted,
                                              const EntryFilter& accepted) override;
  DosResult<MediumEntry> Stat(const DosPath& path) override;
  DosResult<std::unique_ptr<MediumFile>> Open(const DosPath& path, bool write) override;
  DosResult<std::unique_ptr<MediumFile>> Create(const DosPath& path) override;
  DosStatus Delete(const DosPath& path) override;
  DosStatus Rename(const DosPath& from, const DosPath& to) override;
  DosStatus MakeDirectory(const DosPath& path) override;
  DosStatus RemoveDirectory(const DosPath& path) override;
  // A file's read-only mark is its owner write permission; the host keeps nothing else, and
  // nothing for a directory, whose permissions must not stop DOS from adding files to it.
  uint8_t keptAttributes(bool directory) const override { return directory ? 0 : kAttrReadOnly; }
  DosStatus SetAttributes(const DosPath& path, uint8_t attributes) override;
  DosResult<MediumSpace> Space() override;
  uint64_t BytesInUse() override;

  // Host read and write calls made for file data, over the medium's life.
  uint64_t dataCalls() const { return *dataCalls_; }
  // Host directories read to list their names, over the medium's life.
  uint64_t listingsRead() const { return listingsRead_; }
  // Drops every listing: the medium has left its drive, and what it holds is read afresh when it
  // comes back.
  void ForgetListings();
  // Names the medium added to or took out of host directories, over its life.
  uint64_t namesChanged() const { return namesChanged_; }
  // A DOS call begins on the medium. The media on host directories this one shares (another drive
  // on the same directory, or on one inside or around it) have made `elsewhere` name changes in
  // all: when that is not the count last heard, the listings are dropped, since such a change can
  // fall within one tick of the host's clock, where the directory's times would not show it.
  void BeginCall(uint64_t elsewhere);

 private:
  struct HostEntry {
    std::string dosName;
    std::string hostName;   // the entry's name in its host directory; empty for the root
    std::string entryPath;  // the directory entry itself: what is renamed or removed
    std::string hostPath;   // what it stands for: the entry, or the target of a link
    struct stat info;       // of hostPath
  };

  struct Located {
    HostEntry parent;
    HostEntry entry;
  };
  // What Stat found for a path below the root, within one DOS call.
  struct Stated {
    uint64_t call;
    DosPath path;
    HostEntry parent;
    std::optional<HostEntry> entry;  // none when only the last name is missing
  };

  using DirectoryKey = std::pair<dev_t, ino_t>;
  struct NamedEntry {
    std::string hostName;
    std::string dosName;
  };
  struct Listing {
    timespec modified;
    timespec changed;
    // The host names with a valid DOS name, by DOS name, each in byte order: the first of them
    // that is visible is the entry of that name.
    std::unordered_map<std::string, std::vector<std::string>> byDosName;
    // All of them in byte order of the host names; an index here is a Scan position. Put in order
    // again when a search needs it after the medium's own changes, which only touch byDosName,
    // so that making many files in one directory costs no more per file than in a small one.
    std::vector<NamedEntry> inOrder;
    bool inOrderCurrent = false;
  };

  std::optional<HostEntry> RootEntry() const;
  // The names of directory dir, read again unless the listing kept is still current.
  Listing& ListingOf(const HostEntry& dir);
  // The same, with its names in order.
  const Listing& OrderedListingOf(const HostEntry& dir);
  // After the medium itself took the host name `removed` out of directory dir and put `added`
  // in (either may be empty), brings the listing kept for dir up to date, or drops it when it was
  // not current before the change.
  void Changed(const HostEntry& dir, const std::string& removed, const std::string& added);
  // The visible entry of `dir` named `dosName`.
  std::optional<HostEntry> Lookup(const HostEntry& dir, const std::string& dosName);
  std::vector<HostEntry> ListHost(const HostEntry& dir);
  // The entry of hostName in dirPath, a valid DOS name (dosName) of a listing, unless the host
  // entry is of a kind DOS does not see or a link that leads out of the root.
  std::optional<HostEntry> Visible(const std::string& dirPath, const std::string& hostName,
                                   const std::string& dosName) const;
  // Whether listing.inOrder[index] is the first visible host name of its DOS name.
  bool FirstVisible(const std::string& dirPath, const Listing& listing, size_t index) const;
  // What the Stat made earlier in this DOS call found, when it was for path: the kernel asks about
  // a path just before it opens or creates it. Taken only once.
  std::optional<Stated> TakeStated(const DosPath& path);
  // Walks path down from the root: FileNotFound / PathNotFound as Medium::Stat describes.
  DosResult<HostEntry> Resolve(const DosPath& path);
  DosResult<HostEntry> ResolveParent(const DosPath& path);
  // The entry at path, which is not the root, and the directory it is in; errors as Resolve's.
  DosResult<Located> Locate(const DosPath& path);
  bool InsideRoot(const std::string& realPath) const;
  uint64_t BytesBelow(const HostEntry& dir, std::vector<DirectoryKey>& seen);

  std::string root_;  // canonical
  std::string label_;
  std::string description_;
  bool writeProtected_;
  std::shared_ptr<uint64_t> dataCalls_ = std::make_shared<uint64_t>(0);
  std::map<DirectoryKey, Listing> listings_;
  uint64_t listingsRead_ = 0;
  uint64_t namesChanged_ = 0;
  uint64_t changesHeard_ = 0;
  uint64_t calls_ = 0;
  std::optional<Stated> stated_;
};

}  // namespace pc
