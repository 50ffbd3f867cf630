// int 21h handle functions: create, open, close, read, write, delete, seek, attributes, rename,
// date and time, and the canonical name of a file.
#include "pc/dos/call_edge.h"
#include "pc/dos/file_system.h"
#include "pc/dos/kernel.h"
#include "pc/interface/dos_functions.h"
#include "pc/machine.h"

namespace pc {

namespace {

// 3Ch: DS:DX path, CX attributes -> AX handle.
void CreateHandle(DosKernel& k, Regs& r) {
  DosResult<std::string> path = ReadPathArgument(k.machine().memory(), r.dsdx());
  if (!Settle(r, path)) return;
  DosResult<uint16_t> handle = k.files().Create(*path, r.cx);
  if (Settle(r, handle)) r.ax = *handle;
}

// 3Dh: DS:DX path, AL access mode -> AX handle.
void OpenHandle(DosKernel& k, Regs& r) {
  DosResult<std::string> path = ReadPathArgument(k.machine().memory(), r.dsdx());
  if (!Settle(r, path)) return;
  DosResult<uint16_t> handle = k.files().Open(*path, r.al());
  if (Settle(r, handle)) r.ax = *handle;
}

// 3Eh: BX handle.
void CloseHandle(DosKernel& k, Regs& r) {
  Settle(r, k.files().Close(r.bx));
}

// 3Fh: BX handle, CX count, DS:DX buffer -> AX bytes read.
void ReadHandle(DosKernel& k, Regs& r) {
  DosResult<uint16_t> n = IntoMemory(k.machine().memory(), r.dsdx(), r.cx,
                                     [&](auto data) { return k.files().Read(r.bx, data); });
  if (Settle(r, n)) r.ax = *n;
}

// 40h: BX handle, CX count (0 cuts the file at its position), DS:DX data -> AX bytes written.
void WriteHandle(DosKernel& k, Regs& r) {
  DosResult<uint16_t> n = FromMemory(k.machine().memory(), r.dsdx(), r.cx,
                                     [&](auto data) { return k.files().Write(r.bx, data); });
  if (Settle(r, n)) r.ax = *n;
}

// 41h: DS:DX path.
void DeleteFile(DosKernel& k, Regs& r) {
  DosResult<std::string> path = ReadPathArgument(k.machine().memory(), r.dsdx());
  if (!Settle(r, path)) return;
  Settle(r, k.files().Delete(*path));
}

// 42h: BX handle, AL origin, CX:DX signed offset -> DX:AX new position.
void SeekHandle(DosKernel& k, Regs& r) {
  int32_t offset = int32_t((uint32_t(r.cx) << 16) | r.dx);
  DosResult<uint32_t> position = k.files().Seek(r.bx, offset, r.al());
  if (!Settle(r, position)) return;
  r.ax = uint16_t(*position & 0xFFFF);
  r.dx = uint16_t(*position >> 16);
}

// 43h: AL 0 get (-> CX), 1 set (CX); DS:DX path.
void FileAttributes(DosKernel& k, Regs& r) {
  if (r.al() != kDosGetSubfunction && r.al() != kDosSetSubfunction)
    return SetDosError(r, DosError::InvalidFunction);
  DosResult<std::string> path = ReadPathArgument(k.machine().memory(), r.dsdx());
  if (!Settle(r, path)) return;
  if (r.al() == kDosSetSubfunction) {
    Settle(r, k.files().SetAttributes(*path, r.cx));
    return;
  }
  DosResult<uint8_t> attributes = k.files().GetAttributes(*path);
  if (Settle(r, attributes)) r.cx = r.ax = *attributes;
}

// 56h: DS:DX old name, ES:DI new name, on the same drive.
void RenameFile(DosKernel& k, Regs& r) {
  DosResult<std::string> from = ReadPathArgument(k.machine().memory(), r.dsdx());
  if (!Settle(r, from)) return;
  DosResult<std::string> to = ReadPathArgument(k.machine().memory(), r.esdi());
  if (!Settle(r, to)) return;
  Settle(r, k.files().Rename(*from, *to));
}

// 57h: BX handle; AL 0 get (-> CX time, DX date), 1 set (CX time, DX date).
void FileDateTime(DosKernel& k, Regs& r) {
  if (r.al() == kDosGetSubfunction) {
    DosResult<DosDateTime> stamp = k.files().GetFileTime(r.bx);
    if (!Settle(r, stamp)) return;
    r.cx = stamp->time;
    r.dx = stamp->date;
  } else if (r.al() == kDosSetSubfunction) {
    Settle(r, k.files().SetFileTime(r.bx, DosDateTime{r.dx, r.cx}));
  } else {
    SetDosError(r, DosError::InvalidFunction);
  }
}

// 60h: DS:SI path -> its canonical name at ES:DI, a buffer of a path argument's size.
void TrueName(DosKernel& k, Regs& r) {
  DosResult<std::string> path = ReadPathArgument(k.machine().memory(), r.dssi());
  if (!Settle(r, path)) return;
  DosResult<std::string> name = k.files().TrueName(*path);
  if (name.ok() && name->size() >= kMaxPathArgument) name = DosError::PathNotFound;
  if (!Settle(r, name)) return;
  k.machine().memory().WriteString(r.esdi().Linear(), *name);
}

}  // namespace

const std::vector<DosFunctionEntry> kFileFunctions = {
    {kDosCreate, CreateHandle},   {kDosOpen, OpenHandle},           {kDosClose, CloseHandle},
    {kDosRead, ReadHandle},       {kDosWrite, WriteHandle},         {kDosDelete, DeleteFile},
    {kDosSeek, SeekHandle},       {kDosAttributes, FileAttributes}, {kDosRename, RenameFile},
    {kDosFileTime, FileDateTime}, {kDosTrueName, TrueName},
};

}  // namespace pc
