// The register side of the file, directory and drive functions: DOS's success and error
// conventions, path arguments, and transfers between machine memory and the typed layer.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pc/dos/dos_result.h"
#include "pc/interface/regs.h"
#include "pc/memory.h"

namespace pc {

// A path argument is at most this long, its NUL included.
constexpr uint32_t kMaxPathArgument = 128;

inline void SetDosError(Regs& regs, DosError error) {
  regs.ax = uint16_t(error);
  regs.setCarry(true);
}

// Clears the carry for a success, or sets AX and the carry for a failure. True on success.
template <class T>
bool Settle(Regs& regs, const DosResult<T>& result) {
  if (!result.ok()) {
    SetDosError(regs, result.error());
    return false;
  }
  regs.setCarry(false);
  return true;
}

// The NUL-terminated path at p; PathNotFound when no NUL comes within kMaxPathArgument bytes.
DosResult<std::string> ReadPathArgument(const Memory& memory, FarPtr p);

// Runs transfer over the count bytes at p: in place when the range does not wrap at 1 MiB, so
// that the host reads or writes machine memory in one call; through a copy otherwise.
template <class Transfer>
auto IntoMemory(Memory& memory, FarPtr p, uint16_t count, Transfer transfer) {
  uint32_t linear = p.Linear();
  if (uint8_t* direct = memory.Span(linear, count))
    return transfer(std::span<uint8_t>(direct, count));
  std::vector<uint8_t> copy(count);
  auto result = transfer(std::span<uint8_t>(copy));
  if (result.ok()) memory.WriteBlock(linear, copy.data(), *result);
  return result;
}

template <class Transfer>
auto FromMemory(Memory& memory, FarPtr p, uint16_t count, Transfer transfer) {
  uint32_t linear = p.Linear();
  if (const uint8_t* direct = memory.Span(linear, count))
    return transfer(std::span<const uint8_t>(direct, count));
  std::vector<uint8_t> copy(count);
  memory.ReadBlock(linear, copy.data(), count);
  return transfer(std::span<const uint8_t>(copy));
}

}  // namespace pc
