// The layout of a FAT12 or FAT16 volume, as its boot sector describes it or, for a diskette whose
// boot sector says nothing sensible, as the standard format of its size has it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace pc {

// The boot sector, and the least of an image that can hold one.
constexpr uint32_t kBootSectorBytes = 512;
// A directory entry.
constexpr uint32_t kDirectoryEntryBytes = 32;
// Data clusters are numbered from 2; 0 and 1 are the FAT's own first entries.
constexpr uint32_t kFirstDataCluster = 2;

enum class FatKind { Fat12, Fat16 };

struct FatGeometry {
  uint32_t bytesPerSector = 0;
  uint32_t sectorsPerCluster = 0;
  uint32_t reservedSectors = 0;
  uint32_t fatCount = 0;
  uint32_t rootEntries = 0;
  uint32_t totalSectors = 0;
  uint32_t sectorsPerFat = 0;

  // Derived; consistent whenever the geometry came from ReadGeometry.
  FatKind kind = FatKind::Fat12;
  uint32_t clusterCount = 0;  // data clusters, numbered kFirstDataCluster onwards

  uint64_t fatOffset() const { return uint64_t(reservedSectors) * bytesPerSector; }
  uint64_t fatBytes() const { return uint64_t(sectorsPerFat) * bytesPerSector; }
  // The bytes at the start of a FAT copy that hold the entries of the volume's clusters.
  uint64_t fatBytesInUse() const;
  uint64_t rootOffset() const { return fatOffset() + fatCount * fatBytes(); }
  uint64_t rootBytes() const { return uint64_t(rootEntries) * kDirectoryEntryBytes; }
  uint32_t rootSectors() const {
    return uint32_t((rootBytes() + bytesPerSector - 1) / bytesPerSector);
  }
  uint64_t dataOffset() const { return rootOffset() + uint64_t(rootSectors()) * bytesPerSector; }
  uint32_t clusterBytes() const { return bytesPerSector * sectorsPerCluster; }
  uint32_t lastCluster() const { return clusterCount + kFirstDataCluster - 1; }
  // Only for a cluster from kFirstDataCluster to lastCluster().
  uint64_t ClusterOffset(uint32_t cluster) const {
    return dataOffset() + uint64_t(cluster - kFirstDataCluster) * clusterBytes();
  }
};

// The geometry of the boot sector's parameters when they describe a possible FAT12 or FAT16
// volume; otherwise the standard geometry of a diskette of imageSize bytes; none when the image
// is neither.
std::optional<FatGeometry> ReadGeometry(std::span<const uint8_t> bootSector, uint64_t imageSize);

// The boot sector's parameters alone, when they are possible.
std::optional<FatGeometry> GeometryFromBootSector(std::span<const uint8_t> bootSector);

// The format DOS gives a diskette of that many bytes, from 160 KB to 2.88 MB.
std::optional<FatGeometry> StandardGeometry(uint64_t imageSize);

}  // namespace pc
