// Where the FAT volume of a hard-disk image lies: the whole file (a volume that starts with its
// boot sector, as a diskette has it), or one primary partition of a classic MBR. What is not a
// FAT12 or FAT16 volume is named, never guessed at: a GPT disk, a disk with only an extended
// partition, a FAT32 or NTFS volume.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

// The image's bytes that hold the volume.
struct VolumeWindow {
  uint64_t offset = 0;
  uint64_t bytes = 0;
};

struct VolumeLookup {
  bool found = false;
  VolumeWindow window;
  // When none was found: what the image holds instead, for the user.
  std::string problem;
};

// Any partition: the whole file when it starts with a FAT12/FAT16 boot sector, otherwise the
// first primary partition of type 01h, 04h, 06h or 0Eh.
constexpr int kFirstFatPartition = 0;
constexpr int kLastPrimaryPartition = 4;

// partition: kFirstFatPartition, or 1 to 4 for that primary partition. fd is read with pread.
VolumeLookup FindFatVolume(int fd, uint64_t imageBytes, int partition);

}  // namespace pc
