// What DOS sees of a held directory during a run: the host's entries as the run found them, with
// the run's own changes over them. Nothing the program does is written in place: a file it
// creates or changes gets its content in the stage, and deletes, renames and new directories
// are kept here, as a tree of nodes for the entries the run touched, until the commit carries
// them out (commit_record.h). A directory the run makes is made in the stage too, with the files
// created in it, so that the commit moves it into place whole. The host itself is only read during
// a run, so what anyone else changes there is seen wherever the run has not changed that entry.
//
// Host entries are named by their place in the tree as the run found it (a HostPath), which stays
// valid for the whole run since the run moves nothing on the host.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "pc/dos/critical_error.h"
#include "pc/dos/host_listing.h"
#include "pc/dos/host_paths.h"
#include "pc/dos/medium.h"
#include "pc/dos/staged_file.h"

namespace pc {

class HostRoot;

// The host failed to read or write (EIO and its kind): the medium reports DOS's general failure.
struct HostDiskFailure {
  DiskArea area;
  bool write;
};

// A host entry the commit deletes, by its place as the run found it.
struct Removal {
  HostPath path;
  bool directory = false;
};

// An entry the run touched.
struct ViewNode {
  ViewNode() = default;
  ~ViewNode();
  ViewNode(const ViewNode&) = delete;
  ViewNode& operator=(const ViewNode&) = delete;

  bool directory = false;
  // The entry's name in its directory on the host once the run is committed.
  std::string hostName;
  // The host entry the node stands for, where the run found it; none for an entry the run made.
  std::optional<HostPath> origin;
  // Renamed: the commit moves the origin to where the node is now.
  bool moved = false;
  // A file's content once it was opened through the node.
  std::shared_ptr<FileContent> content;
  // When a directory the run made was made, and where it is made in the stage.
  time_t made = 0;
  std::shared_ptr<StagedDirectory> staged;

  // A directory's entries the run touched, by DOS name; an empty pointer hides the host's entry of
  // that name. A directory the run made has only these.
  std::map<std::string, std::unique_ptr<ViewNode>> children;
  // Host names of entries in origin that the commit deletes, and whether each is a directory.
  std::vector<std::pair<std::string, bool>> doomed;

  // Rises with every change of children, so that a listing built on them knows it is current.
  uint64_t version = 0;
  struct Listed {
    std::string dosName;
    ViewNode* node;  // none: the host entry inOrder[hostIndex] of the directory's listing
    size_t hostIndex;
  };
  struct {
    uint64_t version = UINT64_MAX;
    uint64_t serial = 0;
    std::vector<Listed> entries;
    // The positions of each DOS name in entries.
    std::unordered_map<std::string, std::vector<size_t>> byName;
  } listed;
};

class StagedView {
 public:
  explicit StagedView(HostRoot& root);
  ~StagedView();

  // Errors as Medium::Stat's: FileNotFound when only the last name is missing, PathNotFound when a
  // directory on the way is. Every call here may throw HostDiskFailure.
  DosResult<MediumEntry> Stat(const DosPath& path);
  DosResult<std::optional<ScannedEntry>> Scan(const DosPath& directory, size_t from,
                                              const NameFilter& wanted,
                                              const EntryFilter& accepted);
  // What Scan from the start finds first under one name, found by lookup.
  DosResult<std::optional<ScannedEntry>> FindName(const DosPath& directory,
                                                  const std::string& dosName,
                                                  const EntryFilter& accepted);
  DosResult<std::shared_ptr<FileContent>> Open(const DosPath& path, bool write);
  DosResult<std::shared_ptr<FileContent>> Create(const DosPath& path);
  DosStatus Delete(const DosPath& path);
  DosStatus Rename(const DosPath& from, const DosPath& to);
  DosStatus MakeDirectory(const DosPath& path);
  DosStatus RemoveDirectory(const DosPath& path);
  DosStatus SetReadOnly(const DosPath& path, bool readOnly);
  uint64_t BytesInUse();
  // The program's call-th call begins (Machine::calls): the root directory's times, kept from
  // the calls before, are asked again, and a file a search found before the last call is let go.
  void BeginCall(uint64_t call);
  // The host directory path leads to (where the run found it, or where the commit will make it),
  // as host names below the root; none when path leads to no directory.
  std::optional<HostPath> HostDirectoryOf(const DosPath& path);
  // Whether path leads to the host directory with this device and inode.
  bool Reaches(const DosPath& path, dev_t device, ino_t inode);

  // Puts every file still named on the host, the held ones made and the gathered writes written;
  // false with failure said when one could not be.
  bool Flush(std::string& failure);
  // What the commit carries out.
  const ViewNode& tree() const { return *tree_; }
  const std::vector<Removal>& removals() const { return removals_; }
  // After a commit (the changes are on the host now) or when they are dropped: the view starts
  // again from the host, and every content still open is the host's.
  void StartAgain();

 private:
  struct Cursor;
  struct Child;
  // Where a new entry goes in its directory on the host.
  struct Placement {
    std::string hostName;
    // A new file takes over the host file of its name that the run deleted.
    bool adopts = false;
  };

