// DOS memory blocks: a chain of memory control blocks (MCBs) kept in machine memory, as DOS keeps
// it, so that what a program sees at MCB segments is what the allocator works on.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/dos/dos_result.h"
#include "pc/interface/dos_layout.h"
#include "pc/memory.h"

namespace pc {

// The 16-byte control block in front of every block: signature ('M' another block follows, 'Z'
// the last), the owner's PSP segment (0 for a free block) and the block's size in paragraphs, not
// counting the control block.
constexpr uint8_t kMcbSignatureMore = 'M';
constexpr uint8_t kMcbSignatureLast = 'Z';
constexpr uint16_t kMcbOffsetSignature = 0;
constexpr uint16_t kMcbOffsetOwner = 1;
constexpr uint16_t kMcbOffsetSize = 3;
constexpr uint16_t kFreeOwner = 0;

struct MemoryBlock {
  uint16_t mcb = 0;  // segment of the control block; the block itself starts one paragraph later
  uint16_t owner = kFreeOwner;
  uint16_t paragraphs = 0;
  bool last = false;

  uint16_t segment() const { return uint16_t(mcb + 1); }
  bool free() const { return owner == kFreeOwner; }
  bool operator==(const MemoryBlock&) const = default;
};

// Invariants between calls, while nobody has written over a control block: the chain starts at
// firstMcb, each block is followed directly by the next control block, the last block ends exactly
// at top, and no two free blocks are neighbours. Every operation first walks the chain and answers
// McbDestroyed when it finds a bad signature or a block that runs past top.
class MemoryArena {
 public:
  // Makes [firstMcb, top) one free block. Requires firstMcb < top.
  MemoryArena(Memory& memory, uint16_t firstMcb, uint16_t top);

  uint16_t firstMcb() const { return first_; }
  // The first paragraph past the arena.
  uint16_t top() const { return top_; }

  DosResult<std::vector<MemoryBlock>> Blocks() const;

  // First fit. Returns the segment of the new block (its MCB + 1).
  DosResult<uint16_t> Allocate(uint16_t paragraphs, uint16_t owner);
  // segment must be the start of an allocated block (its MCB + 1); anything else is InvalidBlock.
  DosStatus Free(uint16_t segment);
  // Grows into a free neighbour above or gives the tail back; the block never moves.
  DosStatus Resize(uint16_t segment, uint16_t paragraphs);

  // The answers DOS gives in BX with InsufficientMemory; 0 when the chain is damaged or the
  // segment is no allocated block.
  uint16_t LargestFreeBlock() const;
  uint16_t LargestSizeFor(uint16_t segment) const;

 private:
  MemoryBlock ReadBlock(uint16_t mcb) const;
  void WriteBlock(const MemoryBlock& block);
  // Index of the allocated block that starts at segment, after a successful walk.
  static int FindAllocated(const std::vector<MemoryBlock>& blocks, uint16_t segment);
  // Cuts block down to paragraphs and makes the rest a free block behind it, merged with a free
  // block that follows. Requires paragraphs < block.paragraphs.
  void Split(std::vector<MemoryBlock>& blocks, size_t index, uint16_t paragraphs);
  // Joins blocks[index] and blocks[index + 1] into blocks[index].
  void Join(std::vector<MemoryBlock>& blocks, size_t index);

  Memory& memory_;
  uint16_t first_;
  uint16_t top_;
};

}  // namespace pc
