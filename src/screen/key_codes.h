// KeyCode values: an ordinary key gives its ASCII code; an extended key (ASCII 0 from the BIOS)
// gives its scan code with bit 7 set, which is 128 + the scan code below 128 and the scan code
// itself from 128 up.
#pragma once

#include <cstdint>

using KeyCode = uint16_t;

constexpr KeyCode kExtendedKeyBit = 0x80;

constexpr KeyCode kKeyBackspace = 8;
constexpr KeyCode kKeyTab = 9;
constexpr KeyCode kKeyLineFeed = 10;
constexpr KeyCode kKeyEnter = 13;
constexpr KeyCode kKeyEsc = 27;
constexpr KeyCode kKeyCtrlPgUp = 132;
constexpr KeyCode kKeyShiftTab = 143;
constexpr KeyCode kKeyF1 = 187;
constexpr KeyCode kKeyHome = 199;
constexpr KeyCode kKeyUp = 200;
constexpr KeyCode kKeyPgUp = 201;
constexpr KeyCode kKeyLeft = 203;
constexpr KeyCode kKeyRight = 205;
constexpr KeyCode kKeyEnd = 207;
constexpr KeyCode kKeyDown = 208;
constexpr KeyCode kKeyPgDn = 209;
constexpr KeyCode kKeyIns = 210;
constexpr KeyCode kKeyDel = 211;
constexpr KeyCode kKeyCtrlLeft = 243;
constexpr KeyCode kKeyCtrlRight = 244;
constexpr KeyCode kKeyCtrlEnd = 245;
constexpr KeyCode kKeyCtrlPgDn = 246;
constexpr KeyCode kKeyCtrlHome = 247;
