// The one routine that writes program files: copies a file from the root directory of a
// distribution diskette into the destination directory, through one DOS memory block, keeping the
// source's DOS date and time, creating missing directories, and never leaving a partial copy.
//
// Expected failures come back as a CopyResult; unexpected DOS failures end the program through
// FatalError with a three-line explanation.
#pragma once

#include <cstdint>

// CopyResult, the status shared by the copy task and the device installation.
constexpr int16_t kCopyDone = 0;
constexpr int16_t kCopySourceMissing = 1;  // missing, or reading it failed
constexpr int16_t kCopyCancelled = 5;      // at a diskette prompt or between files
constexpr int16_t kCopyHalted = 7;         // Esc while a file was being copied
constexpr int16_t kCopyDiskFull = 10;      // fewer bytes written than asked

// The buffer is as large as one segment allows (FC00h, not 64 KB); data moves in pieces of 16 KB
// so that Esc is noticed at least that often.
constexpr uint16_t kCopyBufferBytes = 0xFC00;
constexpr uint16_t kCopyPieceBytes = 0x4000;

// Copies srcDrive + "\" + srcName to destDrive + destDir + destName (both paths upper-cased).
// keepOpen (the installation's HardDiskDestination) keeps both files open for the whole copy;
// without it each chunk opens and closes them, so a diskette destination can be the source drive.
// A source whose size, date or time after its last chunk is not what it was at the start was
// written to during the copy, and gives kCopySourceMissing like any other failed read.
// Any result but kCopyDone leaves no destination file of that name, not even an older one. A
// destination that is the source file itself, under any spelling or through another drive on the
// same disk, is left as it is and gives kCopyDone.
int16_t InstFileCopy(const char* srcDrive, const char* srcName, const char* destDrive,
                     const char* destDir, const char* destName, uint8_t keepOpen);

// An untranslated read handle, or -1 when the file does not exist (the DOS error code is then
// cleared). Any other failure is fatal.
int OpenSourceFile(const char* path);
// An untranslated write handle; with create the file is created or emptied. A missing directory
// is created first; a file that still cannot be opened is fatal.
int OpenDestFile(const char* path, int create);
// Creates every directory level of the file path's directory that is not a directory yet, from
// the outermost inwards, on the path's drive. 0, or -1 when a level cannot be created.
int MakeDestDirs(const char* path);
// The size and DOS date and time words of an open file; returns the handle. A handle DOS refuses
// is fatal.
int GetFileInfo(int handle, int32_t* size, uint16_t* date, uint16_t* time);
// 0, or -1 when DOS refuses.
int SetFileDateTime(int handle, uint16_t date, uint16_t time);
