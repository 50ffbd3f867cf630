// Names, colours and build-time texts the whole installer shares.
#pragma once

#include <cstdint>

// The program's own file, which tells the installation disk apart, and its data file beside it.
constexpr const char* kProgramFileName = "instmenu.exe";
constexpr const char* kDataFileName = "install.dat";
// The completion file in the destination directory.
constexpr const char* kCompletionFileName = "whatdone";

// Colour sets: every dialog and window the installer opens itself, and its message boxes.
constexpr uint8_t kInstallerDialogColour = 12;
constexpr uint8_t kInstallerMessageColour = 14;
// Light grey on red: the background of the whole installer screen.
constexpr uint8_t kInstallerScreenAttr = 0x47;

// The line centred on the bottom screen row for the whole run (at most 80 characters); a
// build-time setting.
extern const char* const kProductNotice;
