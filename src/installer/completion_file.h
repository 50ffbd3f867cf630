// The completion file "whatdone" in the destination directory: which main menu tasks are done,
// whether the CONFIG.SYS step has been dealt with, and which devices have been installed, so a
// later run into the same directory resumes where this one stopped.
#pragma once

#include <cstdint>
#include <string_view>

constexpr const char* kCompletionFileHeader = "Vorlan Installation Completion File V2.10";

// Clears the task flags, then takes the state from the completion file when there is one; the
// device names keep their values where the file has no line for them. A file of another version
// (or an empty one) is fatal.
void ReadCompletionFile();
// Replaces the completion file with the state of the run, through a complete new copy
// ("tempfile"). A file that cannot be written whole is silently not written: the old one stays.
void WriteCompletionFile();
// True while the destination holds a completion file that ReadCompletionFile has not looked at:
// what it records is not known to this run, so a fatal end must not write over it.
bool CompletionFileUnread();
// Records an installed device of kind (a DeviceKind). Hardcopy devices accumulate: nine distinct
// names, then kOtherHardcopyDevices as the tenth entry. Any other kind is fatal.
void UpdateCompleted(int16_t kind, std::string_view name);
