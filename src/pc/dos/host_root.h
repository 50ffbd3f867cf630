// A host directory that is a drive's root, opened once and held as a descriptor for the life of
// the process: every host path of the drive is resolved beneath it, so a link or another directory
// put in its place by name changes nothing for a run that holds it.
//
// A writable root is the run's alone: an exclusive advisory lock is taken on it as it is first
// held, and before anything reads it, whatever an interrupted earlier run left is recovered (its
// commit finished, or its staged changes dropped). Every medium on the same directory in the
// process shares one HostRoot, and so one view of the run's changes and one lock.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/dos/commit_record.h"
#include "pc/dos/host_listing.h"
#include "pc/dos/host_paths.h"
#include "pc/dos/staged_file.h"
#include "pc/dos/staged_view.h"

namespace pc {

// A writable drive that cannot be taken: another run holds it, or what an interrupted run left
// cannot be recovered. what() says why, to follow the drive's name.
class DriveUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How a commit went. pending: the commit record is on the disk and the next start finishes it.
struct CommitResult {
  bool ok = true;
  bool pending = false;
  // In place, but perhaps not on the disk: the sync after the changes failed.
  bool unsynced = false;
  std::string failure;
};

class HostRoot {
 public:
  // The root at dir, shared with every medium already holding it. Throws DriveUnavailable for a
  // writable one that cannot be locked or recovered.
  static std::shared_ptr<HostRoot> Hold(const std::filesystem::path& dir, bool writable);
  // Commits the changes of every root held in the process, as the end of a run does.
  static std::vector<CommitResult> CommitAll();

  ~HostRoot();
  HostRoot(const HostRoot&) = delete;
  HostRoot& operator=(const HostRoot&) = delete;

  // Canonical when the directory existed at start-up.
  const std::string& path() const { return path_; }
  // -1 when the directory could not be opened: every lookup then fails.
  int fd() const { return fd_.get(); }
  dev_t device() const { return device_; }
  ino_t inode() const { return inode_; }
  Recovery recovery() const { return recovery_; }

  HostListings& listings() { return listings_; }
  StagedView& view() { return *view_; }
  const std::shared_ptr<Stage>& stage() { return stage_; }
  // Host read and write calls made for file data.
  const std::shared_ptr<uint64_t>& dataCalls() const { return dataCalls_; }

  // Carries out the run's changes: synced, all or nothing, then the view starts again from the
  // host.
  CommitResult Commit();
  // Forgets the run's changes and removes what it staged.
  void Drop();

 private:
  explicit HostRoot(const std::filesystem::path& dir);
  void Lock();

  std::string path_;
  HostFd fd_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  bool locked_ = false;
  // A commit record is on the disk whose carrying out failed: the next start finishes it.
  bool pending_ = false;
  Recovery recovery_ = Recovery::None;
  HostListings listings_;
  std::shared_ptr<Stage> stage_;
  std::unique_ptr<StagedView> view_;
  std::shared_ptr<uint64_t> dataCalls_ = std::make_shared<uint64_t>(0);
};

}  // namespace pc
