// Damage done to one file of a FAT12 diskette image, the way a worn or badly written diskette
// has it: the file is still listed in its directory, but its data cannot be read to its end. Each
// damage changes one FAT entry of the file's chain or one field of its directory entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "support/fat_image_builder.h"

namespace testsupport {

namespace fatdamage {

// Boot sector and directory entry fields.
constexpr size_t kBytesPerSectorAt = 11;
constexpr size_t kReservedSectorsAt = 14;
constexpr size_t kStartClusterAt = 26;
constexpr size_t kFileSizeAt = 28;
constexpr uint16_t kFat12Mask = 0x0FFF;
constexpr uint16_t kBadClusterMark = 0x0FF7;
constexpr uint16_t kEndOfChainMark = 0x0FFF;
constexpr uint16_t kFreeCluster = 0;
// Beyond the last cluster of any FAT12 diskette.
constexpr uint16_t kClusterPastTheEnd = 0x0FF0;
// The high word of a file size: 10h makes the file a megabyte longer than its chain.
constexpr uint16_t kSizeHighWordPastTheChain = 0x0010;

inline size_t FatStart(const std::string& image) {
  return size_t(Get16(image, kReservedSectorsAt)) * Get16(image, kBytesPerSectorAt);
}

// Sets a cluster's entry in the first FAT, 12 bits packed two to three bytes.
inline void PutFat12(std::string& image, uint16_t cluster, uint16_t value) {
  const size_t at = FatStart(image) + cluster + cluster / 2;
  uint16_t pair = Get16(image, at);
  if (cluster % 2 == 0)
    pair = uint16_t((pair & ~kFat12Mask) | (value & kFat12Mask));
  else
    pair = uint16_t((pair & kFat12Mask) | uint16_t(value << 4));
  Put16(image, at, pair);
}

inline uint16_t StartCluster(const std::string& image, const std::string& fcbName) {
  return Get16(image, FindSlot(image, fcbName) + kStartClusterAt);
}

}  // namespace fatdamage

struct FileDamage {
  const char* what;
  // Applied to the image's bytes; fcbName is the file's 11-byte name field ("ZOLT    FNT").
  void (*apply)(std::string& image, const std::string& fcbName);
};

// Damages that make any file unreadable, even one of a single cluster.
inline const std::vector<FileDamage>& DamagesOfAnyFile() {
  using namespace fatdamage;
  static const std::vector<FileDamage> damages = {
      {"a size far beyond its chain",
       [](std::string& image, const std::string& name) {
         Put16(image, FindSlot(image, name) + kFileSizeAt + 2, kSizeHighWordPastTheChain);
       }},
      {"a start cluster past the end of the disk",
       [](std::string& image, const std::string& name) {
         Put16(image, FindSlot(image, name) + kStartClusterAt, kClusterPastTheEnd);
       }},
  };
  return damages;
}

// Every damage, those of any file included, for a file of more than three clusters that lies in
// one run of clusters, as a file written to a fresh image does. Those of its chain leave the part
// before the damage readable, so a reader that takes the failure for the end of the file sees a
// shorter file.
inline const std::vector<FileDamage>& DamagesOfALongFile() {
  using namespace fatdamage;
  static const std::vector<FileDamage> damages = [] {
    const FileDamage chainDamages[] = {
        {"a chain that loops on its first cluster",
         [](std::string& image, const std::string& name) {
           PutFat12(image, StartCluster(image, name), StartCluster(image, name));
         }},
        {"a chain that runs into a bad cluster",
         [](std::string& image, const std::string& name) {
           PutFat12(image, StartCluster(image, name) + 2, kBadClusterMark);
         }},
        {"a chain that ends early",
         [](std::string& image, const std::string& name) {
           PutFat12(image, StartCluster(image, name) + 2, kEndOfChainMark);
         }},
        {"a free cluster in the chain",
         [](std::string& image, const std::string& name) {
           PutFat12(image, StartCluster(image, name), kFreeCluster);
         }},
    };
    std::vector<FileDamage> all = DamagesOfAnyFile();
    all.insert(all.end(), std::begin(chainDamages), std::end(chainDamages));
    return all;
  }();
  return damages;
}

inline void DamageFile(const std::filesystem::path& image, const std::string& fcbName,
                       const FileDamage& damage) {
  std::string bytes = ReadImage(image);
  damage.apply(bytes, fcbName);
  WriteImage(image, bytes);
}

}  // namespace testsupport
