#include "copying/file_copier.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "crt/error_numbers.h"
#include "crt/far_memory.h"
#include "crt/file_ops.h"
#include "crt/format.h"
#include "crt/handles.h"
#include "crt/interrupts.h"
#include "dosutil/disk_services.h"
#include "dosutil/paths.h"
#include "dosutil/system_services.h"
#include "installer/installer_utils.h"
#include "installer/run_ends.h"
#include "pc/interface/dos_errors.h"
#include "pc/interface/dos_functions.h"

namespace {

constexpr int kNoHandle = -1;
constexpr uint16_t kPathNotFound = uint16_t(pc::DosError::PathNotFound);
constexpr uint16_t kAccessDenied = uint16_t(pc::DosError::AccessDenied);

constexpr const char* kOutOfMemory1 =
    "Out of memory error.  Your computer does not have enough available";
constexpr const char* kOutOfMemory2 =
    "memory to run the installation program.  If you have any resident";
constexpr const char* kOutOfMemory3 = "programs, remove them and try again.";

constexpr const char* kSourceOpenFailed = "Internal or installation data file error for the file:";
constexpr const char* kSourceIsDirectory = "The filename refers to a directory";
constexpr const char* kNoHandles = "No handles available.";
constexpr const char* kDosErrorNumber = "DOS error number %d";

constexpr const char* kNoSubdirectory = "Unable to create a subdirectory on the destination disk.";
constexpr const char* kNoDestination = "Unable to copy the file to the destination disk.";
constexpr const char* kCheckDisk1 = "Please check that the disk is not write-protected,";
constexpr const char* kCheckDisk2 = "and that there is sufficient disk space.";
constexpr const char* kSystemError = "System error %d encountered while copying a file to the";
constexpr const char* kSystemError2 = "destination disk.";

constexpr const char* kBadHandle = "Internal error in GetFileInfo - invalid file handle.";
constexpr const char* kReadError = "Error reading file:";
constexpr const char* kDisketteRemoved = "Probable cause: diskette removed during copy.";
constexpr const char* kCloseError = "Internal Error closing file:";
constexpr const char* kDateTimeError = "Unable to adjust date/time for file";
constexpr const char* kDateTimeError3 = "in InstFileCopy()";

void UpperCase(char* text) {
  for (; *text != '\0'; ++text) *text = char(std::toupper(static_cast<unsigned char>(*text)));
}

// Reads the next chunk of at most kCopyBufferBytes from position into buffer, piece by piece.
// Returns the file position after it, or -1 with status set (a short piece, Esc, a failed seek).
int32_t ReadChunk(pc::FarPtr buffer, int handle, int32_t remaining, int32_t position,
                  int16_t* status) {
  *status = kCopyDone;
  if (crt::Seek(handle, position, crt::kSEEK_SET) < 0) {
    *status = kCopySourceMissing;
    return -1;
  }
  const int32_t count = std::min<int32_t>(remaining, kCopyBufferBytes);
  for (int32_t offset = 0; offset < count; offset += kCopyPieceBytes) {
    const uint16_t piece = uint16_t(std::min<int32_t>(count - offset, kCopyPieceBytes));
    if (crt::ReadFar(handle, buffer + uint16_t(offset), piece) != piece) {
      *status = kCopySourceMissing;
      return -1;
    }
    if (EscapePressed()) {
      *status = kCopyHalted;
      return -1;
    }
  }
  const int32_t after = crt::Seek(handle, 0, crt::kSEEK_CUR);
  if (after < 0) {
    *status = kCopySourceMissing;
    return -1;
  }
  return after;
}

// Appends count bytes of buffer to the file, piece by piece. 0, or -1 with status set (a short
// piece means a full disk, or Esc).
int WriteChunk(pc::FarPtr buffer, int handle, int32_t count, int16_t* status) {
  if (crt::Seek(handle, 0, crt::kSEEK_END) < 0) {
    *status = kCopySourceMissing;
    return -1;
  }
  // A zero count never reaches DOS: a write of 0 bytes would cut the file.
  for (int32_t offset = 0; offset < count; offset += kCopyPieceBytes) {
    const uint16_t piece = uint16_t(std::min<int32_t>(count - offset, kCopyPieceBytes));
    if (crt::WriteFar(handle, buffer + uint16_t(offset), piece) != piece) {
      *status = kCopyDiskFull;
      return -1;
    }
    if (EscapePressed()) {
      *status = kCopyHalted;
      return -1;
    }
  }
  *status = kCopyDone;
  return 0;
}

// The name DOS gives path however it is spelled, made in scratch (2 * kMaxPath bytes of machine
// memory); empty when DOS cannot give one.
std::string TrueName(pc::FarPtr scratch, const char* path) {
  const pc::FarPtr name = scratch + uint16_t(kMaxPath);
  crt::WriteFarString(scratch, path);
  pc::Regs r;
  r.setAh(pc::kDosTrueName);
  r.ds = scratch.seg;
  r.si = scratch.off;
  r.es = name.seg;
  r.di = name.off;
  crt::IntDos(r);
  return r.carry() ? std::string() : crt::ReadFarString(name, kMaxPath - 1);
}

// Whether both paths are one file, which copying would empty before reading it. A path DOS
// cannot name is taken for another file: the copy then reports it as it would any other.
bool SameFile(pc::FarPtr scratch, const char* sourcePath, const char* destPath) {
  const std::string source = TrueName(scratch, sourcePath);
  return !source.empty() && source == TrueName(scratch, destPath);
}

// Whether the source is no longer the file whose size, date and time the copy began with: a
// file written to while it was read gives a copy of parts of two files, which is no copy of
// either. DOS keeps times to two seconds, so a change is seen by its size or by a later time.
bool SourceChanged(int handle, int32_t size, uint16_t date, uint16_t time) {
  uint16_t dateNow = 0;
  uint16_t timeNow = 0;
  if (crt::DosGetFileTime(handle, &dateNow, &timeNow) != 0) return true;
  return FileLength(handle) != size || dateNow != date || timeNow != time;
}

void CloseIfOpen(int* handle) {
  if (*handle != kNoHandle) crt::Close(*handle);
  *handle = kNoHandle;
}

}  // namespace

