// A medium that is a directory of the host: a diskette's directory with its label, or a fixed
// disk.
//
// The directory is held open from start-up (host_root.h), and every path below it is resolved
// one name at a time beneath it without following a link: only entries below the root are ever
// reached. A host entry is visible under its upper-cased name when that is a valid 8.3 name that
// names no device, when it is a regular file or a directory (never a symbolic link), and when no
// earlier entry (in byte order of the host names) already has that DOS name.
//
// A writable medium changes nothing on the host while the program runs: DOS sees its changes
// through the staged view (staged_view.h), and the end of the run commits them all at once.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "pc/dos/host_root.h"
#include "pc/dos/medium.h"

namespace pc {

class HostDirectoryMedium : public Medium {
 public:
  // drive: the drive whose medium this is (0 = A:), named in its critical errors. Throws
  // DriveUnavailable for a writable directory another run holds.
  HostDirectoryMedium(const std::filesystem::path& root, const std::string& label,
                      bool writeProtected, uint8_t drive);

  std::string label() const override { return label_; }
  std::string description() const override { return description_; }
  bool writeProtected() const override { return writeProtected_; }
  // The host directory the medium is, canonical when it existed at start-up.
  const std::string& root() const { return root_->path(); }
  const std::shared_ptr<HostRoot>& hostRoot() const { return root_; }
  // Whether path leads, on this medium, to the host directory `directory`.
  bool Reaches(const DosPath& path, const std::string& directory);
  // The host directory path leads to, below the canonical root; none when path leads to no
  // directory.
  std::optional<std::string> CanonicalDirectory(const DosPath& path);

  DosResult<std::optional<ScannedEntry>> Scan(const DosPath& directory, size_t from,
                                              const NameFilter& wanted,
                                              const EntryFilter& accepted) override;
  DosResult<std::optional<ScannedEntry>> FindName(const DosPath& directory,
                                                  const std::string& dosName,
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
  void BeginCall(uint64_t call) override { root_->view().BeginCall(call); }

  // Host read and write calls made for file data, over the life of the root.
  uint64_t dataCalls() const { return *root_->dataCalls(); }
  // Host directories read to list their names, over the life of the root.
  uint64_t listingsRead() const { return root_->listings().listingsRead(); }
  // Drops every listing: the medium has left its drive, and what it holds is read afresh when it
  // comes back.
  void ForgetListings() { root_->listings().Forget(); }

 private:
  // Runs a call on the view: a failing host disk becomes DOS's critical error, general failure.
  template <class Call>
  auto OnView(Call call) -> decltype(call(std::declval<StagedView&>()));

  std::shared_ptr<HostRoot> root_;
  std::string label_;
  std::string description_;
  bool writeProtected_;
  uint8_t drive_;
};

}  // namespace pc
