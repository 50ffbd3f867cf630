// The video BIOS: int 10h as the machine's BIOS level answers it.
#pragma once

namespace pc {

class Video;
struct Regs;

// Runs the int 10h function in AH. A function the BIOS does not have returns the registers
// unchanged, which is how callers tell that a service is missing (1A00h leaves AL, 12h/BL=10h
// leaves BL as they were).
void CallVideoBios(Video& video, Regs& regs);

}  // namespace pc
