// int 21h memory functions: allocate (48h), free (49h) and resize (4Ah) blocks of the program's
// memory control block chain.
#include "pc/dos/call_edge.h"
#include "pc/dos/kernel.h"
#include "pc/dos/memory_arena.h"
#include "pc/dos/process.h"
#include "pc/interface/dos_functions.h"

namespace pc {

namespace {

// BX paragraphs -> AX segment. Failing for want of memory, BX is the largest block there is.
void AllocateMemory(DosKernel& kernel, Regs& regs) {
  MemoryArena& arena = kernel.process().arena();
  auto segment = arena.Allocate(regs.bx, kernel.pspSegment());
  if (Settle(regs, segment))
    regs.ax = *segment;
  else if (segment.error() == DosError::InsufficientMemory)
    regs.bx = arena.LargestFreeBlock();
}

// ES the block's segment.
void FreeMemory(DosKernel& kernel, Regs& regs) {
  Settle(regs, kernel.process().arena().Free(regs.es));
}

// ES the block's segment, BX its new size. Failing for want of memory, BX is the largest size
// the block can have where it is.
void ResizeMemory(DosKernel& kernel, Regs& regs) {
  MemoryArena& arena = kernel.process().arena();
  DosStatus status = arena.Resize(regs.es, regs.bx);
  if (!Settle(regs, status) && status.error() == DosError::InsufficientMemory)
    regs.bx = arena.LargestSizeFor(regs.es);
}

}  // namespace

const std::vector<DosFunctionEntry> kMemoryFunctions = {
    {kDosAllocate, AllocateMemory},
    {kDosFree, FreeMemory},
    {kDosResize, ResizeMemory},
};

}  // namespace pc
