// The 32-byte entries of an image's directories.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "pc/dos/dos_datetime.h"
#include "pc/dos/medium.h"

namespace pc {

struct FatDirectoryEntry {
  MediumEntry entry;
  uint32_t firstCluster = 0;
  size_t slot = 0;  // the entry's place in its directory: stable, so searches go on from it
};

struct FatVolumeLabel {
  std::string text;  // the 11 characters without the blanks that pad them
  DosDateTime stamp;
};

struct FatDirectory {
  std::vector<FatDirectoryEntry> entries;
  // The first entry of each name, by name: an open is one lookup, however large the directory.
  std::unordered_map<std::string, size_t> byName;
  std::optional<FatVolumeLabel> label;
  // An end mark was met: no slot from there on is in use, so nothing after it is needed.
  bool ended = false;
};

// The entries of a directory's slots up to its end mark. Deleted, long-name, "." and ".."
// entries are skipped, and so are entries under a name DOS could not open (a device, or
// characters a DOS name cannot have). A label entry counts only in the root directory, where
// the first one that is not deleted is the disk's label.
FatDirectory DecodeDirectory(std::span<const uint8_t> bytes, bool root);

}  // namespace pc
