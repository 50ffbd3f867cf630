// What a host directory tree holds, read in one walk, for comparing a tree before and after a
// run. Reading never commits the machines' drives (TempDir's helpers do), so a test can see what
// the host holds while a drive still keeps its changes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

struct HostEntry {
  mode_t mode = 0;  // as lstat gives it: the kind and the permissions
  off_t size = 0;
  timespec modified{};
  std::string bytes;  // a file's contents, a link's target

  bool IsFile() const;
  bool IsDirectory() const;
  bool IsLink() const;
};

// By path relative to the root, with '/' between the names.
using HostTree = std::map<std::string, HostEntry>;

// Every entry below dir, hidden ones included, links not followed; nothing below the
// directories in skipped (paths as the walk names them: dir / ...). An entry that cannot be read
// is left out or kept without its bytes.
HostTree ReadHostTree(const std::filesystem::path& dir,
                      const std::vector<std::filesystem::path>& skipped = {});

// Each entry below dir as its kind, permissions, size, time and bytes: equal when nothing below
// dir was touched.
std::map<std::string, std::string> TreeState(const std::filesystem::path& dir);

// Each entry below dir as its kind and bytes, without times or permissions. Files a run writes
// itself get the time of the run, so two runs that did the same agree on this and not on
// TreeState.
std::map<std::string, std::string> TreeContent(
    const std::filesystem::path& dir, const std::vector<std::filesystem::path>& skipped = {});

// Every entry below dir but the directories, with its bytes (a link's target): the files a
// comparison expects, and anything else that should not be there.
std::map<std::string, std::string> FilesBelow(const std::filesystem::path& dir);

// The names directly in dir.
std::set<std::string> NamesIn(const std::filesystem::path& dir);

// Bytes of all regular files below dir: what a drive of the machine counts as in use.
uintmax_t BytesBelow(const std::filesystem::path& dir);

}  // namespace testsupport
