// A host directory that lives for one test.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// A machine's drives change the host only when its run ends. Commits what every machine in the
// process has changed, so that a test sees on the host what a run ending now would leave there.
// TempDir's own reads and writes do this first.
void SettleDrives();

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Creates a file (and its parent directories) below the directory.
  std::filesystem::path Write(const std::string& relative, const std::string& contents) const;
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;

 private:
  std::filesystem::path path_;
};

}  // namespace testsupport
