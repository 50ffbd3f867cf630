// BIOS key words as int 16h function 00h gives them: scan code in the high byte, ASCII in the low
// byte, ASCII 0 for an extended key. Scan codes are those of the US layout of the PC keyboard.
#pragma once

#include <cstdint>
#include <optional>

namespace host::keys {

constexpr uint16_t kEsc = 0x011B;
constexpr uint16_t kBackspace = 0x0E08;
constexpr uint16_t kTab = 0x0F09;
constexpr uint16_t kShiftTab = 0x0F00;
constexpr uint16_t kEnter = 0x1C0D;

constexpr uint16_t kHome = 0x4700;
constexpr uint16_t kUp = 0x4800;
constexpr uint16_t kPgUp = 0x4900;
constexpr uint16_t kLeft = 0x4B00;
constexpr uint16_t kRight = 0x4D00;
constexpr uint16_t kEnd = 0x4F00;
constexpr uint16_t kDown = 0x5000;
constexpr uint16_t kPgDn = 0x5100;
constexpr uint16_t kIns = 0x5200;
constexpr uint16_t kDel = 0x5300;

constexpr uint16_t kCtrlLeft = 0x7300;
constexpr uint16_t kCtrlRight = 0x7400;
constexpr uint16_t kCtrlEnd = 0x7500;
constexpr uint16_t kCtrlPgDn = 0x7600;
constexpr uint16_t kCtrlHome = 0x7700;
constexpr uint16_t kCtrlPgUp = 0x8400;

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
