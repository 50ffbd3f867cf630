#include "screen/machine_access.h"

#include <cstdio>
#include <cstdlib>

#include "crt/interrupts.h"
#include "pc/clock.h"
#include "pc/machine.h"
#include "pc/memory.h"

uint8_t* HostPointer(pc::FarPtr p, uint32_t length) {
  uint8_t* bytes = crt::CurrentMachine().memory().Span(p.Linear(), length);
  if (!bytes) {
    std::fprintf(stderr, "screen: block %04X:%04X of %u bytes wraps at 1 MiB\n", p.seg, p.off,
                 unsigned(length));
    std::abort();
  }
  return bytes;
}

void BusyLoop(uint64_t iterations) {
  crt::CurrentMachine().clock().BusyWait(iterations);
}
