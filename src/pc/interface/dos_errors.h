// DOS error numbers, as int 21h returns them in AX with the carry flag set.
#pragma once

#include <cstdint>

namespace pc {

enum class DosError : uint16_t {
  None = 0,
  InvalidFunction = 1,
  FileNotFound = 2,
  PathNotFound = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  InvalidHandle = 6,
  McbDestroyed = 7,
  InsufficientMemory = 8,
  InvalidBlock = 9,
  InvalidEnvironment = 10,
  InvalidAccessCode = 12,
  InvalidData = 13,
  InvalidDrive = 15,
  CurrentDirectory = 16,
  NotSameDevice = 17,
  NoMoreFiles = 18,
  WriteProtected = 19,
  DriveNotReady = 21,
  SeekError = 25,
  SectorNotFound = 27,
  WriteFault = 29,
  ReadFault = 30,
  GeneralFailure = 31,
  FileExists = 80,
  FailOnInt24 = 83,
};

}  // namespace pc
