// int 21h directory functions: make, remove and change directory, the current directory, and
// find first / find next into the disk transfer area.
#include "pc/dos/call_edge.h"
#include "pc/dos/file_system.h"
#include "pc/dos/kernel.h"
#include "pc/dos/process.h"
#include "pc/interface/dos_functions.h"
#include "pc/machine.h"

namespace pc {

namespace {

// What function 47h leaves in AX on success, as DOS does.
constexpr uint16_t kCurrentDirectoryDone = 0x0100;

template <class Operation>
void OnPath(DosKernel& k, Regs& r, Operation operation) {
  DosResult<std::string> path = ReadPathArgument(k.machine().memory(), r.dsdx());
  if (!Settle(r, path)) return;
  Settle(r, operation(*path));
}

// 39h: DS:DX path.
void MakeDirectory(DosKernel& k, Regs& r) {
  OnPath(k, r, [&](const std::string& p) { return k.files().MakeDirectory(p); });
}

// 3Ah: DS:DX path.
void RemoveDirectory(DosKernel& k, Regs& r) {
  OnPath(k, r, [&](const std::string& p) { return k.files().RemoveDirectory(p); });
}

// 3Bh: DS:DX path.
void ChangeDirectory(DosKernel& k, Regs& r) {
  OnPath(k, r, [&](const std::string& p) { return k.files().ChangeDirectory(p); });
}

// 47h: DL drive (0 current, 1 = A:), DS:SI 64-byte buffer for the path without drive and
// leading backslash.
void GetCurrentDirectory(DosKernel& k, Regs& r) {
  uint8_t drive = r.dl() == 0 ? k.files().CurrentDrive() : uint8_t(r.dl() - 1);
  DosResult<std::string> dir = k.files().CurrentDirectory(drive);
  if (!Settle(r, dir)) return;
  k.machine().memory().WriteString(r.dssi().Linear(), *dir);
  r.ax = kCurrentDirectoryDone;
}

// 4Eh: DS:DX pattern, CX attributes; the result goes into the disk transfer area.
void FindFirst(DosKernel& k, Regs& r) {
  DosResult<std::string> pattern = ReadPathArgument(k.machine().memory(), r.dsdx());
  if (!Settle(r, pattern)) return;
  DosResult<SearchResult> found = k.files().FindFirst(*pattern, r.cl());
  if (!Settle(r, found)) return;
  WriteSearchArea(k.machine().memory(), k.process().dta(), *found);
  r.ax = 0;
}

// 4Fh: continues the search held in the disk transfer area.
void FindNext(DosKernel& k, Regs& r) {
  FarPtr dta = k.process().dta();
  DosResult<SearchResult> found = k.files().FindNext(ReadSearchArea(k.machine().memory(), dta));
  if (!Settle(r, found)) return;
  WriteSearchArea(k.machine().memory(), dta, *found);
  r.ax = 0;
}

}  // namespace

const std::vector<DosFunctionEntry> kDirectoryFunctions = {
    {kDosMakeDir, MakeDirectory},     {kDosRemoveDir, RemoveDirectory},
    {kDosChangeDir, ChangeDirectory}, {kDosCurrentDir, GetCurrentDirectory},
    {kDosFindFirst, FindFirst},       {kDosFindNext, FindNext},
};

}  // namespace pc
