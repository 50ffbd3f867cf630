// The running program as DOS sees it: its PSP, environment block, disk transfer address and the
// memory control block chain.
#pragma once

#include <cstdint>

#include "pc/regs.h"

namespace pc {

class DosKernel;

class DosProcess {
 public:
  explicit DosProcess(DosKernel& kernel);

  uint16_t pspSegment() const { return psp_; }
  FarPtr dta() const { return dta_; }
  void setDta(FarPtr dta) { dta_ = dta; }

 private:
  DosKernel& kernel_;
  uint16_t psp_ = 0;
  FarPtr dta_;
};

}  // namespace pc
