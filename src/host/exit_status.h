// The host's own exit statuses; a program that runs to its end gives its own (0 or 1).
#pragma once

namespace host {

constexpr int kExitScreenLost = 1;     // a screen file was not written, and nothing else failed
constexpr int kExitUsage = 2;          // the host's options were wrong; the message is on stderr
constexpr int kExitKeysExhausted = 3;  // a run without terminal needed a key past its script
constexpr int kExitNotSaved = 4;  // the program ended, but its changes to a drive were not saved

}  // namespace host