int OpenSourceFile(const char* path) {
  const int handle = crt::Open(path, crt::kO_RDONLY | crt::kO_BINARY);
  if (handle >= 0) return handle;
  const int error = crt::Errno();
  const uint16_t dosError = DosErrorCode();
  if (error == crt::kENOENT) {
    ClearDosError();
    return -1;
  }
  // Access is denied for a directory; a critical error (a diskette taken out) is reported by its
  // number instead, since the name is not at fault.
  if (error == crt::kEACCES && dosError == kAccessDenied)
    FatalError(kSourceOpenFailed, path, kSourceIsDirectory);
  if (error == crt::kEMFILE) FatalError(kSourceOpenFailed, path, kNoHandles);
  FatalError(kSourceOpenFailed, path, crt::Format(kDosErrorNumber, dosError));
}

int OpenDestFile(const char* path, int create) {
  const int flags = crt::kO_WRONLY | crt::kO_BINARY | (create ? crt::kO_CREAT | crt::kO_TRUNC : 0);
  const int mode = crt::kS_IREAD | crt::kS_IWRITE;
  int handle = crt::Open(path, flags, mode);
  if (handle >= 0) return handle;
  const uint16_t error = DosErrorCode();
  if (error != kPathNotFound && error != kAccessDenied)
    FatalError(crt::Format(kSystemError, error), kSystemError2, "");
  if (MakeDestDirs(path) != 0) FatalError(kNoSubdirectory, kCheckDisk1, kCheckDisk2);
  handle = crt::Open(path, flags, mode);
  if (handle < 0) FatalError(kNoDestination, kCheckDisk1, kCheckDisk2);
  return handle;
}

