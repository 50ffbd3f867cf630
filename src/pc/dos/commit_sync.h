// What one step of a commit needs on the disk before the next: the files and directories it
// wrote, made durable each by itself while they are few, else the whole file system at once.
//
// A sync of the whole file system is one call, but it also waits for everything every other
// program has written to it; a few fsyncs wait for nothing but this run's own changes, so that
// a commit of a handful of files takes the same short time on a busy machine as on a quiet one.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "pc/dos/host_paths.h"

namespace pc {

class CommitSync {
 public:
  // Paths below the held directory root, or below its stage (inStage).
  CommitSync(int root, int stage) : root_(root), stage_(stage) {}

  void File(bool inStage, const HostPath& path) { files_.emplace_back(inStage, path); }
  void Directory(bool inStage, const HostPath& path) { directories_.emplace_back(inStage, path); }
  // The directory that holds path.
  void DirectoryOf(bool inStage, const HostPath& path);

  // False with failure set when what was named cannot be made durable. A directory or file that
  // is gone has nothing left to sync.
  bool Sync(std::string& failure, const char* what);

 private:
  using Entry = std::pair<bool, HostPath>;
  bool SyncEach();

  int root_;
  int stage_;
  std::vector<Entry> files_;
  std::vector<Entry> directories_;
};

}  // namespace pc
