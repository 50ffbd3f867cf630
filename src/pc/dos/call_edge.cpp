#include "pc/dos/call_edge.h"

namespace pc {

DosResult<std::string> ReadPathArgument(const Memory& memory, FarPtr p) {
  std::string text;
  uint32_t linear = p.Linear();
  for (uint32_t i = 0; i < kMaxPathArgument; ++i) {
    char c = char(memory.Read8(linear + i));
    if (c == '\0') return text;
    text.push_back(c);
  }
  return DosError::PathNotFound;
}

}  // namespace pc
