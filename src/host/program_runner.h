// Runs a program on a freshly booted virtual PC: the key script first, then whatever the front
// end supplies, until the program ends.
#pragma once

#include <functional>

#include "host/command_line.h"
#include "host/frontend.h"

namespace host {

// The program's entry. It ends by returning its status or through pc::ProgramExit.
using ProgramEntry = std::function<int()>;

// Boots a machine from options.machine, plays options.script into it, and returns the exit
// status: the program's own, or kExitKeysExhausted when it needed a key no one could give.
// options.screenFile receives the last screen however the run ends, even by an exception
// that is none of the above (which goes on to the caller).
int RunProgram(const HostOptions& options, const ProgramEntry& entry, Frontend& frontend);

}  // namespace host