  Cursor RootCursor();
  // What fstat says of a directory; nullptr with errno set when it cannot say.
  const struct stat* DirInfo(Cursor& dir);
  // Its host listing, read again unless the one kept is current; nullptr with errno set.
  const HostListings::Listing* ListingOf(Cursor& dir);
  // The directory path leads to; materialize gives every directory on the way a node.
  DosResult<Cursor> Walk(const DosPath& path, bool materialize);
  // The entry dosName of dir; none when dir has none.
  std::optional<Child> StepInto(Cursor& dir, const std::string& dosName, bool materialize);
  static Child NodeChild(const std::string& dosName, ViewNode* node);
  static Child HostChild(const Cursor& dir, HostEntry&& entry);
  std::optional<Cursor> Descend(const Cursor& dir, const Child& child);
  // What DOS learns of an entry; none when it has gone from the host.
  std::optional<struct stat> InfoOf(const Cursor& dir, const Child& child);
  // A file the run has not touched, opened by its DOS name when that was the host name of a
  // regular file at the directory's last listing: an upper-case name comes first among the host
  // names of one DOS name, so a regular file found there is the one DOS sees, and no look at the
  // directory is needed. nullptr: the lookup decides.
  std::shared_ptr<FileContent> OpenByDosName(Cursor& dir, const std::string& dosName);
  // The same for what a search for one name finds. A regular file is asked about by opening it,
  // and kept open for an open of it in the next call (see found_).
  std::optional<MediumEntry> StatByDosName(const Cursor& dir, const std::string& dosName);
  // The entry of dir the run has not touched whose host name was dosName at the directory's last
  // listing (the hint both take), of the kind the listing gave.
  const HostListings::Named* NamedOnHostAsInDos(const Cursor& dir,
                                                const std::string& dosName) const;
  // The file found_ holds when it is name in dir, with its fstat; an invalid descriptor otherwise.
  HostFd TakeFound(const Cursor& dir, const std::string& name, struct stat& info);
  // The content of a file, opened on the host when the run has not opened it before.
  DosResult<std::shared_ptr<FileContent>> ContentOf(const Cursor& dir, const Child& child);
  bool OnStageDevice(const Cursor& dir) const;
  // Where a new entry dosName of dir goes, or the error that stops it.
  DosResult<Placement> PlacementFor(Cursor& dir, const std::string& dosName, bool directory,
                                    bool hasOrigin);
  void Place(ViewNode& dir, const std::string& dosName, const Placement& placement,
             std::unique_ptr<ViewNode> node);
  void Drop(ViewNode& dir, const std::string& dosName);
  // What the stage holds of node (a directory the run made, or a file made in one) moves from
  // directory from to hostName in directory to, as the node does.
  DosStatus FollowInStage(const ViewNode& from, ViewNode& node, const ViewNode& to,
                          const std::string& hostName);

  // A directory's listing, as positions that stay while it does not change.
  size_t Positions(Cursor& dir);
  const std::string& NameAt(const Cursor& dir, size_t position) const;
  // The entry at a position, when it is there to be seen.
  std::optional<Child> EntryAt(Cursor& dir, size_t position);
  uint64_t BytesBelow(Cursor& dir, std::set<std::pair<dev_t, ino_t>>& seen);
  std::shared_ptr<FileContent> NewContent(HostFd fd, std::function<HostFd()> reopen = {});
  // Opens the host file name in directory parent again, read only.
  std::function<HostFd()> Reopener(HostPath parent, const std::string& name) const;
  // The content already open on a host file (by joined host path), when it is still that file.
  std::shared_ptr<FileContent> OpenContent(const std::string& joined, const struct stat& info);
  static void CollectOpen(const ViewNode& dir, const DosPath& path,
                          std::vector<std::pair<DosPath, std::shared_ptr<FileContent>>>& open);

  HostRoot& root_;
  std::unique_ptr<ViewNode> tree_;
  std::vector<Removal> removals_;
  // Host entries (joined host paths) the commit deletes or moves away.
  std::set<std::string> leaving_;
  // Contents open on host files that no node holds, by joined host path, so that every handle on
  // one file shares one content.
  std::unordered_map<std::string, std::weak_ptr<FileContent>> unnamed_;
  size_t unnamedPruned_ = 0;
  std::vector<std::weak_ptr<FileContent>> contents_;
  size_t contentsPruned_ = 0;
  std::optional<struct stat> rootInfo_;
  // The regular file the last search for one name found, open: an open of it in the program's
  // next call takes this descriptor, so that it opens the file the search found (a program checks
  // that a file is there, then opens it) without asking the host again. Nothing the program did
  // in between could have let it see the host change.
  struct FoundFile {
    uint64_t call;
    dev_t device;  // of the directory it is in
    ino_t directory;
    std::string name;
    HostFd fd;
    struct stat info;
  };
  std::optional<FoundFile> found_;
  uint64_t call_ = 0;
};

}  // namespace pc
