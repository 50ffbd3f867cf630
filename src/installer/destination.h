// The three questions that fix where the program files come from and where they go (source drive,
// destination drive, destination directory), their checks, and the product's configuration file
// that must exist in the destination directory before the main menu starts.
#pragma once

#include <cstdint>

// How many characters the destination directory question takes.
constexpr int16_t kDestDirFieldWidth = 28;

// Asks for the source drive, the destination drive and the destination directory, then for a
// confirmation of all three; Esc at a later question starts again at the first, showing the
// answers given so far. Returns once the user has confirmed, with the completion file enabled;
// Esc at the source drive question ends the program.
void AskSourceAndDestination();

// Text prompt validators: 1 accepts the field, 0 refuses it (after a message box) and keeps the
// user in the field.
//
// Accepts a field whose first character names an existing drive.
int16_t ValidateDrive(char* text);
// Takes the destination directory field (DestDir) on DestDrive: upper-cased and made absolute
// (at most 28 characters), then accepted if it exists or the user has it created. An existing
// directory with a completion file is taken as an earlier installation (no longer the first
// time); one with other files in it is accepted only if the user says so.
int16_t ValidateDirectory(char* dir);

// Creates the product's configuration file in the destination directory, holding its header
// line, unless it is there already. A file that cannot be written is fatal.
void EnsureIniFile();
