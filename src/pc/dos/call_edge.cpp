#include "pc/dos/call_edge.h"

#include <cstring>

namespace pc {

DosResult<std::string> ReadPathArgument(const Memory& memory, FarPtr p) {
  // One block read: a path is looked for at every DOS call that names one.
  char bytes[kMaxPathArgument];
  memory.ReadBlock(p.Linear(), bytes, kMaxPathArgument);
  const void* end = std::memchr(bytes, '\0', kMaxPathArgument);
  if (!end) return DosError::PathNotFound;
  return std::string(bytes, size_t(static_cast<const char*>(end) - bytes));
}

}  // namespace pc
