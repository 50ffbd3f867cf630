// The keyboard BIOS (int 16h) and its key words: scan code in the high byte, ASCII in the low
// byte, ASCII 0 for an extended key. Scan codes are those of the US layout of the PC keyboard.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

// Functions (AH).
constexpr uint8_t kReadKeyFunction = 0x00;
constexpr uint8_t kKeyStatusFunction = 0x01;

namespace keys {

constexpr uint16_t kEsc = 0x011B;
constexpr uint16_t kBackspace = 0x0E08;
constexpr uint16_t kTab = 0x0F09;
constexpr uint16_t kShiftTab = 0x0F00;
constexpr uint16_t kEnter = 0x1C0D;
constexpr uint16_t kCtrlEnter = 0x1C0A;
constexpr uint16_t kSpace = 0x3920;
constexpr uint16_t kF1 = 0x3B00;
constexpr uint16_t kF2 = 0x3C00;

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

constexpr uint8_t kFirstPrintable = 0x20;
constexpr uint8_t kLastPrintable = 0x7E;

// Scan code of each printable ASCII character, 20h to 7Eh: the key that gives it, shifted or not.
constexpr std::array<uint8_t, kLastPrintable - kFirstPrintable + 1> kPrintableScan = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //   ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0 1 2 3 4 5 6 7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A B C D E F G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H I J K L M N O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P Q R S T U V W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a b c d e f g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h i j k l m n o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p q r s t u v w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
};

constexpr uint8_t ScanOf(char printable) {
  return kPrintableScan[uint8_t(printable) - kFirstPrintable];
}

// The word of a printable ASCII character typed on its own key.
constexpr uint16_t PrintableKey(char printable) {
  return uint16_t((ScanOf(printable) << 8) | uint8_t(printable));
}

}  // namespace keys

}  // namespace pc
