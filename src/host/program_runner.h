// Runs a program on a freshly booted virtual PC: the key script first, then whatever the front
// end supplies, until the program ends.
#pragma once

#include <functional>

#include "host/command_line.h"
#include "host/frontend.h"

namespace host {

// The program's entry. It ends by returning its status or through pc::ProgramExit.
using ProgramEntry = std::function<int()>;

// Thrown by a front end's Poll to stop the run where the program stands, at the request of
// signal (from outside the program, such as a termination signal).
struct RunStopped {
  int signal = 0;
};

// Boots a machine from options.machine, plays options.script into it, and returns the exit
// status: the program's own, or kExitKeysExhausted when it needed a key no one could give.
// Only a program that ends by itself commits its changes to the drives; when a commit fails the
// status is kExitNotSaved. A stopped run (or one that needed a key no one could give) changes
// nothing and returns 128 + the signal, as a shell reports a process the signal ended.
// options.screenFile receives the last screen however the run ends, even by an exception that is
// none of the above (which goes on to the caller). A screen file that cannot be written, that
// one or a script's, turns a status of 0 into kExitScreenLost.
int RunProgram(const HostOptions& options, const ProgramEntry& entry, Frontend& frontend);

}  // namespace host
