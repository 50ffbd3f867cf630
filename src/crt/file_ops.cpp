#include "crt/file_ops.h"

#include <cstring>
#include <string>

#include "crt/dos_functions.h"
#include "crt/error_numbers.h"
#include "crt/far_memory.h"
#include "crt/program_data.h"
#include "pc/dos/dos_attributes.h"
#include "pc/dos/errors.h"

namespace crt {

namespace {

// DOS's answer to function 47h is at most 64 bytes, its NUL included.
constexpr uint16_t kCurrentDirBytes = 64;

// Calls a DOS function that takes a path in DS:DX; 0 or -1.
int PathCall(uint8_t function, const char* path, pc::Regs& r) {
  const pc::FarPtr name = PathToFar(path);
  if (name.IsNull()) return FailWithDosError(uint16_t(pc::DosError::PathNotFound));
  r.setAh(function);
  r.ds = name.seg;
  r.dx = name.off;
  return CallDos(r) ? 0 : -1;
}

int PathCall(uint8_t function, const char* path) {
  pc::Regs r;
  return PathCall(function, path, r);
}

}  // namespace

int Access(const char* path, int mode) {
  pc::Regs r;
  r.setAl(kDosGetSubfunction);
  if (PathCall(kDosAttributes, path, r) < 0) return -1;
  if ((mode & kW_OK) && (r.cx & pc::kAttrReadOnly))
    return FailWithDosError(uint16_t(pc::DosError::AccessDenied));
  return 0;
}

int Unlink(const char* path) {
  return PathCall(kDosDelete, path);
}
int MkDir(const char* path) {
  return PathCall(kDosMakeDir, path);
}
int RmDir(const char* path) {
  return PathCall(kDosRemoveDir, path);
}
int ChDir(const char* path) {
  return PathCall(kDosChangeDir, path);
}

int Rename(const char* from, const char* to) {
  const pc::FarPtr target = PathToFar(to, 1);
  if (target.IsNull()) return FailWithDosError(uint16_t(pc::DosError::PathNotFound));
  pc::Regs r;
  r.es = target.seg;
  r.di = target.off;
  return PathCall(kDosRename, from, r);
}

char* GetCwd(char* buffer, int size) {
  pc::Regs r;
  r.setAh(kDosCurrentDrive);
  if (!CallDos(r)) return nullptr;
  const char drive = char('A' + r.al());

  const pc::FarPtr answer = TransferBuffer();
  r = pc::Regs{};
  r.setAh(kDosCurrentDir);
  r.setDl(0);
  r.ds = answer.seg;
  r.si = answer.off;
  if (!CallDos(r)) return nullptr;

  const std::string cwd = std::string{drive, ':', '\\'} + ReadFarString(answer, kCurrentDirBytes);
  if (size <= 0 || cwd.size() >= size_t(size)) {
    FailWithErrno(kERANGE);
    return nullptr;
  }
  std::memcpy(buffer, cwd.c_str(), cwd.size() + 1);
  return buffer;
}

}  // namespace crt
