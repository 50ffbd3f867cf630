// The host side of the fuzz targets that run DOS on host directories: drive A:'s and drive C:'s
// directories, emptied before every input, and a sentinel directory beside them. Whatever names
// an input holds, nothing beside the drives may be created and nothing in the sentinel may
// change.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "fuzz_check.h"
#include "support/temp_dir.h"

namespace fuzz {

namespace fs = std::filesystem;

inline void WriteHostFile(const fs::path& path, const std::string& contents) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

inline std::string ReadHostFile(const fs::path& path) {
  std::ostringstream out;
  out << std::ifstream(path, std::ios::binary).rdbuf();
  return out.str();
}

// Host entries as they stand, by their path below a root: type, size, permissions, time, link
// target and contents. Links are not followed.
using Snapshot = std::map<std::string, std::string>;

inline std::string Describe(const fs::path& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return "gone";
  std::ostringstream out;
  out << info.st_mode << ' ' << info.st_size << ' ' << info.st_mtim.tv_sec << '.'
      << info.st_mtim.tv_nsec;
  if (S_ISLNK(info.st_mode)) out << " -> " << fs::read_symlink(path).string();
  if (S_ISREG(info.st_mode)) out << ' ' << ReadHostFile(path);
  return out.str();
}

inline Snapshot Take(const fs::path& root) {
  Snapshot snapshot;
  snapshot["."] = Describe(root);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
    snapshot[fs::relative(entry.path(), root).string()] = Describe(entry.path());
  return snapshot;
}

class HostDrives {
 public:
  HostDrives() {
    fs::create_directories(outside() / "deeper");
    WriteHostFile(outside() / "secret.txt", "secret");
    WriteHostFile(outside() / "deeper" / "KEEP.TXT", "keep");
    outsideBefore_ = Take(outside());
  }

  // The directory that holds the drives and the sentinel.
  fs::path root() const { return dir_.path(); }
  fs::path a() const { return root() / "a"; }
  fs::path c() const { return root() / "c"; }
  fs::path outside() const { return root() / "outside"; }

  // Both drives' directories empty, whatever an input left in them (read-only files included).
  void Clear() {
    for (const fs::path& drive : {a(), c()}) {
      if (!fs::exists(drive)) continue;
      for (const fs::directory_entry& entry : fs::recursive_directory_iterator(drive))
        if (!entry.is_symlink())
          fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
      fs::remove_all(drive);
    }
    fs::create_directories(a());
    fs::create_directories(c());
  }

  // Checked as the run would leave the host: its changes committed.
  void Check() const {
    testsupport::SettleDrives();
    std::set<std::string> beside;
    for (const fs::directory_entry& entry : fs::directory_iterator(root()))
      beside.insert(entry.path().filename().string());
    Require(beside == std::set<std::string>{"a", "c", "outside"},
            "nothing is created beside the drives");
    Require(Take(outside()) == outsideBefore_, "nothing outside the drives changes");
  }

 private:
  testsupport::TempDir dir_;
  Snapshot outsideBefore_;
};

}  // namespace fuzz
