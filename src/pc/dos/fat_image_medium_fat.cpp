#include "pc/dos/fat_image_medium_fat.h"

#include <utility>

namespace pc {

namespace {

constexpr uint32_t kFat12EndMarks = 0xFF8;
constexpr uint32_t kFat16EndMarks = 0xFFF8;
constexpr uint32_t kFat12EntryMask = 0xFFF;
constexpr uint32_t kFat12OddShift = 4;
constexpr uint32_t kFreeCluster = 0;

}  // namespace

FatTable::FatTable(const FatGeometry& geometry, std::span<const uint8_t> firstCopy)
    : geometry_(geometry),
      next_(size_t(geometry.lastCluster()) + 1),
      raw_(firstCopy.begin(), firstCopy.end()) {
  for (uint32_t n = 0; n < next_.size(); ++n) {
    if (geometry_.kind == FatKind::Fat16) {
      next_[n] = uint16_t(firstCopy[2 * n] | firstCopy[2 * n + 1] << 8);
    } else {
      // Entry n takes the 12 bits from byte n * 1.5: the low ones for an even n, the high ones
      // for an odd one.
      size_t at = n + n / 2;
      uint32_t pair = firstCopy[at] | uint32_t(firstCopy[at + 1]) << 8;
      next_[n] = uint16_t(n % 2 == 0 ? pair & kFat12EntryMask : pair >> kFat12OddShift);
    }
  }
  for (uint32_t c = kFirstDataCluster; c < next_.size(); ++c)
    if (next_[c] == kFreeCluster) ++free_;
}

uint32_t FatTable::EndMark() const {
  return geometry_.kind == FatKind::Fat12 ? kFat12EntryMask : 0xFFFF;
}

void FatTable::Set(uint32_t cluster, uint32_t value) {
  if (cluster < kFirstDataCluster || cluster >= next_.size()) return;
  if (next_[cluster] == kFreeCluster && value != kFreeCluster) --free_;
  if (next_[cluster] != kFreeCluster && value == kFreeCluster) ++free_;
  next_[cluster] = uint16_t(value);
  size_t at;
  size_t bytes = 2;
  if (geometry_.kind == FatKind::Fat16) {
    at = size_t(cluster) * 2;
    raw_[at] = uint8_t(value);
    raw_[at + 1] = uint8_t(value >> 8);
  } else {
    at = cluster + cluster / 2;
    if (cluster % 2 == 0) {
      raw_[at] = uint8_t(value);
      raw_[at + 1] = uint8_t((raw_[at + 1] & 0xF0) | ((value >> 8) & 0x0F));
    } else {
      raw_[at] = uint8_t((raw_[at] & 0x0F) | ((value << 4) & 0xF0));
      raw_[at + 1] = uint8_t(value >> 4);
    }
  }
  changed_.insert(uint32_t(at / geometry_.bytesPerSector));
  changed_.insert(uint32_t((at + bytes - 1) / geometry_.bytesPerSector));
}

std::optional<uint32_t> FatTable::FindFree(uint32_t hint) const {
  if (free_ == 0) return std::nullopt;
  const uint32_t last = geometry_.lastCluster();
  if (hint < kFirstDataCluster || hint > last) hint = kFirstDataCluster;
  for (uint32_t c = hint; c <= last; ++c)
    if (next_[c] == kFreeCluster) return c;
  for (uint32_t c = kFirstDataCluster; c < hint; ++c)
    if (next_[c] == kFreeCluster) return c;
  return std::nullopt;
}

std::set<uint32_t> FatTable::TakeChanged() {
  return std::exchange(changed_, {});
}

bool FatTable::IsDataCluster(uint32_t value) const {
  return value >= kFirstDataCluster && value <= geometry_.lastCluster();
}

bool FatTable::IsEndMark(uint32_t value) const {
  return value >= (geometry_.kind == FatKind::Fat12 ? kFat12EndMarks : kFat16EndMarks);
}

ClusterChain FatTable::Follow(uint32_t start, std::optional<uint32_t> wanted) const {
  ClusterChain chain;
  if (wanted && *wanted == 0) return chain;
  if (!IsDataCluster(start)) {
    chain.intact = false;
    return chain;
  }
  // A chain may not visit a cluster twice: that is a loop, however long the file claims to be.
  std::vector<bool> seen(next_.size());
  for (uint32_t cluster = start;;) {
    if (seen[cluster]) {
      chain.intact = false;
      break;
    }
    seen[cluster] = true;
    if (!chain.runs.empty() && chain.runs.back().first + chain.runs.back().count == cluster)
      ++chain.runs.back().count;
    else
      chain.runs.push_back(ClusterRun{cluster, 1});
    ++chain.clusters;
    if (wanted && chain.clusters == *wanted) break;
    uint32_t value = next_[cluster];
    if (IsEndMark(value)) {
      chain.intact = !wanted;  // a file's chain that ends early lost the rest of the file
      break;
    }
    // Free, reserved, bad or past the last cluster: the chain leaves the disk's data.
    if (!IsDataCluster(value)) {
      chain.intact = false;
      break;
    }
    cluster = value;
  }
  return chain;
}

}  // namespace pc
