// A medium that is a FAT12 or FAT16 image file of the host, a diskette's or a hard disk's (a whole
// volume or a partition), with the label, entries, attributes, dates and times the image holds.
// A diskette image is write-protected unless made writable; a writable image is held for the run
// (image_journal.h) and changed through its writer (fat_image_writer.h).
//
// The image is read again whenever the host file changes (another file, size or modification
// time); until then its boot sector, FAT and root directory are read once. Files already open
// keep reading the version they were opened on.
//
// A damaged image never reaches the kernel as data: when the boot sector describes no possible
// volume (and the size is no standard diskette's), when the image ends before what its boot
// sector describes, or when a chain loops or leaves the disk before the entry or file it holds
// ends, Scan, Stat, Open, a file's ReadAt and Space throw DOS's general failure on the medium's
// drive as a DiskFault. The kernel makes those calls inside WithCriticalErrors, so int 24h hears
// of it as it would from a disk DOS cannot read. label(), description() and BytesInUse() never
// throw: the host calls them outside any DOS call.
//
// A writable image is read once and then only through its journal: it is this run's, and what
// the program wrote is what it reads.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "pc/dos/fat_image_medium_volume.h"
#include "pc/dos/medium.h"

namespace pc {

class FatImageWriter;
class ImageJournal;

struct ImageMediumOptions {
  bool writable = false;
  // A hard disk's partition (disk_image_partitions.h); none for a diskette.
  std::optional<int> partition;
};

class FatImageMedium : public Medium {
 public:
  // drive: the drive whose medium this is (0 = A:), named in its critical errors. Throws
  // DriveUnavailable for a writable image another run holds.
  FatImageMedium(const std::filesystem::path& image, uint8_t drive,
                 const ImageMediumOptions& options = {});
  ~FatImageMedium() override;

  // The root directory's label entry; none for an image that cannot be read.
  std::string label() const override;
  std::string description() const override { return image_; }
  bool writeProtected() const override;
  // Given as writable, and the host file lets it be.
  bool writable() const { return !writeProtected(); }
  // Given as writable, but the host file is read-only.
  bool readOnlyFile() const;
  const std::shared_ptr<ImageJournal>& journal() const { return journal_; }

  DosResult<std::optional<ScannedEntry>> Scan(const DosPath& directory, size_t from,
                                              const NameFilter& wanted,
                                              const EntryFilter& accepted) override;
  DosResult<std::optional<ScannedEntry>> FindName(const DosPath& directory,
                                                  const std::string& dosName,
                                                  const EntryFilter& accepted) override;
  // The root's stamp is its label's: the root has no entry of its own, and a label search
  // reports the date and time of the root.
  DosResult<MediumEntry> Stat(const DosPath& path) override;
  DosResult<std::unique_ptr<MediumFile>> Open(const DosPath& path, bool write) override;
  DosResult<std::unique_ptr<MediumFile>> Create(const DosPath& path) override;
  DosStatus Delete(const DosPath& path) override;
  DosStatus Rename(const DosPath& from, const DosPath& to) override;
  DosStatus MakeDirectory(const DosPath& path) override;
  DosStatus RemoveDirectory(const DosPath& path) override;
  // Every attribute bit is the image's own.
  uint8_t keptAttributes(bool) const override { return kAttrSettable; }
  DosStatus SetAttributes(const DosPath& path, uint8_t attributes) override;
  DosResult<MediumSpace> Space() override;
  uint64_t BytesInUse() override;

  // Host reads of the image over the medium's life.
  const ImageReadCounts& readCounts() const { return *counts_; }

 private:
  // The entry a path names, and the first cluster of the directory that holds it (0 for the
  // root); the root comes back without an entry.
  struct Located {
    std::optional<FatDirectoryEntry> entry;
    uint32_t parent = 0;
  };
  // Where a new or existing entry of path goes: its directory's first cluster and the entry of
  // that name there, if any.
  struct Place {
    uint32_t directory = 0;
    std::optional<FatDirectoryEntry> entry;
  };
  DosResult<Place> PlaceOf(const DosPath& path);
  FatImageWriter& Writer();

  // The image as the host has it now: throws when it cannot be read.
  std::shared_ptr<const FatImageVolume> Volume() const;
  const FatImageVolume::LoadResult& Current() const;
  DosResult<Located> Resolve(const FatImageVolume& volume, const DosPath& path) const;
  // The entries of the directory at path; throws when they cannot be read.
  DosResult<std::shared_ptr<const FatDirectory>> DirectoryAt(const DosPath& path);
  // The entries of a directory entry's clusters: throws when they cannot be read.
  std::shared_ptr<const FatDirectory> ReadDirectory(const FatImageVolume& volume,
                                                    const FatDirectoryEntry& dir) const;
  MediumEntry RootEntry(const FatImageVolume& volume) const;

  std::string image_;
  uint8_t drive_;
  std::optional<int> partition_;
  std::shared_ptr<ImageJournal> journal_;
  mutable std::shared_ptr<FatImageWriter> writer_;
  mutable uint64_t loadedGeneration_ = 0;
  std::shared_ptr<ImageReadCounts> counts_ = std::make_shared<ImageReadCounts>();
  // The last version of the image looked at and what loading it gave.
  mutable std::optional<ImageFileVersion> loadedVersion_;
  mutable FatImageVolume::LoadResult loaded_ = DiskArea::System;
};

}  // namespace pc
