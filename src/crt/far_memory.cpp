#include "crt/far_memory.h"

#include <cstring>

#include "crt/interrupts.h"
#include "pc/machine.h"

namespace crt {

uint8_t PeekByte(pc::FarPtr p) {
  return CurrentMachine().memory().Read8(p);
}
uint16_t PeekWord(pc::FarPtr p) {
  return CurrentMachine().memory().Read16(p);
}
uint32_t PeekLong(pc::FarPtr p) {
  return CurrentMachine().memory().Read32(p.Linear());
}
void PokeByte(pc::FarPtr p, uint8_t value) {
  CurrentMachine().memory().Write8(p, value);
}
void PokeWord(pc::FarPtr p, uint16_t value) {
  CurrentMachine().memory().Write16(p, value);
}
void PokeLong(pc::FarPtr p, uint32_t value) {
  CurrentMachine().memory().Write32(p.Linear(), value);
}

uint8_t* FarSpan(pc::FarPtr p, size_t length) {
  return CurrentMachine().memory().Span(p.Linear(), uint32_t(length));
}

void CopyFromFar(void* dst, pc::FarPtr src, size_t length) {
  CurrentMachine().memory().ReadBlock(src.Linear(), dst, uint32_t(length));
}

void CopyToFar(pc::FarPtr dst, const void* src, size_t length) {
  CurrentMachine().memory().WriteBlock(dst.Linear(), src, uint32_t(length));
}

void FillFar(pc::FarPtr dst, uint8_t value, size_t length) {
  CurrentMachine().memory().Fill(dst.Linear(), value, uint32_t(length));
}

std::string ReadFarString(pc::FarPtr p, size_t maxLength) {
  return CurrentMachine().memory().ReadString(p.Linear(), uint32_t(maxLength));
}

void WriteFarString(pc::FarPtr p, const char* text) {
  CopyToFar(p, text, std::strlen(text) + 1);
}

}  // namespace crt
