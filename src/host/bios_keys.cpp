#include "host/bios_keys.h"

#include <array>

namespace host::keys {

namespace {

constexpr uint8_t kFirstHighCode = 0x80;

uint16_t Extended(uint8_t scan) {
  return uint16_t(scan << 8);
}

struct EditKeyWords {
  uint16_t plain;
  uint16_t ctrl;  // 0: the BIOS has no Ctrl word for the key
};
constexpr EditKeyWords kEditKeyWords[] = {
    {kUp, 0},           {kDown, 0},       {kLeft, kCtrlLeft}, {kRight, kCtrlRight},
    {kHome, kCtrlHome}, {kEnd, kCtrlEnd}, {kPgUp, kCtrlPgUp}, {kPgDn, kCtrlPgDn},
    {kIns, 0},          {kDel, 0},
};

// First scan codes of F1-F10 on their own and with Shift, Ctrl and Alt.
constexpr uint8_t kF1Scan = 0x3B;
constexpr uint8_t kShiftF1Scan = 0x54;
constexpr uint8_t kCtrlF1Scan = 0x5E;
constexpr uint8_t kAltF1Scan = 0x68;

// Alt with the digit row 1-9, 0, '-' and '=' has scan codes of its own.
constexpr uint8_t kAlt1Scan = 0x78;
constexpr uint8_t kAltMinusScan = 0x82;
constexpr uint8_t kAltEqualsScan = 0x83;

constexpr uint8_t kCtrlAt = 0x00;
constexpr uint8_t kCtrlAtScan = 0x03;  // Ctrl-@ is Ctrl-2: the key, not the character
constexpr uint8_t kFirstCtrlSymbol = 0x1C;
constexpr uint8_t kLastCtrlSymbol = 0x1F;

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

uint16_t EditKeyWord(EditKey key, uint8_t modifiers) {
  const EditKeyWords& words = kEditKeyWords[int(key)];
  if ((modifiers & kCtrl) && words.ctrl != 0) return words.ctrl;
  return words.plain;
}

uint16_t FunctionKeyWord(int n, uint8_t modifiers) {
  uint8_t first = kF1Scan;
  if (modifiers & kAlt)
    first = kAltF1Scan;
  else if (modifiers & kCtrl)
    first = kCtrlF1Scan;
  else if (modifiers & kShift)
    first = kShiftF1Scan;
  return Extended(uint8_t(first + n - 1));
}

std::optional<uint16_t> CharacterKeyWord(uint8_t code) {
  if (code >= kFirstHighCode) return uint16_t(code);
  if (code < kFirstPrintable || code > kLastPrintable) return std::nullopt;
  return uint16_t((ScanOf(char(code)) << 8) | code);
}

std::optional<uint16_t> CtrlLetterKeyWord(char letter) {
  if (!IsLetter(letter)) return std::nullopt;
  return uint16_t((ScanOf(letter) << 8) | (letter & 0x1F));
}

std::optional<uint16_t> CtrlSymbolKeyWord(uint8_t control) {
  if (control == kCtrlAt) return Extended(kCtrlAtScan);
  if (control < kFirstCtrlSymbol || control > kLastCtrlSymbol) return std::nullopt;
  // The control character is the one of '@' + control: \ ] ^ _ for 1Ch-1Fh.
  return uint16_t((ScanOf(char('@' + control)) << 8) | control);
}

std::optional<uint16_t> AltKeyWord(char key) {
  if (IsLetter(key)) return Extended(ScanOf(key));
  if (key >= '1' && key <= '9') return Extended(uint8_t(kAlt1Scan + (key - '1')));
  if (key == '0') return Extended(uint8_t(kAlt1Scan + 9));
  if (key == '-') return Extended(kAltMinusScan);
  if (key == '=') return Extended(kAltEqualsScan);
  return std::nullopt;
}

}  // namespace host::keys
