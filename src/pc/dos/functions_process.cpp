// int 21h process functions: the DTA (1Ah, 2Fh), interrupt vectors (25h, 35h), the DOS version
// (30h) and program exit (4Ch).
#include "pc/dos/kernel.h"
#include "pc/dos/process.h"
#include "pc/interface/dos_functions.h"
#include "pc/machine.h"

namespace pc {

namespace {

// DS:DX the new DTA.
void SetDta(DosKernel& kernel, Regs& regs) {
  kernel.process().setDta(regs.dsdx());
}

// -> ES:BX the DTA.
void GetDta(DosKernel& kernel, Regs& regs) {
  FarPtr dta = kernel.process().dta();
  regs.es = dta.seg;
  regs.bx = dta.off;
}

// AL the interrupt, DS:DX its new handler.
void SetVector(DosKernel& kernel, Regs& regs) {
  kernel.machine().WriteVector(regs.al(), regs.dsdx());
}

// AL the interrupt -> ES:BX its handler.
void GetVector(DosKernel& kernel, Regs& regs) {
  FarPtr vector = kernel.machine().ReadVector(regs.al());
  regs.es = vector.seg;
  regs.bx = vector.off;
}

// -> AL major, AH minor; BX and CX (OEM and serial number) 0.
void GetVersion(DosKernel& kernel, Regs& regs) {
  regs.setAl(kernel.process().majorVersion());
  regs.setAh(kernel.process().minorVersion());
  regs.bx = 0;
  regs.cx = 0;
}

// AL the exit status. Does not return.
void Terminate(DosKernel& kernel, Regs& regs) {
  kernel.process().Terminate(regs.al());
}

}  // namespace

const std::vector<DosFunctionEntry> kProcessFunctions = {
    {kDosSetDta, SetDta},      {kDosSetVector, SetVector}, {kDosGetDta, GetDta},
    {kDosVersion, GetVersion}, {kDosGetVector, GetVector}, {kDosExit, Terminate},
};

}  // namespace pc
