#include "pc/dos/memory_arena.h"

#include <algorithm>

namespace pc {

namespace {

uint32_t McbLinear(uint16_t mcb, uint16_t offset) {
  return uint32_t(mcb) * kParagraphBytes + offset;
}

}  // namespace

MemoryArena::MemoryArena(Memory& memory, uint16_t firstMcb, uint16_t top)
    : memory_(memory), first_(firstMcb), top_(top) {
  WriteBlock(MemoryBlock{first_, kFreeOwner, uint16_t(top_ - first_ - 1), true});
}

MemoryBlock MemoryArena::ReadBlock(uint16_t mcb) const {
  MemoryBlock block;
  block.mcb = mcb;
  block.owner = memory_.Read16(McbLinear(mcb, kMcbOffsetOwner));
  block.paragraphs = memory_.Read16(McbLinear(mcb, kMcbOffsetSize));
  block.last = memory_.Read8(McbLinear(mcb, kMcbOffsetSignature)) == kMcbSignatureLast;
  return block;
}

void MemoryArena::WriteBlock(const MemoryBlock& block) {
  memory_.Write8(McbLinear(block.mcb, kMcbOffsetSignature),
                 block.last ? kMcbSignatureLast : kMcbSignatureMore);
  memory_.Write16(McbLinear(block.mcb, kMcbOffsetOwner), block.owner);
  memory_.Write16(McbLinear(block.mcb, kMcbOffsetSize), block.paragraphs);
}

DosResult<std::vector<MemoryBlock>> MemoryArena::Blocks() const {
  std::vector<MemoryBlock> blocks;
  // A program's arena holds a handful of blocks: one allocation for the walk.
  blocks.reserve(16);
  // Every step moves at least one paragraph up and stops at top, so a damaged chain cannot loop.
  for (uint32_t mcb = first_; mcb < top_;) {
    uint8_t signature = memory_.Read8(McbLinear(uint16_t(mcb), kMcbOffsetSignature));
    if (signature != kMcbSignatureMore && signature != kMcbSignatureLast)
      return DosError::McbDestroyed;
    MemoryBlock block = ReadBlock(uint16_t(mcb));
    uint32_t end = mcb + 1 + block.paragraphs;
    if (block.last ? end != top_ : end >= top_) return DosError::McbDestroyed;
    blocks.push_back(block);
    if (block.last) return blocks;
    mcb = end;
  }
  return DosError::McbDestroyed;
}

int MemoryArena::FindAllocated(const std::vector<MemoryBlock>& blocks, uint16_t segment) {
  for (size_t i = 0; i < blocks.size(); ++i)
    if (blocks[i].segment() == segment) return blocks[i].free() ? -1 : int(i);
  return -1;
}

void MemoryArena::Split(std::vector<MemoryBlock>& blocks, size_t index, uint16_t paragraphs) {
  MemoryBlock& block = blocks[index];
  MemoryBlock rest{uint16_t(block.mcb + 1 + paragraphs), kFreeOwner,
                   uint16_t(block.paragraphs - paragraphs - 1), block.last};
  block.paragraphs = paragraphs;
  block.last = false;
  WriteBlock(block);
  WriteBlock(rest);
  blocks.insert(blocks.begin() + index + 1, rest);
  if (index + 2 < blocks.size() && blocks[index + 2].free()) Join(blocks, index + 1);
}

void MemoryArena::Join(std::vector<MemoryBlock>& blocks, size_t index) {
  MemoryBlock& block = blocks[index];
  const MemoryBlock& next = blocks[index + 1];
  block.paragraphs = uint16_t(block.paragraphs + next.paragraphs + 1);
  block.last = next.last;
  WriteBlock(block);
  blocks.erase(blocks.begin() + index + 1);
}

DosResult<uint16_t> MemoryArena::Allocate(uint16_t paragraphs, uint16_t owner) {
  auto blocks = Blocks();
  if (!blocks.ok()) return blocks.error();
  for (size_t i = 0; i < blocks->size(); ++i) {
    if (!(*blocks)[i].free() || (*blocks)[i].paragraphs < paragraphs) continue;
    if ((*blocks)[i].paragraphs > paragraphs) Split(*blocks, i, paragraphs);
    // Split may have moved the vector's elements; index again.
    MemoryBlock& block = (*blocks)[i];
    block.owner = owner;
    WriteBlock(block);
    return block.segment();
  }
  return DosError::InsufficientMemory;
}

DosStatus MemoryArena::Free(uint16_t segment) {
  auto blocks = Blocks();
  if (!blocks.ok()) return blocks.error();
  int index = FindAllocated(*blocks, segment);
  if (index < 0) return DosError::InvalidBlock;
  (*blocks)[index].owner = kFreeOwner;
  WriteBlock((*blocks)[index]);
  if (size_t(index) + 1 < blocks->size() && (*blocks)[index + 1].free()) Join(*blocks, index);
  if (index > 0 && (*blocks)[index - 1].free()) Join(*blocks, index - 1);
  return {};
}

DosStatus MemoryArena::Resize(uint16_t segment, uint16_t paragraphs) {
  auto blocks = Blocks();
  if (!blocks.ok()) return blocks.error();
  int index = FindAllocated(*blocks, segment);
  if (index < 0) return DosError::InvalidBlock;
  uint16_t current = (*blocks)[index].paragraphs;
  if (paragraphs < current) {
    Split(*blocks, index, paragraphs);
  } else if (paragraphs > current) {
    if (paragraphs > LargestSizeFor(segment)) return DosError::InsufficientMemory;
    // The free neighbour exists, or the size would not have fitted.
    Join(*blocks, index);
    if (paragraphs < (*blocks)[index].paragraphs) Split(*blocks, index, paragraphs);
  }
  return {};
}

uint16_t MemoryArena::LargestFreeBlock() const {
  auto blocks = Blocks();
  if (!blocks.ok()) return 0;
  uint16_t largest = 0;
  for (const MemoryBlock& block : *blocks)
    if (block.free()) largest = std::max(largest, block.paragraphs);
  return largest;
}

uint16_t MemoryArena::LargestSizeFor(uint16_t segment) const {
  auto blocks = Blocks();
  if (!blocks.ok()) return 0;
  int index = FindAllocated(*blocks, segment);
  if (index < 0) return 0;
  uint32_t size = (*blocks)[index].paragraphs;
  // No two free blocks are neighbours, so one free block above is all a block can grow into.
  if (size_t(index) + 1 < blocks->size() && (*blocks)[index + 1].free())
    size += (*blocks)[index + 1].paragraphs + 1;
  return uint16_t(size);
}

}  // namespace pc
