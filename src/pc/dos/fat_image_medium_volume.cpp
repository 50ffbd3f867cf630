#include "pc/dos/fat_image_medium_volume.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "pc/dos/disk_image_partitions.h"
#include "pc/dos/image_journal.h"

namespace pc {

namespace {

// DOS numbers a directory's entries with 16 bits: a directory without an end mark within that
// many entries runs past anything DOS could have written.
constexpr uint64_t kLargestDirectoryBytes = uint64_t(UINT16_MAX + 1) * kDirectoryEntryBytes;
constexpr uint8_t kEndMark = 0x00;
// About 13 MB of decoded entries.
constexpr size_t kMostCachedEntries = size_t(1) << 17;
// How much of the volume one read of file data reads ahead.
constexpr size_t kDataWindow = size_t(256) << 10;

bool HasEndMark(std::span<const uint8_t> bytes, size_t from) {
  for (size_t at = from; at < bytes.size(); at += kDirectoryEntryBytes)
    if (bytes[at] == kEndMark) return true;
  return false;
}

}  // namespace

DiskFault UnreadableImage(uint8_t drive, DiskArea area) {
  return DiskFault{drive, DiskFaultCode::GeneralFailure, area, false};
}

ImageFileVersion VersionOf(const struct stat& info) {
  return ImageFileVersion{info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec,
                          info.st_mtim.tv_nsec};
}

FatImageVolume::FatImageVolume(int fd, std::shared_ptr<ImageReadCounts> counts)
    : fd_(fd), counts_(std::move(counts)) {}

FatImageVolume::~FatImageVolume() {
  close(fd_);
}

FatImageVolume::LoadResult FatImageVolume::Load(const std::string& path,
                                                std::shared_ptr<ImageReadCounts> counts,
                                                const ImageVolumeOptions& options) {
  // Non-blocking, so that a pipe put where the image was cannot stop the machine; the image
  // must be a regular file. A writable image is the file its journal holds.
  int fd = options.journal ? dup(options.journal->fd())
                           : open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return DiskArea::System;
  std::shared_ptr<FatImageVolume> volume(new FatImageVolume(fd, std::move(counts)));
  volume->journal_ = options.journal;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return DiskArea::System;
  volume->version_ = VersionOf(info);
  const uint64_t imageBytes = uint64_t(info.st_size);

  uint64_t windowBytes = imageBytes;
  if (options.partition) {
    const VolumeLookup lookup = FindFatVolume(fd, imageBytes, *options.partition);
    if (!lookup.found) return DiskArea::System;
    volume->volumeOffset_ = lookup.window.offset;
    windowBytes = lookup.window.bytes;
  }
  std::vector<uint8_t> boot(kBootSectorBytes);
  if (!volume->ReadImage(0, boot, volume->counts_->boot)) boot.clear();
  // A hard disk's volume is what its boot sector says, inside its partition.
  std::optional<FatGeometry> described = GeometryFromBootSector(boot);
  std::optional<FatGeometry> geometry =
      options.partition ? described : ReadGeometry(boot, imageBytes);
  if (!geometry) return DiskArea::System;
  volume->geometry_ = *geometry;
  const uint64_t volumeBytes = uint64_t(geometry->totalSectors) * geometry->bytesPerSector;
  if (options.partition && volumeBytes > windowBytes) return DiskArea::System;
  volume->writable_ = options.journal && described && volumeBytes <= windowBytes &&
                      volume->volumeOffset_ + volumeBytes <= imageBytes;
  if (volume->writable_) options.journal->AllowWrites(volume->volumeOffset_, volume->volumeEnd());

  std::vector<uint8_t> fat(geometry->fatBytesInUse());
  if (!volume->ReadImage(geometry->fatOffset(), fat, volume->counts_->fat)) return DiskArea::Fat;
  volume->fat_.emplace(*geometry, fat);

  std::vector<uint8_t> root(geometry->rootBytes());
  if (!volume->ReadImage(geometry->rootOffset(), root, volume->counts_->directory))
    return DiskArea::Directory;
  volume->root_ = DecodeDirectory(root, true);
  return volume;
}

bool FatImageVolume::ReadImage(uint64_t offset, std::span<uint8_t> data, uint64_t& counter) const {
  offset += volumeOffset_;
  if (journal_) {
    ++counter;
    return journal_->Read(offset, data);
  }
  size_t done = 0;
  while (done < data.size()) {
    ++counter;
    ssize_t n = pread(fd_, data.data() + done, data.size() - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

std::shared_ptr<const FatDirectory> FatImageVolume::ReadSubdirectory(uint32_t firstCluster) const {
  auto cached = subdirectories_.find(firstCluster);
  if (cached != subdirectories_.end()) return cached->second;
  std::optional<FatDirectory> decoded = DecodeSubdirectory(firstCluster);
  std::shared_ptr<FatDirectory> dir;
  if (decoded) dir = std::make_shared<FatDirectory>(std::move(*decoded));
  const size_t entries = dir ? dir->entries.size() : 0;
  if (cachedEntries_ + entries > kMostCachedEntries) {
    subdirectories_.clear();
    cachedEntries_ = 0;
  }
  subdirectories_.emplace(firstCluster, dir);
  cachedEntries_ += entries;
  return dir;
}

std::shared_ptr<FatDirectory> FatImageVolume::CachedSubdirectory(uint32_t firstCluster) const {
  auto cached = subdirectories_.find(firstCluster);
  return cached == subdirectories_.end() ? nullptr : cached->second;
}

void FatImageVolume::ForgetSubdirectory(uint32_t firstCluster) const {
  auto cached = subdirectories_.find(firstCluster);
  if (cached == subdirectories_.end()) return;
  cachedEntries_ -= cached->second ? std::min(cachedEntries_, cached->second->entries.size()) : 0;
  subdirectories_.erase(cached);
}

std::optional<FatDirectory> FatImageVolume::DecodeSubdirectory(uint32_t firstCluster) const {
  ClusterChain chain = fat_->Follow(firstCluster, std::nullopt);
  std::vector<uint8_t> bytes;
  // Run by run, and no further than the end mark: what lies after it is never needed.
  for (const ClusterRun& run : chain.runs) {
    size_t at = bytes.size();
    if (at >= kLargestDirectoryBytes) return std::nullopt;
    uint64_t runBytes = uint64_t(run.count) * geometry_.clusterBytes();
    bytes.resize(at + size_t(std::min(runBytes, kLargestDirectoryBytes - at)));
    if (!ReadImage(geometry_.ClusterOffset(run.first), std::span(bytes).subspan(at),
                   counts_->directory))
      return std::nullopt;
    if (HasEndMark(bytes, at)) return DecodeDirectory(bytes, false);
  }
  if (!chain.intact) return std::nullopt;
  return DecodeDirectory(bytes, false);
}

bool FatImageVolume::ReadFileData(const ClusterChain& chain, uint64_t offset,
                                  std::span<uint8_t> data) const {
  const uint64_t clusterBytes = geometry_.clusterBytes();
  if (offset + data.size() > uint64_t(chain.clusters) * clusterBytes) return false;
  size_t done = 0;
  uint64_t runStart = 0;  // where the run begins in the file
  for (const ClusterRun& run : chain.runs) {
    if (done == data.size()) break;
    uint64_t runBytes = uint64_t(run.count) * clusterBytes;
    uint64_t position = offset + done;
    if (position < runStart + runBytes) {
      uint64_t within = position - runStart;
      size_t n = size_t(std::min<uint64_t>(data.size() - done, runBytes - within));
      if (!ReadData(geometry_.ClusterOffset(run.first) + within, data.subspan(done, n)))
        return false;
      done += n;
    }
    runStart += runBytes;
  }
  return done == data.size();
}

bool FatImageVolume::ReadData(uint64_t offset, std::span<uint8_t> data) const {
  // A writable volume's sectors change under the window; a large read gains nothing from it.
  if (journal_ || data.size() >= kDataWindow) return ReadImage(offset, data, counts_->data);
  if (offset < aheadAt_ || offset + data.size() > aheadAt_ + aheadBytes_) {
    if (!ahead_) ahead_.reset(new uint8_t[kDataWindow]);
    ++counts_->data;
    const ssize_t n = pread(fd_, ahead_.get(), kDataWindow, off_t(volumeOffset_ + offset));
    aheadAt_ = offset;
    aheadBytes_ = n > 0 ? size_t(n) : 0;
    // Short of what was asked (the image's end, a sector the host cannot read past it): the
    // range alone decides.
    if (aheadBytes_ < data.size()) {
      aheadBytes_ = 0;
      return ReadImage(offset, data, counts_->data);
    }
  }
  std::memcpy(data.data(), ahead_.get() + (offset - aheadAt_), data.size());
  return true;
}

}  // namespace pc
