// The installer screen and the two ways a run ends: the normal end (status 0, closing messages,
// the DOS prompt back in the destination directory) and FatalError (status 1, three lines on
// the DOS screen), each after asking for the installation disk.
#pragma once

#include <string_view>

// Puts up the installer screen: blinking off, the whole screen light grey on red, the product
// notice centred on the bottom row, no cursor, no choice help over the notice. Keeps the
// attribute under the cursor for RestoreScreen.
void SetUpScreen();
// Gives the user back a DOS screen: blinking on, the screen cleared in the attribute kept by
// SetUpScreen, the cursor shown at row 1, column 1.
void RestoreScreen();

// Asks for the installation disk until the program file can be seen on the source drive again,
// or the user answers Cancel (Esc).
void RequestInstallationDisk();

// The closing messages from the data file, on standard output; a "%" in them is an ordinary
// character.
void PrintExitMessages();

// The normal end of a run, on the DOS screen: saves the completion file (once the destination was
// confirmed), prints the closing messages, releases the installation data, makes the destination
// directory current (if it can) and ends with status 0.
[[noreturn]] void ExitInstaller();

// The end of a run that reached the main menu's "Return to DOS" (or the end of the self-test):
// asks for the installation disk, removes the critical-error hook, restores the screen and ends
// through ExitInstaller.
[[noreturn]] void ShutDownInstaller();

// The one way an unrecoverable error ends the program: asks for the installation disk over the
// installer screen, restores the DOS screen, writes the three lines (each indented by five blanks)
// to standard output, saves the completion file (once the destination was confirmed), releases
// the installation data and ends with status 1 in whatever directory is current. Callers pass ""
// for a line they do not need.
[[noreturn]] void FatalError(std::string_view line1, std::string_view line2,
                             std::string_view line3);
