// The installer's simplest screen patterns and the small utilities its tasks share: message boxes
// from a list of lines, a centred text in a dialog, the "Current Task" window that stays up while
// a task runs, a padded text, the Esc test of copy loops and a file search.
//
// Line lists are ordered lists of texts ended by a null entry; they stay the caller's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Puts text into text slot `slot` of dialog, on row `row`, centred in width columns (a text wider
// than that starts in column 0).
void CenterText(int16_t dialog, int16_t slot, int16_t width, int16_t row, const char* text);

// Shows the "Current Task" window with text near the top of the screen; it stays, under the
// task's own dialogs, until CloseCurrentTask. Only one exists at a time: opening another replaces
// the first. text stays the caller's while the window is up.
void OpenCurrentTask(const char* text);
void CloseCurrentTask();

// The message box styles the installer uses: the title "Request for Information" and "For Your
// Information".
constexpr uint16_t kAskStyle = 1;
constexpr uint16_t kInfoStyle = 2;

// A message box with one "  Ok  " button titled "For Your Information"; 0.
int16_t ShowInfo(const char* const* lines);
// A message box with "  Ok  " and "Cancel", titled "Request for Information": 1 for Ok (Enter),
// 0 for Cancel (Esc).
int16_t AskOkCancel(const char* const* lines);
// The same with the title number `style`.
int16_t AskOkCancelStyled(uint16_t style, const char* const* lines);

// text filled with blanks to width characters, or cut to them.
std::string PadRight(std::string_view text, int16_t width);

// 1 when a key was waiting and it was Esc, else 0. A waiting key is taken either way; with no key
// waiting it returns at once.
int16_t EscapePressed();

// 1 when a DOS directory search for path (wild cards allowed) with the read-only attribute finds
// an entry: ordinary and read-only files, never directories, hidden or system files. Else 0.
int16_t FileFound(const char* path);
