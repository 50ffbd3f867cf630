/*
 * Walks a host directory into a map from path to entry and derives most other readings from that
 * map. ReadHostTree does the walk; TreeState, TreeContent, FilesBelow and BytesBelow reduce its
 * result to strings or a total, while NamesIn lists a single level by itself. Entries are
 * described by lstat, so a link counts as itself and not as its target.
 */
#include "support/host_tree.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <system_error>

namespace testsupport {

namespace fs = std::filesystem;

bool HostEntry::IsFile() const {
  return S_ISREG(mode);
}
bool HostEntry::IsDirectory() const {
  return S_ISDIR(mode);
}
bool HostEntry::IsLink() const {
  return S_ISLNK(mode);
}

namespace {

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Compares spelling only, without asking the host: "d/DRIVE/" does not match the walk's "d/DRIVE".
bool IsSkipped(const fs::path& path, const std::vector<fs::path>& skipped) {
  for (const fs::path& s : skipped)
    if (path == s) return true;
  return false;
}

}  // namespace

HostTree ReadHostTree(const fs::path& dir, const std::vector<fs::path>& skipped) {
  HostTree tree;
  std::error_code error;
  // With an error code the constructor does not throw: a missing dir gives the end iterator and so
  // an empty tree.
  for (auto it = fs::recursive_directory_iterator(dir, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (IsSkipped(it->path(), skipped)) {
      // Must come before the increment, which would otherwise descend. The skipped directory
      // itself gets no entry either.
      it.disable_recursion_pending();
      continue;
    }
    struct stat info {};
    lstat(it->path().c_str(), &info);
    HostEntry entry;
    entry.mode = info.st_mode;
    entry.size = info.st_size;
    entry.modified = info.st_mtim;
    if (entry.IsLink())
      entry.bytes = fs::read_symlink(it->path(), error).string();
    else if (entry.IsFile())
      entry.bytes = ReadBytes(it->path());
    // relative() would resolve a link and file it under its target's name.
    tree[it->path().lexically_relative(dir).generic_string()] = entry;
  }
  return tree;
}

std::map<std::string, std::string> TreeState(const fs::path& dir) {
  std::map<std::string, std::string> states;
  for (const auto& [name, e] : ReadHostTree(dir)) {
    // A one-byte file "a" with mode 0644 becomes "33188 1 <seconds>.<nanoseconds> a"; the string
    // is meant for comparing, not for parsing.
    states[name] = std::to_string(e.mode) + " " + std::to_string(e.size) + " " +
                   std::to_string(e.modified.tv_sec) + "." + std::to_string(e.modified.tv_nsec) +
                   " " + e.bytes;
  }
  return states;
}

std::map<std::string, std::string> TreeContent(const fs::path& dir,
                                               const std::vector<fs::path>& skipped) {
  std::map<std::string, std::string> contents;
  for (const auto& [name, e] : ReadHostTree(dir, skipped)) {
    // The prefix keeps a link to "x" apart from a file that contains "x".
    if (e.IsLink())
      contents[name] = "link " + e.bytes;
    else if (e.IsDirectory())
      contents[name] = "directory";
    else if (e.IsFile())
      contents[name] = "file " + e.bytes;
    else
      contents[name] = "other";
  }
  return contents;
}

std::map<std::string, std::string> FilesBelow(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& [name, e] : ReadHostTree(dir))
    if (!e.IsDirectory()) files[name] = e.bytes;
  return files;
}

std::set<std::string> NamesIn(const fs::path& dir) {
  std::set<std::string> names;
  // Unlike the walk above, this throws when dir cannot be opened.
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

uintmax_t BytesBelow(const fs::path& dir) {
  uintmax_t bytes = 0;
  for (const auto& [name, e] : ReadHostTree(dir))
    if (e.IsFile()) bytes += uintmax_t(e.size);
  return bytes;
}

}  // namespace testsupport
