// Path pieces, the program's own location, and the small DOS queries they need.
//
// A drive is a letter and a colon, or empty; a directory begins with a backslash when absolute
// and never ends with one (the root is empty); a name has at most 8 and an extension at most 3
// characters (without the dot). Every path is built by MakePath and split by SplitPath.
#pragma once

// Buffer sizes, terminating NUL included, that callers provide for each piece.
constexpr int kMaxDrive = 3;
constexpr int kMaxDir = 66;  // a backslash and the 64 bytes of DOS's current directory
constexpr int kMaxFileName = 9;
constexpr int kMaxExt = 4;
constexpr int kMaxPath = 128;  // the longest path DOS takes

// Builds drive + dir + name + ext into out (kMaxPath bytes); each piece may be null. A bare drive
// letter gets its colon; a given directory gets a closing backslash unless out is still empty;
// a name's leading backslash is dropped after one; an extension gets its dot. A path that would
// not fit in kMaxPath bytes is no path: out is left empty.
void MakePath(char* out, const char* drive, const char* dir, const char* name, const char* ext);

// Splits path (at most 63 characters are looked at) into its pieces; every given output is set,
// empty when the piece is missing. The drive is only a letter and its colon: a colon anywhere
// else leaves the drive empty and stays in the directory, so the drive buffer is never overrun
// and DOS refuses such a path as it stands.
void SplitPath(const char* path, char* drive, char* dir, char* name, char* ext);

// The drive and directory the program was started from: under DOS 3 and later from argv0; under
// DOS 2 by looking for progName in the current directory, along PATH and, with searchAllDrives,
// in the current directory of every drive that exists. 0 found, -1 not. The current drive is the
// same on return.
int FindProgramDir(const char* progName, const char* argv0, char* drive, char* dir,
                   int searchAllDrives);

// Looks for progName in each directory of pathList (separated by `;`). Empty elements name no
// directory and are skipped. 0 found (drive never empty), -1 not.
int SearchPathList(const char* progName, const char* pathList, char* drive, char* dir);

// The current drive ("C:") and its directory; 0, or -1 when the directory query fails.
int GetCurrentDriveDir(char* drive, char* dir);
// The current directory of drive (0 = current, 1 = A:, ...), "\ZOLT40" or empty for the root;
// 0, or the negated DOS error code (dir is then empty).
int GetCurrentDir(char* dir, int drive);

// Nonzero when the drive letter (either case) exists. The drive table is built on the first call
// without touching any diskette and never refreshed.
int DriveExists(int letter);

// Major * 100 + minor (3.30 gives 330).
int DosVersion();
// 1 when path exists (DOS access test, mode 0), else 0.
int FileExists(const char* path);
// 0 = A:.
int CurrentDrive();
// Makes drive (0 = A:) current when it exists; returns the number of logical drives.
int SelectDrive(int drive);
