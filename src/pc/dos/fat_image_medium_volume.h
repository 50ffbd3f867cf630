// One version of a diskette image file, opened, with its boot sector, its FAT and its root
// directory read once. Everything after that reads only directories and file data.
//
// A writable image has one volume for the whole run, read through its journal (image_journal.h):
// the writer (fat_image_writer.h) changes its FAT, root directory and cached subdirectories as
// it stages the sectors that hold them.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "pc/dos/critical_error.h"
#include "pc/dos/fat_image_medium_boot.h"
#include "pc/dos/fat_image_medium_directory.h"
#include "pc/dos/fat_image_medium_fat.h"

namespace pc {

class ImageJournal;

// The host reads an image medium has made, by what they were for.
struct ImageReadCounts {
  uint64_t boot = 0;
  uint64_t fat = 0;
  uint64_t directory = 0;
  uint64_t data = 0;
};

// What a medium raises when its image cannot be read: DOS's general failure on the drive.
DiskFault UnreadableImage(uint8_t drive, DiskArea area);

// Which file and which contents: an image file replaced or rewritten on the host differs.
struct ImageFileVersion {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modifiedSeconds = 0;
  int64_t modifiedNanoseconds = 0;
  bool operator==(const ImageFileVersion&) const = default;
};
ImageFileVersion VersionOf(const struct stat& info);

// Where the volume lies in the image file and how it is reached.
struct ImageVolumeOptions {
  // A hard-disk image's partition (kFirstFatPartition for the whole volume or the first FAT
  // partition); none for a diskette, whose volume starts the file and may be read in its size's
  // standard format.
  std::optional<int> partition;
  // A writable image's journal, which every read goes through.
  std::shared_ptr<ImageJournal> journal;
};

class FatImageVolume {
 public:
  using LoadResult = std::variant<std::shared_ptr<const FatImageVolume>, DiskArea>;

  // Opens the image and reads what every access needs; the area that failed when it cannot.
  static LoadResult Load(const std::string& path, std::shared_ptr<ImageReadCounts> counts,
                         const ImageVolumeOptions& options = {});
  ~FatImageVolume();
  FatImageVolume(const FatImageVolume&) = delete;
  FatImageVolume& operator=(const FatImageVolume&) = delete;

  const ImageFileVersion& version() const { return version_; }
  const FatGeometry& geometry() const { return geometry_; }
  const FatTable& fat() const { return *fat_; }
  const FatDirectory& root() const { return root_; }

  // A subdirectory, from its first cluster; null when its clusters run out or leave the disk
  // before its end mark, or the image ends inside it. A version of the image never changes, so
  // each subdirectory is read and decoded once: every DOS call walks its path from the root.
  std::shared_ptr<const FatDirectory> ReadSubdirectory(uint32_t firstCluster) const;

  // data.size() bytes from byte offset of chain's clusters, a run of clusters at a time, read
  // ahead a window at a time; false when the chain is too short or the image ends inside it.
  bool ReadFileData(const ClusterChain& chain, uint64_t offset, std::span<uint8_t> data) const;

  // Where the volume starts in the image file, and where its last sector ends.
  uint64_t volumeOffset() const { return volumeOffset_; }
  uint64_t volumeEnd() const {
    return volumeOffset_ + uint64_t(geometry_.totalSectors) * geometry_.bytesPerSector;
  }
  // Whether the volume may be written: its journal is there, its boot sector describes it and
  // the image holds all of it. Otherwise every write is a disk DOS cannot write.
  bool writable() const { return writable_; }
  const std::shared_ptr<ImageJournal>& journal() const { return journal_; }
  // Exactly data.size() bytes at offset of the volume, or false.
  bool ReadVolume(uint64_t offset, std::span<uint8_t> data) const {
    return ReadImage(offset, data, counts_->directory);
  }

  // For the writer of a writable volume: what it changes as it stages the sectors behind them.
  FatTable& mutableFat() { return *fat_; }
  FatDirectory& mutableRoot() { return root_; }
  // The cached subdirectory of that first cluster, to change in place; null when none is cached.
  std::shared_ptr<FatDirectory> CachedSubdirectory(uint32_t firstCluster) const;
  void ForgetSubdirectory(uint32_t firstCluster) const;

 private:
  FatImageVolume(int fd, std::shared_ptr<ImageReadCounts> counts);
  // Exactly data.size() bytes at offset of the image file, or false.
  bool ReadImage(uint64_t offset, std::span<uint8_t> data, uint64_t& counter) const;
  // File data at offset of the volume: from the window read ahead where it lies there.
  bool ReadData(uint64_t offset, std::span<uint8_t> data) const;
  std::optional<FatDirectory> DecodeSubdirectory(uint32_t firstCluster) const;

  int fd_;
  std::shared_ptr<ImageReadCounts> counts_;
  uint64_t volumeOffset_ = 0;
  std::shared_ptr<ImageJournal> journal_;
  bool writable_ = false;
  ImageFileVersion version_;
  FatGeometry geometry_;
  std::optional<FatTable> fat_;
  FatDirectory root_;
  // Subdirectories read so far, by first cluster, and their entries in all: a damaged image can
  // make thousands of directories of thousands of entries, so the cache starts again when full.
  mutable std::map<uint32_t, std::shared_ptr<FatDirectory>> subdirectories_;
  // The volume's bytes last read ahead for file data: a diskette's files mostly lie one after the
  // other and are mostly read one after the other, a few kilobytes each.
  mutable std::unique_ptr<uint8_t[]> ahead_;
  mutable uint64_t aheadAt_ = 0;
  mutable size_t aheadBytes_ = 0;
  mutable size_t cachedEntries_ = 0;
};

}  // namespace pc
