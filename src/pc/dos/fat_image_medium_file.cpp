#include "pc/dos/fat_image_medium_file.h"

#include <algorithm>

namespace pc {

FatImageFile::FatImageFile(std::shared_ptr<const FatImageVolume> volume, ClusterChain chain,
                           const MediumEntry& entry, uint8_t drive)
    : volume_(std::move(volume)),
      chain_(std::move(chain)),
      size_(entry.size),
      stamp_(entry.stamp),
      drive_(drive) {}

DosResult<uint32_t> FatImageFile::ReadAt(uint64_t offset, std::span<uint8_t> data) {
  if (offset >= size_) return uint32_t(0);
  size_t count = size_t(std::min<uint64_t>(data.size(), size_ - offset));
  if (!volume_->ReadFileData(chain_, offset, data.first(count)))
    throw UnreadableImage(drive_, DiskArea::Data);
  return uint32_t(count);
}

DosResult<uint32_t> FatImageFile::WriteAt(uint64_t, std::span<const uint8_t>) {
  return DosError::WriteProtected;
}

DosStatus FatImageFile::Resize(uint64_t) {
  return DosError::WriteProtected;
}

DosStatus FatImageFile::SetStamp(DosDateTime) {
  return DosError::WriteProtected;
}

}  // namespace pc
