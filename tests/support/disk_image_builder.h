// Hard-disk images made as their users make them: a whole FAT volume by mkfs.fat, or a disk
// partitioned by sfdisk with its partition formatted by mkfs.fat --offset; filled and checked by
// mtools and fsck.fat.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/config.h"

namespace testsupport {

enum class DiskLayout { Whole, Partitioned };

struct DiskImage {
  std::filesystem::path path;
  uint64_t offset = 0;  // of the volume, in bytes
  int partition = 0;    // what -C would give after '@'; 0 for the first FAT volume
};

// The first partition starts at this sector, as partitioning tools place it.
constexpr uint64_t kFirstPartitionSector = 2048;

// kilobytes: the whole image's size; mkfsOptions go to mkfs.fat.
DiskImage MakeDiskImage(const std::filesystem::path& path, DiskLayout layout, uint32_t kilobytes,
                        const std::vector<std::string>& mkfsOptions = {});
// The image as mtools names it, with the volume's offset.
std::string MtoolsImage(const DiskImage& image);
// The free bytes mtools reports.
uint64_t FreeBytes(const DiskImage& image);
// dosPath with '/' between its names.
void AddToDiskImage(const DiskImage& image, const std::string& dosPath, const std::string& bytes);
// A fixed disk of the machine that is this image, writable.
pc::DriveConfig ImageFixedDisk(char letter, const DiskImage& image);
// What fsck.fat -n says of the volume when it finds a problem; empty when it is clean.
std::string FsckProblems(const DiskImage& image);
// The volume's bytes alone.
std::string VolumeBytes(const DiskImage& image);

}  // namespace testsupport
