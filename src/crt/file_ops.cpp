#include "crt/file_ops.h"

#include <cstring>
#include <string>

#include "crt/error_numbers.h"
#include "crt/far_memory.h"
#include "crt/program_data.h"
#include "pc/interface/dos_errors.h"
#include "pc/interface/dos_functions.h"
#include "pc/interface/dos_layout.h"
#include "pc/interface/file_attributes.h"

namespace crt {

namespace {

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
  r.setAl(pc::kDosGetSubfunction);
  if (PathCall(pc::kDosAttributes, path, r) < 0) return -1;
  if ((mode & kW_OK) && (r.cx & pc::kAttrReadOnly))
    return FailWithDosError(uint16_t(pc::DosError::AccessDenied));
  return 0;
}

int Unlink(const char* path) {
  return PathCall(pc::kDosDelete, path);
}
int MkDir(const char* path) {
  return PathCall(pc::kDosMakeDir, path);
}
int RmDir(const char* path) {
  return PathCall(pc::kDosRemoveDir, path);
}
int ChDir(const char* path) {
  return PathCall(pc::kDosChangeDir, path);
}

int Rename(const char* from, const char* to) {
  const pc::FarPtr target = PathToFar(to, 1);
  if (target.IsNull()) return FailWithDosError(uint16_t(pc::DosError::PathNotFound));
  pc::Regs r;
  r.es = target.seg;
  r.di = target.off;
  return PathCall(pc::kDosRename, from, r);
}

char* GetCwd(char* buffer, int size) {
  pc::Regs r;
  r.setAh(pc::kDosCurrentDrive);
  if (!CallDos(r)) return nullptr;
  const char drive = char('A' + r.al());

  const pc::FarPtr answer = TransferBuffer();
  r = pc::Regs{};
  r.setAh(pc::kDosCurrentDir);
  r.setDl(0);
  r.ds = answer.seg;
  r.si = answer.off;
  if (!CallDos(r)) return nullptr;

  const std::string cwd =
      std::string{drive, ':', '\\'} + ReadFarString(answer, pc::kCurrentDirBytes);
  if (size <= 0 || cwd.size() >= size_t(size)) {
    FailWithErrno(kERANGE);
    return nullptr;
  }
  std::memcpy(buffer, cwd.c_str(), cwd.size() + 1);
  return buffer;
}

}  // namespace crt
