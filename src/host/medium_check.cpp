#include "host/medium_check.h"

#include <dirent.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "pc/dos/fat_image_medium_boot.h"

namespace host {

namespace {

// A boot sector ends with this signature; one that starts with a jump has code at least.
constexpr size_t kSignatureAt = 510;
constexpr uint8_t kSignature[2] = {0x55, 0xAA};
constexpr uint8_t kShortJump = 0xEB, kNearJump = 0xE9;

bool LooksLikeBootSector(const std::array<uint8_t, pc::kBootSectorBytes>& sector) {
  const bool signed_ =
      sector[kSignatureAt] == kSignature[0] && sector[kSignatureAt + 1] == kSignature[1];
  return signed_ || sector[0] == kShortJump || sector[0] == kNearJump;
}

}  // namespace

std::string ImageProblem(const std::filesystem::path& image) {
  std::ifstream in(image, std::ios::binary);
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(image, ec);
  if (!in || ec) return std::string("cannot be read: ") + std::strerror(errno);
  const std::string bytes = std::to_string(size) + " bytes";
  if (size < pc::kBootSectorBytes)
    return "too small for a disk image (" + bytes + "; a boot sector alone has " +
           std::to_string(pc::kBootSectorBytes) + ")";
  std::array<uint8_t, pc::kBootSectorBytes> sector{};
  if (!in.read(reinterpret_cast<char*>(sector.data()), std::streamsize(sector.size())))
    return std::string("cannot be read: ") + std::strerror(errno);
  if (pc::ReadGeometry(sector, size)) return {};
  if (!LooksLikeBootSector(sector))
    return "no disk image: it has no boot sector, and " + bytes + " is no diskette size";
  return "no disk image: its boot sector describes no FAT volume, and " + bytes +
         " is no diskette size";
}

std::string DirectoryProblem(const std::filesystem::path& directory) {
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return std::string("cannot be read: ") + std::strerror(errno);
  closedir(listing);
  return {};
}

}  // namespace host
