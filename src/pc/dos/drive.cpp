#include "pc/dos/drive.h"

#include "pc/dos/fat_image_medium.h"
#include "pc/dos/host_directory_medium.h"

namespace pc {

namespace {

std::unique_ptr<Medium> DisketteMedium(const MediumConfig& m, uint8_t drive) {
  if (m.kind == MediumKind::Image)
    return std::make_unique<FatImageMedium>(m.hostPath, drive,
                                            ImageMediumOptions{!m.writeProtected, m.partition});
  return std::make_unique<HostDirectoryMedium>(m.hostPath, m.label, m.writeProtected, drive);
}

}  // namespace

Drive::Drive(const DriveConfig& config)
    : letter_(DosUpper(std::string(1, config.letter))[0]),
      removable_(config.kind == DriveKind::Diskette),
      capacity_(config.capacity) {
  if (removable_) {
    for (const MediumConfig& m : config.media) media_.push_back(DisketteMedium(m, number()));
    inserted_ =
        (config.inserted >= 0 && config.inserted < int(media_.size())) ? config.inserted : -1;
  } else if (config.image) {
    MediumConfig image = *config.image;
    if (!image.partition) image.partition = 0;
    media_.push_back(DisketteMedium(image, number()));
    inserted_ = 0;
  } else {
    media_.push_back(std::make_unique<HostDirectoryMedium>(config.hostDir, "", false, number()));
    inserted_ = 0;
  }
  used_.assign(media_.size(), 0);
  if (capacity_ > 0)
    for (size_t i = 0; i < media_.size(); ++i) used_[i] = media_[i]->BytesInUse();
}

bool Drive::Insert(int index) {
  if (!removable_ || index < -1 || index >= int(media_.size())) return false;
  inserted_ = index;
  currentDirectory_.clear();
  return true;
}

int Drive::IndexOf(const Medium* medium) const {
  for (size_t i = 0; i < media_.size(); ++i)
    if (media_[i].get() == medium) return int(i);
  return -1;
}

uint64_t Drive::bytesInUse(const Medium* medium) const {
  int i = IndexOf(medium);
  return i < 0 ? 0 : used_[i];
}

uint64_t Drive::RoomLeft(const Medium* medium) const {
  if (capacity_ == 0) return UINT64_MAX;
  uint64_t used = bytesInUse(medium);
  return used >= capacity_ ? 0 : capacity_ - used;
}

void Drive::Account(const Medium* medium, int64_t delta) {
  int i = IndexOf(medium);
  if (i < 0 || capacity_ == 0) return;
  if (delta < 0 && uint64_t(-delta) > used_[i])
    used_[i] = 0;
  else
    used_[i] = uint64_t(int64_t(used_[i]) + delta);
}

}  // namespace pc