int MakeDestDirs(const char* path) {
  char drive[kMaxDrive];
  char dir[kMaxPath];
  SplitPath(path, drive, dir, nullptr, nullptr);
  // The levels accumulate as "\A", "\A\B", ...; the root itself always exists.
  std::string levels;
  const char* rest = dir;
  while (*rest != '\0') {
    while (*rest == '\\') ++rest;
    const char* end = std::strchr(rest, '\\');
    const size_t length = end ? size_t(end - rest) : std::strlen(rest);
    if (length == 0) break;
    levels += '\\';
    levels.append(rest, length);
    rest += length;
    if (IsDirectory(drive, levels.c_str())) continue;
    const std::string level = std::string(drive) + levels;
    if (crt::MkDir(level.c_str()) != 0) return -1;
  }
  return 0;
}

int GetFileInfo(int handle, int32_t* size, uint16_t* date, uint16_t* time) {
  if (crt::DosGetFileTime(handle, date, time) != 0) {
    crt::Close(handle);
    FatalError(kBadHandle, "", "");
  }
  *size = FileLength(handle);
  if (*size == -1) {
    crt::Close(handle);
    FatalError(kBadHandle, "", "");
  }
  return handle;
}

int SetFileDateTime(int handle, uint16_t date, uint16_t time) {
  return crt::DosSetFileTime(handle, date, time) == 0 ? 0 : -1;
}

int16_t InstFileCopy(const char* srcDrive, const char* srcName, const char* destDrive,
                     const char* destDir, const char* destName, uint8_t keepOpen) {
  char sourcePath[kMaxPath];
  char destPath[kMaxPath];
  MakePath(sourcePath, srcDrive, "\\", srcName, nullptr);
  MakePath(destPath, destDrive, destDir, destName, nullptr);
  UpperCase(sourcePath);
  UpperCase(destPath);

  const pc::FarPtr buffer = DosAllocBytes(kCopyBufferBytes);
  if (buffer.IsNull()) FatalError(kOutOfMemory1, kOutOfMemory2, kOutOfMemory3);

  int source = kNoHandle;
  int dest = kNoHandle;
  int32_t copied = 0;
  int32_t size = 1;  // runs the loop once before the real size is known
  uint16_t date = 0;
  uint16_t time = 0;
  int16_t status = kCopyDone;
  bool sameFile = false;
  for (bool firstPass = true; copied < size; firstPass = false) {
    // With keepOpen the source stays open from the first pass; without it every pass opens it.
    if (firstPass || !keepOpen) {
      source = OpenSourceFile(sourcePath);
      if (source == kNoHandle) {
        status = kCopySourceMissing;
        break;
      }
    }
    if (firstPass) {
      sameFile = SameFile(buffer, sourcePath, destPath);
      if (sameFile) break;
      GetFileInfo(source, &size, &date, &time);
      if (keepOpen) dest = OpenDestFile(destPath, 1);
    }

    const int32_t previous = copied;
    copied = ReadChunk(buffer, source, size - copied, copied, &status);
    if (copied == -1) break;
    // The last chunk is read: the source must still be the file it was at the first.
    if (copied >= size && SourceChanged(source, size, date, time)) {
      status = kCopySourceMissing;
      break;
    }
    ClearDosError();

    if (!keepOpen) {
      const int closed = crt::Close(source);
      source = kNoHandle;
      if (closed != 0) FatalError(kReadError, sourcePath, kDisketteRemoved);
      dest = OpenDestFile(destPath, previous == 0);
    }
    if (WriteChunk(buffer, dest, copied - previous, &status) == -1) {
      CloseIfOpen(&dest);
      break;
    }
    if (!keepOpen) {
      const int closed = crt::Close(dest);
      dest = kNoHandle;
      if (closed != 0) FatalError(kCloseError, destName, "");
    }
  }

  // A file copied onto itself is already what the copy would make: it is left as it is.
  if (status == kCopyDone && !sameFile) {
    if (!keepOpen) dest = OpenDestFile(destPath, 0);
    if (SetFileDateTime(dest, date, time) != 0)
      FatalError(kDateTimeError, destPath, kDateTimeError3);
  }
  CloseIfOpen(&source);
  CloseIfOpen(&dest);
  if (status != kCopyDone) crt::Unlink(destPath);
  DosFreeBlock(buffer);
  return status;
}
