// A medium that is a directory of the host: a diskette's directory with its label, or a fixed
// disk.
//
// Confinement: only entries below the root are ever reached. A host entry is visible under its
// upper-cased name when that is a valid 8.3 name that names no device, when it is a regular file
// or a directory, when a symbolic link leads to one of those inside the root, and when no earlier
// entry (in byte order of the host names) already has that DOS name. Everything else is absent.
// New entries get the upper-case DOS name and never follow a link.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "pc/dos/medium.h"

namespace pc {

class HostDirectoryMedium : public Medium {
 public:
  HostDirectoryMedium(const std::filesystem::path& root, std::string label, bool writeProtected);

  std::string label() const override { return label_; }
  std::string description() const override { return description_; }
  bool writeProtected() const override { return writeProtected_; }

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

 private:
  struct HostEntry {
    std::string dosName;
    std::string entryPath;  // the directory entry itself: what is renamed or removed
    std::string hostPath;   // what it stands for: the entry, or the target of a link
    struct stat info;       // of hostPath
  };

  std::optional<HostEntry> RootEntry() const;
  // The visible entry of `dir` named `dosName`.
  std::optional<HostEntry> Lookup(const HostEntry& dir, const std::string& dosName) const;
  std::vector<HostEntry> ListHost(const HostEntry& dir) const;
  std::optional<HostEntry> Visible(const std::string& dirPath, const std::string& hostName) const;
  // Whether a host name before names[index] is visible under the same DOS name.
  bool Shadowed(const std::string& dirPath, const std::vector<std::string>& names, size_t index,
                const std::string& dosName) const;
  // Walks path down from the root: FileNotFound / PathNotFound as Medium::Stat describes.
  DosResult<HostEntry> Resolve(const DosPath& path) const;
  DosResult<HostEntry> ResolveParent(const DosPath& path) const;
  bool InsideRoot(const std::string& realPath) const;
  uint64_t BytesBelow(const HostEntry& dir, std::vector<std::pair<dev_t, ino_t>>& seen) const;

  std::string root_;  // canonical
  std::string label_;
  std::string description_;
  bool writeProtected_;
  std::shared_ptr<uint64_t> dataCalls_ = std::make_shared<uint64_t>(0);
};

}  // namespace pc
