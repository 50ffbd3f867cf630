// The changes a program makes to a writable FAT12 or FAT16 volume, as DOS makes them: entries
// of 32 bytes in directories, cluster chains in the FAT, file data in clusters. Everything goes
// through the image's journal (image_journal.h), and the volume's FAT, root directory and cached
// subdirectories are changed with it, so the medium reads what the program wrote at once.
//
// Invariants: every FAT copy gets the same bytes for what changes; the volume label is never
// touched; an entry that goes takes the long-name entries before it along; free space is the
// FAT's. A chain that is damaged (it loops or leaves the disk) is never followed for a change nor
// "repaired": the change is a disk DOS cannot write, raised as DOS's general failure.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pc/dos/critical_error.h"
#include "pc/dos/dos_result.h"
#include "pc/dos/fat_image_medium_volume.h"
#include "pc/dos/medium.h"

namespace pc {

// The directory that holds an entry: its first cluster, 0 for the root directory.
using DirectoryCluster = uint32_t;
constexpr DirectoryCluster kRootDirectory = 0;

// A file of the volume, shared by every handle open on it.
struct ImageFileState {
  DirectoryCluster directory = kRootDirectory;
  size_t slot = 0;
  uint32_t firstCluster = 0;
  uint32_t size = 0;
  DosDateTime stamp;
  std::vector<uint32_t> clusters;  // the whole chain
  bool intact = true;              // the chain ends with an end mark and holds the file
  bool gone = false;               // deleted while open
};

class FatImageWriter {
 public:
  // drive: named in the critical errors.
  FatImageWriter(std::shared_ptr<FatImageVolume> volume, uint8_t drive);
  ~FatImageWriter();
  FatImageWriter(const FatImageWriter&) = delete;
  FatImageWriter& operator=(const FatImageWriter&) = delete;

  const std::shared_ptr<FatImageVolume>& volume() const { return volume_; }

  // An empty file named dosName in directory, or the file entry emptied. AccessDenied when the
  // directory has no room left.
  DosStatus CreateFile(DirectoryCluster directory, const std::string& dosName,
                       const std::optional<FatDirectoryEntry>& existing);
  DosStatus DeleteFile(DirectoryCluster directory, const FatDirectoryEntry& entry);
  DosStatus Rename(DirectoryCluster from, const FatDirectoryEntry& entry, DirectoryCluster to,
                   const std::string& newName);
  DosStatus MakeDirectory(DirectoryCluster parent, const std::string& dosName);
  DosStatus RemoveDirectory(DirectoryCluster parent, const FatDirectoryEntry& entry);
  DosStatus SetAttributes(DirectoryCluster directory, const FatDirectoryEntry& entry,
                          uint8_t attributes);

  // The state of the file of entry, shared with the handles already open on it.
  std::shared_ptr<ImageFileState> OpenFile(DirectoryCluster directory,
                                           const FatDirectoryEntry& entry);
  bool ReadFile(const ImageFileState& file, uint64_t offset, std::span<uint8_t> data);
  DosResult<uint32_t> WriteFile(ImageFileState& file, uint64_t offset,
                                std::span<const uint8_t> data);
  DosStatus ResizeFile(ImageFileState& file, uint64_t size);
  DosStatus SetFileStamp(ImageFileState& file, DosDateTime stamp);

  // Stages the FAT's changed sectors in every copy; false when the journal failed.
  bool FlushFat();

 private:
  [[noreturn]] void Unwritable(DiskArea area) const;
  void RequireWritable(DiskArea area) const;
  void Stage(uint64_t volumeOffset, std::span<const uint8_t> bytes, DiskArea area);
  // The clusters of a directory: the root has none.
  std::vector<uint32_t> DirectoryClusters(DirectoryCluster directory) const;
  std::vector<uint8_t> DirectoryBytes(DirectoryCluster directory,
                                      const std::vector<uint32_t>& clusters) const;
  uint64_t SlotOffset(DirectoryCluster directory, const std::vector<uint32_t>& clusters,
                      size_t slot) const;
  void WriteSlot(DirectoryCluster directory, const std::vector<uint32_t>& clusters, size_t slot,
                 std::span<const uint8_t> bytes);
  // A free slot for one entry, the directory grown by a cluster when it has none; none when it
  // cannot grow.
  std::optional<size_t> FreeSlot(DirectoryCluster directory, std::vector<uint32_t>& clusters);
  std::optional<size_t> AddEntry(DirectoryCluster directory, std::span<const uint8_t> entry);
  // Marks the entry at slot deleted, and its long-name entries before it.
  void RemoveEntry(DirectoryCluster directory, size_t slot);
  // Rewrites an entry's fields as file holds them, its name as it is; written marks it archived.
  void UpdateEntry(const ImageFileState& file, bool written);
  // The decoded directory is read again from its slots.
  void Redecode(DirectoryCluster directory);

  // The whole chain from first, when it is intact.
  std::optional<std::vector<uint32_t>> Chain(uint32_t first) const;
  // Up to count free clusters linked after `after` (0: a new chain); how many were.
  std::vector<uint32_t> Allocate(uint32_t after, uint32_t count);
  void FreeChain(const std::vector<uint32_t>& clusters);
  void ZeroRange(const ImageFileState& file, uint64_t from, uint64_t to);
  void WriteData(const ImageFileState& file, uint64_t offset, std::span<const uint8_t> data);
  uint64_t ClusterBytes() const { return volume_->geometry().clusterBytes(); }

  std::shared_ptr<FatImageVolume> volume_;
  uint8_t drive_;
  // The journal's generation the writer's changes belong to.
  uint64_t generation_;
  uint32_t nextFree_ = kFirstDataCluster;
  std::map<std::pair<DirectoryCluster, size_t>, std::weak_ptr<ImageFileState>> open_;
};

// A handle's file on a writable image.
class FatImageWritableFile : public MediumFile {
 public:
  FatImageWritableFile(std::shared_ptr<FatImageWriter> writer,
                       std::shared_ptr<ImageFileState> state, bool writeProtected, uint8_t drive);

  DosResult<uint32_t> ReadAt(uint64_t offset, std::span<uint8_t> data) override;
  DosResult<uint32_t> WriteAt(uint64_t offset, std::span<const uint8_t> data) override;
  DosResult<uint64_t> Size() override { return uint64_t(state_->size); }
  DosStatus Resize(uint64_t size) override;
  DosResult<DosDateTime> Stamp() override { return state_->stamp; }
  DosStatus SetStamp(DosDateTime stamp) override;

 private:
  std::shared_ptr<FatImageWriter> writer_;
  std::shared_ptr<ImageFileState> state_;
  bool writeProtected_;
  uint8_t drive_;
};

}  // namespace pc
