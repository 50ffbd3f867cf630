// What a virtual PC is made of. Booting a Machine from a MachineConfig gives a fresh PC.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pc {

enum class MediumKind { Directory, Image };

// One removable medium: a host directory with a volume label, or a FAT diskette image file,
// which has its own label. A diskette is write-protected unless its tab is closed on purpose.
// A fixed disk's image is one too, writable, with the partition that holds its volume.
struct MediumConfig {
  std::filesystem::path hostPath;
  std::string label;           // volume label of a directory medium; empty: none
  bool writeProtected = true;  // a diskette may be made writable
  MediumKind kind = MediumKind::Directory;
  // A hard disk image's partition: 0 for the whole volume or its first FAT partition, 1-4 for
  // that primary partition; none for a diskette image.
  std::optional<int> partition = std::nullopt;
};

enum class DriveKind { Diskette, Fixed };

struct DriveConfig {
  char letter = 'A';
  DriveKind kind = DriveKind::Fixed;
  std::filesystem::path hostDir;                     // a fixed disk that is a host directory
  std::optional<MediumConfig> image = std::nullopt;  // a fixed disk that is a FAT hard-disk image
  std::vector<MediumConfig> media;  // a diskette drive: the media it can hold, in swap order
  int inserted = 0;                 // index into media, or -1 for an empty drive
  uint64_t capacity = 0;            // bytes; 0 means what the host file system has
};

enum class VideoKind {
  Vga,
  Mcga,
  Ega,
  EgaMono,
  EgaCga,
  Cga,
  Mda,
  Hgc,
  HgcPlus,
  InColor,
  MdaCga,
  None
};

struct MachineConfig {
  std::vector<DriveConfig> drives;
  VideoKind video = VideoKind::Vga;
  uint16_t dosVersion = 500;  // major * 100 + minor: 500, 330, 211
  uint32_t conventionalKB = 640;
  std::vector<std::string> environment = {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\"};
  char startDrive = 'A';
  std::string programPath = "A:\\INSTMENU.EXE";
  std::string commandTail;  // the arguments as DOS passes them in the PSP
  bool realTimeClock = false;
};

}  // namespace pc
