// The whole of a host executable's main(): the command line, the front end it asks for, and the
// program's run on its virtual PC.
#pragma once

#include "host/program_runner.h"

namespace host {

// Runs entry as the DOS program. Without --headless the program runs in the terminal, on a
// machine clock that keeps real time; with it, on the key script alone. Returns the exit status:
// the program's, or the host's own (exit_status.h), kExitUsage also when there is no terminal.
int HostMain(int argc, const char* const* argv, const ProgramEntry& entry);

}  // namespace host
