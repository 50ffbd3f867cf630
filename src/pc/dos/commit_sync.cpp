#include "pc/dos/commit_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pc {

namespace {

// Past this many files and directories one sync of the file system costs less than an fsync
// of each: every fsync waits for the disk's cache to be flushed, one at a time.
constexpr size_t kFewEnough = 8;

}  // namespace

void CommitSync::DirectoryOf(bool inStage, const HostPath& path) {
  if (!path.empty()) Directory(inStage, HostPath(path.begin(), path.end() - 1));
}

bool CommitSync::Sync(std::string& failure, const char* what) {
  std::sort(directories_.begin(), directories_.end());
  directories_.erase(std::unique(directories_.begin(), directories_.end()), directories_.end());
  // Where something named has gone since (a directory removed with what was deleted in it), only
  // the whole file system is sure to hold what went.
  const bool few = files_.size() + directories_.size() <= kFewEnough;
  if (few && SyncEach()) return true;
  if ((!few || errno == ENOENT) && syncfs(root_) == 0) return true;
  failure = std::string("cannot sync ") + what + ": " + std::strerror(errno);
  return false;
}

bool CommitSync::SyncEach() {
  std::vector<HostFd> files;
  for (const auto& [inStage, path] : files_) {
    HostFd dir = OpenDirectoryBeneath(inStage ? stage_ : root_, {path.begin(), path.end() - 1});
    HostFd file =
        dir.valid()
            ? HostFd(openat(dir.get(), path.back().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC))
            : HostFd();
    if (!file.valid()) return false;
    // Every file's data on its way first, so that the fsyncs after it wait for the disk together.
    sync_file_range(file.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    files.push_back(std::move(file));
  }
  for (const HostFd& file : files)
    if (fsync(file.get()) != 0) return false;
  for (const auto& [inStage, path] : directories_) {
    HostFd dir = OpenDirectoryBeneath(inStage ? stage_ : root_, path);
    if (!dir.valid()) return false;
    if (fsync(dir.get()) != 0) return false;
  }
  return true;
}

}  // namespace pc
