#include "pc/dos/fat_image_medium_boot.h"

#include <bit>

namespace pc {

namespace {

// Where the boot sector keeps its parameters.
constexpr size_t kBytesPerSectorAt = 11;
constexpr size_t kSectorsPerClusterAt = 13;
constexpr size_t kReservedSectorsAt = 14;
constexpr size_t kFatCountAt = 16;
constexpr size_t kRootEntriesAt = 17;
constexpr size_t kTotalSectors16At = 19;
constexpr size_t kSectorsPerFatAt = 22;
constexpr size_t kTotalSectors32At = 32;

constexpr uint32_t kSmallestSector = 128;
constexpr uint32_t kLargestSector = 4096;
constexpr uint32_t kLargestClusterSectors = 128;
// The cluster counts that decide the kind of FAT; from the largest on it would be FAT32.
constexpr uint32_t kFirstFat16ClusterCount = 4085;
constexpr uint32_t kFirstFat32ClusterCount = 65525;

constexpr uint32_t kStandardSectorBytes = 512;
constexpr uint32_t kStandardReservedSectors = 1;
constexpr uint32_t kStandardFatCount = 2;

struct StandardFormat {
  uint64_t imageBytes;
  uint32_t sectorsPerCluster;
  uint32_t rootEntries;
  uint32_t sectorsPerFat;
};
constexpr uint64_t kKilobyte = 1024;
constexpr StandardFormat kStandardFormats[] = {
    {160 * kKilobyte, 1, 64, 1},   {180 * kKilobyte, 1, 64, 2},   {320 * kKilobyte, 2, 112, 1},
    {360 * kKilobyte, 2, 112, 2},  {720 * kKilobyte, 2, 112, 3},  {1200 * kKilobyte, 1, 224, 7},
    {1440 * kKilobyte, 1, 224, 9}, {2880 * kKilobyte, 2, 240, 9},
};

uint32_t Word(std::span<const uint8_t> b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8;
}

uint32_t DoubleWord(std::span<const uint8_t> b, size_t at) {
  return Word(b, at) | Word(b, at + 2) << 16;
}

// Fills in the derived fields, or says the parameters describe no FAT12 or FAT16 volume.
std::optional<FatGeometry> Complete(FatGeometry g) {
  if (g.bytesPerSector < kSmallestSector || g.bytesPerSector > kLargestSector ||
      !std::has_single_bit(g.bytesPerSector))
    return std::nullopt;
  if (g.sectorsPerCluster == 0 || g.sectorsPerCluster > kLargestClusterSectors ||
      !std::has_single_bit(g.sectorsPerCluster))
    return std::nullopt;
  if (g.reservedSectors == 0 || g.fatCount == 0 || g.rootEntries == 0 || g.sectorsPerFat == 0)
    return std::nullopt;
  uint64_t firstDataSector =
      uint64_t(g.reservedSectors) + uint64_t(g.fatCount) * g.sectorsPerFat + g.rootSectors();
  if (firstDataSector >= g.totalSectors) return std::nullopt;
  uint64_t clusters = (g.totalSectors - firstDataSector) / g.sectorsPerCluster;
  if (clusters == 0 || clusters >= kFirstFat32ClusterCount) return std::nullopt;
  g.clusterCount = uint32_t(clusters);
  g.kind = clusters < kFirstFat16ClusterCount ? FatKind::Fat12 : FatKind::Fat16;
  if (g.fatBytesInUse() > g.fatBytes()) return std::nullopt;
  return g;
}

}  // namespace

uint64_t FatGeometry::fatBytesInUse() const {
  // FAT12 packs two entries into three bytes.
  uint64_t entries = uint64_t(clusterCount) + kFirstDataCluster;
  return kind == FatKind::Fat12 ? (entries * 3 + 1) / 2 : entries * 2;
}

std::optional<FatGeometry> GeometryFromBootSector(std::span<const uint8_t> bootSector) {
  if (bootSector.size() < kBootSectorBytes) return std::nullopt;
  FatGeometry g;
  g.bytesPerSector = Word(bootSector, kBytesPerSectorAt);
  g.sectorsPerCluster = bootSector[kSectorsPerClusterAt];
  g.reservedSectors = Word(bootSector, kReservedSectorsAt);
  g.fatCount = bootSector[kFatCountAt];
  g.rootEntries = Word(bootSector, kRootEntriesAt);
  g.totalSectors = Word(bootSector, kTotalSectors16At);
  if (g.totalSectors == 0) g.totalSectors = DoubleWord(bootSector, kTotalSectors32At);
  g.sectorsPerFat = Word(bootSector, kSectorsPerFatAt);
  return Complete(g);
}

std::optional<FatGeometry> StandardGeometry(uint64_t imageSize) {
  for (const StandardFormat& f : kStandardFormats) {
    if (f.imageBytes != imageSize) continue;
    FatGeometry g;
    g.bytesPerSector = kStandardSectorBytes;
    g.sectorsPerCluster = f.sectorsPerCluster;
    g.reservedSectors = kStandardReservedSectors;
    g.fatCount = kStandardFatCount;
    g.rootEntries = f.rootEntries;
    g.totalSectors = uint32_t(f.imageBytes / kStandardSectorBytes);
    g.sectorsPerFat = f.sectorsPerFat;
    return Complete(g);
  }
  return std::nullopt;
}

std::optional<FatGeometry> ReadGeometry(std::span<const uint8_t> bootSector, uint64_t imageSize) {
  if (std::optional<FatGeometry> g = GeometryFromBootSector(bootSector)) return g;
  return StandardGeometry(imageSize);
}

}  // namespace pc
