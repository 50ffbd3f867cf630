// The file allocation table of an image, decoded once from its first copy, and the cluster
// chains it links. The other copies are never read: DOS reads the first and only writes the rest.
#pragma once

#include <cstdint>
#include <optional>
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

  uint32_t freeClusters() const;

 private:
  bool IsDataCluster(uint32_t value) const;
  bool IsEndMark(uint32_t value) const;

  FatGeometry geometry_;
  std::vector<uint16_t> next_;  // by cluster number
};

}  // namespace pc
