// The file allocation table of an image, decoded once from its first copy, and the cluster
// chains it links. The other copies are never read: DOS reads the first and only writes the rest.
// A writable image changes its entries here; the bytes of the sectors changed since the last
// TakeChanged go to every copy.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "pc/dos/fat_image_medium_boot.h"

namespace pc {

// Clusters first, first + 1, ..., first + count - 1: one piece of a chain that lies contiguous
// on the disk, and so one host read.
struct ClusterRun {
  uint32_t first = 0;
  uint32_t count = 0;
};

struct ClusterChain {
  std::vector<ClusterRun> runs;
  uint32_t clusters = 0;  // in all runs
  // False when the chain loops, leads off the disk, or ends before the clusters asked for.
  bool intact = true;
};

class FatTable {
 public:
  // Decodes the first copy's entries in one pass; firstCopy holds geometry.fatBytesInUse() bytes.
  FatTable(const FatGeometry& geometry, std::span<const uint8_t> firstCopy);

  // The chain from start: `wanted` clusters of it, or the whole chain up to its end mark when
  // wanted is none. A damaged chain comes back with the clusters before the damage.
  ClusterChain Follow(uint32_t start, std::optional<uint32_t> wanted) const;

  uint32_t freeClusters() const { return free_; }

  uint32_t Next(uint32_t cluster) const { return next_[cluster]; }
  bool IsDataCluster(uint32_t value) const;
  bool IsEndMark(uint32_t value) const;
  bool IsFree(uint32_t cluster) const { return next_[cluster] == 0; }
  // The value that ends a chain.
  uint32_t EndMark() const;
  // Only for data clusters; value is a data cluster, 0 (free) or EndMark().
  void Set(uint32_t cluster, uint32_t value);
  // A free data cluster, the first at or after hint (wrapping round); none when the disk is full.
  std::optional<uint32_t> FindFree(uint32_t hint) const;

  // The first copy's bytes, as they stand, and the sectors of a copy (counted from the FAT's
  // start) changed since the last call.
  std::span<const uint8_t> bytes() const { return raw_; }
  std::set<uint32_t> TakeChanged();

 private:
  FatGeometry geometry_;
  std::vector<uint16_t> next_;  // by cluster number
  std::vector<uint8_t> raw_;
  uint32_t free_ = 0;
  std::set<uint32_t> changed_;
};

}  // namespace pc
