// Far pointers into the machine's memory: what the program shares with DOS, the BIOS and the
// video hardware. Blocks are addressed linearly from the pointer (a block may cross a segment
// boundary) and wrap at 1 MiB as the machine does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "pc/interface/regs.h"

namespace crt {

constexpr pc::FarPtr MakeFarPtr(uint16_t seg, uint16_t off) {
  return pc::FarPtr{seg, off};
}

uint8_t PeekByte(pc::FarPtr p);
uint16_t PeekWord(pc::FarPtr p);
uint32_t PeekLong(pc::FarPtr p);
void PokeByte(pc::FarPtr p, uint8_t value);
void PokeWord(pc::FarPtr p, uint16_t value);
void PokeLong(pc::FarPtr p, uint32_t value);

void CopyFromFar(void* dst, pc::FarPtr src, size_t length);
void CopyToFar(pc::FarPtr dst, const void* src, size_t length);
void FillFar(pc::FarPtr dst, uint8_t value, size_t length);

// The bytes [p, p + length) as one host array, so that a block moves with a plain copy; null when
// the range wraps at 1 MiB. The machine counts the request as a write to its memory.
uint8_t* FarSpan(pc::FarPtr p, size_t length);

// The NUL-terminated text at p, at most maxLength characters.
std::string ReadFarString(pc::FarPtr p, size_t maxLength = 0xFFFF);
// Writes text and its terminating NUL.
void WriteFarString(pc::FarPtr p, const char* text);

}  // namespace crt
