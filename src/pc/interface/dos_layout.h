// The records and limits DOS shares with a program: 8.3 name fields, the disk transfer area of a
// directory search, FCBs, memory paragraphs and drive letters.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

constexpr size_t kDosBaseLength = 8;
constexpr size_t kDosExtensionLength = 3;
// A name as a directory entry holds it: base and extension, each padded with blanks.
constexpr size_t kFcbNameLength = kDosBaseLength + kDosExtensionLength;

// Drives A: to Z:.
constexpr uint8_t kDriveLetters = 26;
constexpr uint32_t kParagraphBytes = 16;
// Under DOS 3 and later a program's environment is followed by its own path.
constexpr uint16_t kFirstVersionWithProgramPath = 300;
// DOS's answer to function 47h is at most this long, its NUL included.
constexpr uint16_t kCurrentDirBytes = 64;
// AX of function 36h for a drive that does not exist.
constexpr uint16_t kInvalidDriveAnswer = 0xFFFF;

// What functions 4Eh and 4Fh leave in the disk transfer area after its 21 reserved bytes.
constexpr uint16_t kDtaAttribute = 21;
constexpr uint16_t kDtaTime = 22;
constexpr uint16_t kDtaDate = 24;
constexpr uint16_t kDtaSize = 26;
constexpr uint16_t kDtaName = 30;
constexpr uint16_t kDtaNameLength = 13;  // "NAME.EXT" and its NUL
constexpr uint16_t kDtaLength = 43;

// AL of function 11h.
constexpr uint8_t kFcbFound = 0x00;
constexpr uint8_t kFcbNotFound = 0xFF;
// An ordinary FCB: the drive (0 current, 1 = A:), then the 11-byte name field.
constexpr uint16_t kFcbDrive = 0;
constexpr uint16_t kFcbName = 1;
// An extended FCB: flag FFh, five reserved bytes, the search attribute, then the ordinary FCB,
// 44 bytes in all.
constexpr uint8_t kExtendedFcbFlag = 0xFF;
constexpr uint16_t kExtendedFcbAttribute = 6;
constexpr uint16_t kExtendedFcbHeader = 7;
constexpr uint16_t kExtendedFcbDrive = kExtendedFcbHeader + kFcbDrive;
constexpr uint16_t kExtendedFcbName = kExtendedFcbHeader + kFcbName;
constexpr uint16_t kExtendedFcbBytes = 44;

}  // namespace pc
