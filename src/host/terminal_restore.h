// Gives the terminal back in its shell state on every way out of the process: a normal end, an
// uncaught exception, exit() from anywhere, a termination signal (INT, TERM, HUP, QUIT) and a
// crash (SEGV, BUS, FPE, ILL, ABRT).
//
// The restoration itself is async-signal-safe: it writes a byte sequence prepared in advance and
// puts back the terminal modes saved before the full screen was entered. After restoring, a
// signal is raised again with the action it had before, so the process ends the way the signal
// says and its exit status is that of the signal.
//
// INT, TERM and HUP are first only noted: the program is stopped at its next keyboard poll (a
// copy polls between pieces), so that the run can take away the file it was writing before the
// process ends. Uninstall then raises the noted signal. A second one, or any other, acts at once,
// so a program that never polls again still ends.
#pragma once

#include <termios.h>

#include <string_view>

namespace host::terminal_restore {

// Takes over the signals and the exit paths for the terminal on fd, whose shell modes are
// shellModes. Must come before the curses library starts, so that it leaves these signals to
// us. Only one terminal is looked after at a time. With fd -1 there is none to restore and only
// the orderly stop on INT, TERM and HUP is kept.
void Install(int fd, const termios& shellModes);
// Gives the signals back their previous actions and stops looking after the terminal; then a
// noted signal is raised, which normally ends the process here.
void Uninstall();

// The termination signal noted and not yet acted on, or 0.
int PendingSignal();

// What to write to leave the full screen (leave the alternate screen, default attributes and
// colours, the palette entries and cursor style the host changed given back, cursor shown). Longer
// sequences are cut to the buffer the handlers use.
void SetLeaveSequence(std::string_view bytes);
// The terminal is in the full screen now (true) or has been handed back in order (false);
// restoration only acts while it is true.
void SetFullScreen(bool on);

// Leaves the full screen at once if the terminal is in it. Safe in a signal handler.
void RestoreNow();

// The longest leave sequence kept.
constexpr size_t kMaxLeaveSequence = 2048;

}  // namespace host::terminal_restore
