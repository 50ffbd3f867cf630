// An open file of a diskette image: its entry as the directory had it when it was opened, and
// the clusters of its chain that hold its bytes, followed once at the open.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "pc/dos/fat_image_medium_fat.h"
#include "pc/dos/fat_image_medium_volume.h"
#include "pc/dos/medium.h"

namespace pc {

class FatImageFile : public MediumFile {
 public:
  // chain: as much of the file's chain as is intact; a read that needs more raises DOS's general
  // failure on drive, as reading the disk would.
  FatImageFile(std::shared_ptr<const FatImageVolume> volume, ClusterChain chain,
               const MediumEntry& entry, uint8_t drive);

  DosResult<uint32_t> ReadAt(uint64_t offset, std::span<uint8_t> data) override;
  // An image is write-protected: the kernel raises that before it writes, so these only refuse.
  DosResult<uint32_t> WriteAt(uint64_t offset, std::span<const uint8_t> data) override;
  DosStatus Resize(uint64_t size) override;
  DosStatus SetStamp(DosDateTime stamp) override;
  // Known from the entry: neither reads the disk.
  DosResult<uint64_t> Size() override { return uint64_t(size_); }
  DosResult<DosDateTime> Stamp() override { return stamp_; }

 private:
  std::shared_ptr<const FatImageVolume> volume_;
  ClusterChain chain_;
  uint32_t size_;
  DosDateTime stamp_;
  uint8_t drive_;
};

}  // namespace pc
