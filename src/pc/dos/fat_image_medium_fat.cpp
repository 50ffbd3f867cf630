#include "pc/dos/fat_image_medium_fat.h"

namespace pc {

namespace {

constexpr uint32_t kFat12EndMarks = 0xFF8;
constexpr uint32_t kFat16EndMarks = 0xFFF8;
constexpr uint32_t kFat12EntryMask = 0xFFF;
constexpr uint32_t kFat12OddShift = 4;
constexpr uint32_t kFreeCluster = 0;

}  // namespace

FatTable::FatTable(const FatGeometry& geometry, std::span<const uint8_t> firstCopy)
    : geometry_(geometry), next_(size_t(geometry.lastCluster()) + 1) {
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

uint32_t FatTable::freeClusters() const {
  uint32_t free = 0;
  for (uint32_t c = kFirstDataCluster; c < next_.size(); ++c)
    if (next_[c] == kFreeCluster) ++free;
  return free;
}

}  // namespace pc
