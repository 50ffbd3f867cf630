// The first screen of an interactive run: what the program is for, and a way out before
// anything has been asked.
#pragma once

// Shows the welcome dialog and returns when the user chose "OK"; "Cancel" ends the program.
void WelcomeScreen();
