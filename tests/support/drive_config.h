// Drives for the machines of the tests and fuzz targets: a fixed disk or a diskette drive on host
// directories.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "pc/config.h"

namespace testsupport {

inline pc::DriveConfig Fixed(char letter, const std::filesystem::path& dir, uint64_t capacity = 0) {
  pc::DriveConfig d;
  d.letter = letter;
  d.kind = pc::DriveKind::Fixed;
  d.hostDir = dir;
  d.capacity = capacity;
  return d;
}

// media[inserted] is in the drive at the start.
inline pc::DriveConfig Diskette(char letter, std::vector<pc::MediumConfig> media,
                                int inserted = 0) {
  pc::DriveConfig d;
  d.letter = letter;
  d.kind = pc::DriveKind::Diskette;
  d.media = std::move(media);
  d.inserted = inserted;
  return d;
}

inline pc::MediumConfig Disk(const std::filesystem::path& dir, std::string label = "",
                             bool writeProtected = false) {
  return pc::MediumConfig{dir, std::move(label), writeProtected};
}

}  // namespace testsupport
