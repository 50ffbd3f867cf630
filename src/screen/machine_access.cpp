#include "screen/machine_access.h"

#include <cstdio>
#include <cstdlib>

#include "crt/clock.h"
#include "crt/far_memory.h"

uint8_t* HostPointer(pc::FarPtr p, uint32_t length) {
  uint8_t* bytes = crt::FarSpan(p, length);
  if (!bytes) {
    std::fprintf(stderr, "screen: block %04X:%04X of %u bytes wraps at 1 MiB\n", p.seg, p.off,
                 unsigned(length));
    std::abort();
  }
  return bytes;
}

void BusyLoop(uint64_t iterations) {
  crt::BusyWait(iterations);
}
