// Drive, directory and file services beyond the standard file functions: directory tests and
// changes, a directory walker, free space, file length and volume labels. Failures of DOS calls
// are reported through the shared DOS error code (DosErrorCode).
#pragma once

#include <cstdint>

#include "pc/interface/regs.h"

// The buffer ReadVolumeLabel fills: 11 characters and the NUL.
constexpr int kVolumeLabelBytes = 12;
constexpr int kVolumeLabelFound = 0;
constexpr int kVolumeLabelNone = 255;
// ChangeDriveDir's answer for a drive that does not exist.
constexpr int kChangeDriveAbsent = -15;

// Receives, for each entry found: its full path, size, attribute, DOS date and time words, and
// the two values given to ForEachFile.
using ForEachFileFn = void (*)(const char* path, int32_t size, uint16_t attribute, uint16_t date,
                               uint16_t time, uint16_t a1, uint16_t a2);

struct DiskFreeInfo {
  uint16_t freeClusters;
  uint16_t totalClusters;
  uint16_t sectorsPerCluster;
  uint16_t bytesPerSector;
};

// 1 when drive + dir (the root when dir is empty) is a directory with no other attribute bit
// set, else 0.
// DOS's disk transfer address (functions 2Fh and 1Ah).
pc::FarPtr GetDta();
void SetDta(pc::FarPtr dta);
// One DOS call with the transfer area pointed at area for its duration only, so callers' own
// transfer areas are never disturbed.
void CallWithDta(pc::FarPtr area, pc::Regs* regs);

int IsDirectory(const char* drive, const char* dir);
// Selects the drive of path (when it has one) and makes the rest the current directory; a
// trailing backslash may be removed from path. 0, kChangeDriveAbsent, or the negated DOS error.
int ChangeDriveDir(char* path);
// Removes a closing backslash, except from a 3-character root such as "D:\".
void StripTrailingBackslash(char* path);

// Calls fn for every entry matching drive + dir + name + ext under DOS's search attributes
// attrMask; with onlyWithAttr set (and attrMask nonzero) only for entries that have one of
// attrMask's bits. Returns the number of calls. The end of the search leaves the DOS error code 0;
// another failure leaves the search's error. fn may search directories itself.
int ForEachFile(ForEachFileFn fn, const char* drive, const char* dir, const char* name,
                const char* ext, uint8_t attrMask, uint8_t onlyWithAttr, uint16_t a1, uint16_t a2);
// Ordinary files only, no filter.
int ForEachPlainFile(ForEachFileFn fn, const char* drive, const char* dir, const char* name,
                     const char* ext);

// drive: 0 current, 1 A:, ... 0, or -1 when the drive cannot be read.
int GetDiskFree(int drive, DiskFreeInfo* info);
// Free bytes, 0 when the query fails; at most the largest 32-bit signed value.
int32_t DiskFreeBytes(int drive);
// The length of an open file, -1 on failure; the file position is unchanged.
int32_t FileLength(int handle);
// The volume label of the drive's disk, without trailing blanks and without a dot, into label
// (kVolumeLabelBytes): kVolumeLabelFound, or kVolumeLabelNone with label empty.
int ReadVolumeLabel(int letter, char* label);
