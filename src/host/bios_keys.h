// BIOS key words as int 16h function 00h gives them, for keys with modifiers and characters.
#pragma once

#include <cstdint>
#include <optional>

#include "pc/interface/bios_keys.h"

namespace host::keys {

// The key words themselves are the PC's; this adds the ways a terminal key becomes one.
using namespace pc::keys;

constexpr int kFunctionKeys = 10;  // F1-F10; F11 and F12 are not seen through function 00h

// Modifier bits, numbered as in the modifier parameter of xterm's key sequences (minus one).
constexpr uint8_t kShift = 0x01;
constexpr uint8_t kAlt = 0x02;
constexpr uint8_t kCtrl = 0x04;

// The keys of the editing and cursor block.
enum class EditKey { Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del };

// The word of an editing key held with modifiers. Combinations the BIOS has no word for (Shift,
// Alt, Ctrl-Up) give the key's plain word rather than nothing.
uint16_t EditKeyWord(EditKey key, uint8_t modifiers);

// F1 to F10 (n = 1..10) with modifiers; Alt wins over Ctrl, Ctrl over Shift, as in the BIOS.
uint16_t FunctionKeyWord(int n, uint8_t modifiers);

// A printable ASCII character (20h-7Eh) with its scan code; a code 80h-FFh of code page 437 with
// scan code 0, as the BIOS gives a character typed on the numeric pad with Alt held.
std::optional<uint16_t> CharacterKeyWord(uint8_t code);

// Ctrl with a letter (either case): the letter's scan code with ASCII 1-26.
std::optional<uint16_t> CtrlLetterKeyWord(char letter);

// Ctrl with a key whose control character is 00h or 1Ch-1Fh (Ctrl-@, Ctrl-\, Ctrl-], Ctrl-^,
// Ctrl-_), by that control character.
std::optional<uint16_t> CtrlSymbolKeyWord(uint8_t control);

// Alt with a letter, digit, '-' or '='; other keys have no Alt word.
std::optional<uint16_t> AltKeyWord(char key);

}  // namespace host::keys
