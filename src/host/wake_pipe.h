// A pipe that signal handlers write to, so that a process asleep in poll() until something
// happens also wakes for a signal, however close before the poll the signal came (a flag alone
// would be missed there). Its read end is one of the descriptors the sleeper polls.
#pragma once

namespace host::wake_pipe {

// Makes the pipe on the first call (never in a signal handler); the descriptor to poll for
// reading, or -1 when there is none.
int Open();
// Makes the descriptor readable. Async-signal-safe; does nothing before Open.
void Wake();
// Reads away what Wake wrote, after the sleeper woke.
void Drain();

}  // namespace host::wake_pipe
