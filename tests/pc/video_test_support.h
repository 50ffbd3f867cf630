// Booting a machine with a given adapter and calling its video BIOS, for the video tests.
#pragma once

#include <cstdint>

#include "pc/config.h"
#include "pc/interface/regs.h"
#include "pc/machine.h"
#include "pc/video/video.h"

namespace pc {

inline MachineConfig WithVideo(VideoKind kind) {
  MachineConfig config;
  config.video = kind;
  return config;
}

inline Regs Int10(Machine& machine, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0,
                  uint16_t dx = 0) {
  Regs regs;
  regs.ax = ax;
  regs.bx = bx;
  regs.cx = cx;
  regs.dx = dx;
  machine.Int86(0x10, regs);
  return regs;
}

inline uint8_t ReadCrtc(Machine& machine, uint16_t indexPort, uint8_t reg) {
  machine.Out(indexPort, reg);
  return machine.In(uint16_t(indexPort + 1));
}

}  // namespace pc
