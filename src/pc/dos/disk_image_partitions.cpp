#include "pc/dos/disk_image_partitions.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <span>
#include <string_view>

#include "pc/dos/fat_image_medium_boot.h"

namespace pc {

namespace {

constexpr uint32_t kMbrSectorBytes = 512;
constexpr size_t kSignatureAt = 510;
constexpr uint8_t kSignature[2] = {0x55, 0xAA};
constexpr size_t kPartitionTableAt = 446;
constexpr size_t kPartitionEntryBytes = 16;
constexpr size_t kBootFlagAt = 0;
constexpr size_t kTypeAt = 4;
constexpr size_t kFirstSectorAt = 8;
constexpr size_t kSectorCountAt = 12;
constexpr uint8_t kInactive = 0x00;
constexpr uint8_t kActive = 0x80;

constexpr uint8_t kEmptyType = 0x00;
constexpr uint8_t kFat12Type = 0x01;
constexpr uint8_t kSmallFat16Type = 0x04;
constexpr uint8_t kFat16Type = 0x06;
constexpr uint8_t kFat16LbaType = 0x0E;
constexpr uint8_t kExtendedTypes[] = {0x05, 0x0F, 0x85};
constexpr uint8_t kFat32Types[] = {0x0B, 0x0C};
constexpr uint8_t kNtfsType = 0x07;
constexpr uint8_t kGptProtectiveType = 0xEE;

// Where a boot sector names its file system.
constexpr size_t kOemNameAt = 3;
constexpr size_t kFat32TypeNameAt = 82;
constexpr size_t kRootEntriesAt = 17;
constexpr size_t kSectorsPerFatAt = 22;
constexpr size_t kLargeSectorsPerFatAt = 36;
constexpr uint8_t kShortJump = 0xEB;
constexpr uint8_t kNearJump = 0xE9;

using Sector = std::array<uint8_t, kMbrSectorBytes>;

uint32_t DoubleWord(std::span<const uint8_t> b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}

bool ReadSector(int fd, uint64_t offset, Sector& sector) {
  size_t done = 0;
  while (done < sector.size()) {
    ssize_t n = pread(fd, sector.data() + done, sector.size() - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

bool Named(const Sector& s, size_t at, std::string_view name) {
  return std::string_view(reinterpret_cast<const char*>(s.data()) + at, name.size()) == name;
}

// The volume of a boot sector of a file system that is not FAT12 or FAT16, named; empty for any
// other.
std::string OtherFileSystem(const Sector& s) {
  if (Named(s, kOemNameAt, "NTFS    ")) return "an NTFS volume";
  if (Named(s, kOemNameAt, "EXFAT   ")) return "an exFAT volume";
  if (Named(s, kFat32TypeNameAt, "FAT32   ")) return "a FAT32 volume";
  // A FAT32 boot sector without its name: a jump to its code, no fixed root directory and the
  // FAT's size in the 32-bit field.
  const bool jump = s[0] == kShortJump || s[0] == kNearJump;
  const bool noRoot = s[kRootEntriesAt] == 0 && s[kRootEntriesAt + 1] == 0;
  const bool noSmallFat = s[kSectorsPerFatAt] == 0 && s[kSectorsPerFatAt + 1] == 0;
  if (jump && noRoot && noSmallFat && DoubleWord(s, kLargeSectorsPerFatAt) != 0)
    return "a FAT32 volume";
  return "";
}

bool IsFatType(uint8_t type) {
  return type == kFat12Type || type == kSmallFat16Type || type == kFat16Type ||
         type == kFat16LbaType;
}

template <size_t N>
bool IsOneOf(uint8_t type, const uint8_t (&types)[N]) {
  for (uint8_t t : types)
    if (t == type) return true;
  return false;
}

std::string TypeText(uint8_t type) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02Xh", type);
  if (IsOneOf(type, kExtendedTypes)) return std::string("an extended partition (type ") + hex + ")";
  if (IsOneOf(type, kFat32Types)) return std::string("FAT32 (type ") + hex + ")";
  if (type == kNtfsType) return std::string("NTFS or exFAT (type ") + hex + ")";
  return std::string("of type ") + hex + ", not FAT12 or FAT16";
}

struct Entry {
  uint8_t bootFlag;
  uint8_t type;
  uint32_t first;
  uint32_t count;
  bool empty() const { return type == kEmptyType || count == 0; }
};

Entry EntryAt(const Sector& mbr, int index) {
  std::span<const uint8_t> e =
      std::span(mbr).subspan(kPartitionTableAt + size_t(index) * kPartitionEntryBytes);
  return Entry{e[kBootFlagAt], e[kTypeAt], DoubleWord(e, kFirstSectorAt),
               DoubleWord(e, kSectorCountAt)};
}

VolumeLookup Problem(std::string text) {
  VolumeLookup lookup;
  lookup.problem = std::move(text);
  return lookup;
}

// Partition number (1 to 4) of the table, checked: inside the image and holding FAT12/FAT16.
VolumeLookup PartitionVolume(int fd, uint64_t imageBytes, const Entry& e, int number) {
  const std::string name = "partition " + std::to_string(number);
  const uint64_t offset = uint64_t(e.first) * kMbrSectorBytes;
  const uint64_t bytes = uint64_t(e.count) * kMbrSectorBytes;
  if (e.first == 0 || offset >= imageBytes || bytes > imageBytes - offset)
    return Problem(name + " lies outside the image");
  Sector boot{};
  if (!ReadSector(fd, offset, boot)) return Problem(name + " cannot be read");
  const std::string other = OtherFileSystem(boot);
  if (!other.empty()) return Problem(name + " holds " + other + ", not FAT12 or FAT16");
  if (!GeometryFromBootSector(boot)) return Problem(name + " holds no FAT12 or FAT16 volume");
  VolumeLookup lookup;
  lookup.found = true;
  lookup.window = VolumeWindow{offset, bytes};
  return lookup;
}

}  // namespace

VolumeLookup FindFatVolume(int fd, uint64_t imageBytes, int partition) {
  Sector first{};
  if (imageBytes < kMbrSectorBytes || !ReadSector(fd, 0, first))
    return Problem("is too small for a disk");
  const bool signedMbr =
      first[kSignatureAt] == kSignature[0] && first[kSignatureAt + 1] == kSignature[1];
  // A volume's own boot sector first: the table a formatter may add to it describes the volume.
  if (GeometryFromBootSector(first)) {
    if (partition != kFirstFatPartition)
      return Problem("is a whole FAT volume without partitions: give it without @" +
                     std::to_string(partition));
    VolumeLookup lookup;
    lookup.found = true;
    lookup.window = VolumeWindow{0, imageBytes};
    return lookup;
  }
  const std::string other = OtherFileSystem(first);
  if (!other.empty()) return Problem("holds " + other + ", not FAT12 or FAT16");
  if (!signedMbr)
    return Problem("is neither a FAT12/FAT16 volume nor a disk with a partition table");

  Entry entries[kLastPrimaryPartition];
  bool any = false;
  for (int i = 0; i < kLastPrimaryPartition; ++i) {
    entries[i] = EntryAt(first, i);
    if (entries[i].empty()) continue;
    if (entries[i].bootFlag != kInactive && entries[i].bootFlag != kActive)
      return Problem("is neither a FAT12/FAT16 volume nor a disk with a partition table");
    if (entries[i].type == kGptProtectiveType)
      return Problem("is a GPT disk; only a classic MBR partition table is read");
    any = true;
  }
  if (!any) return Problem("has a partition table without partitions");

  if (partition != kFirstFatPartition) {
    if (partition < 1 || partition > kLastPrimaryPartition)
      return Problem("has no partition " + std::to_string(partition) +
                     " (primary partitions are 1 to 4)");
    const Entry& e = entries[partition - 1];
    const std::string name = "partition " + std::to_string(partition);
    if (e.empty()) return Problem("has no " + name);
    if (!IsFatType(e.type)) return Problem("has " + name + " " + TypeText(e.type));
    VolumeLookup lookup = PartitionVolume(fd, imageBytes, e, partition);
    if (!lookup.found) lookup.problem = "has " + lookup.problem;
    return lookup;
  }
  bool onlyExtended = true;
  std::string found;
  for (int i = 0; i < kLastPrimaryPartition; ++i) {
    const Entry& e = entries[i];
    if (e.empty()) continue;
    if (IsFatType(e.type)) {
      VolumeLookup lookup = PartitionVolume(fd, imageBytes, e, i + 1);
      if (!lookup.found) lookup.problem = "has " + lookup.problem;
      return lookup;
    }
    if (!IsOneOf(e.type, kExtendedTypes)) onlyExtended = false;
    found += (found.empty() ? "" : ", ") + std::string("partition ") + std::to_string(i + 1) + " " +
             TypeText(e.type);
  }
  if (onlyExtended)
    return Problem("has only an extended partition; its logical drives are not read");
  return Problem("has no FAT12 or FAT16 primary partition: " + found);
}

}  // namespace pc
