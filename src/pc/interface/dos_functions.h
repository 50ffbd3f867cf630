// The int 21h function numbers (AH), as the kernel serves them and programs call them.
#pragma once

#include <cstdint>

namespace pc {

constexpr uint8_t kDosDirectConsoleInput = 0x07;
constexpr uint8_t kDosKeyStatus = 0x0B;
constexpr uint8_t kDosSelectDrive = 0x0E;
constexpr uint8_t kDosFindFirstFcb = 0x11;
constexpr uint8_t kDosCurrentDrive = 0x19;
constexpr uint8_t kDosSetDta = 0x1A;
constexpr uint8_t kDosSetVector = 0x25;
constexpr uint8_t kDosGetDate = 0x2A;
constexpr uint8_t kDosGetTime = 0x2C;
constexpr uint8_t kDosGetDta = 0x2F;
constexpr uint8_t kDosVersion = 0x30;
constexpr uint8_t kDosGetVector = 0x35;
constexpr uint8_t kDosDiskFree = 0x36;
constexpr uint8_t kDosMakeDir = 0x39;
constexpr uint8_t kDosRemoveDir = 0x3A;
constexpr uint8_t kDosChangeDir = 0x3B;
constexpr uint8_t kDosCreate = 0x3C;
constexpr uint8_t kDosOpen = 0x3D;
constexpr uint8_t kDosClose = 0x3E;
constexpr uint8_t kDosRead = 0x3F;
constexpr uint8_t kDosWrite = 0x40;
constexpr uint8_t kDosDelete = 0x41;
constexpr uint8_t kDosSeek = 0x42;
constexpr uint8_t kDosAttributes = 0x43;
constexpr uint8_t kDosCurrentDir = 0x47;
constexpr uint8_t kDosAllocate = 0x48;
constexpr uint8_t kDosFree = 0x49;
constexpr uint8_t kDosResize = 0x4A;
constexpr uint8_t kDosExit = 0x4C;
constexpr uint8_t kDosFindFirst = 0x4E;
constexpr uint8_t kDosFindNext = 0x4F;
constexpr uint8_t kDosRename = 0x56;
constexpr uint8_t kDosFileTime = 0x57;
constexpr uint8_t kDosTrueName = 0x60;

// AL of function 43h and 57h: read or change.
constexpr uint8_t kDosGetSubfunction = 0;
constexpr uint8_t kDosSetSubfunction = 1;

}  // namespace pc
