// Buffered streams over file handles, in text or binary mode, as the DOS C libraries have them.
//
// Modes: "r", "w", "a", "r+", "w+", "a+", each optionally with "t" (text, the default) or "b"
// (binary). Text mode writes "\n" as CR LF, reads CR LF as "\n", and a Ctrl-Z ends a text file
// for reading. A stream may switch between reading and writing at any time. Stdout and Stderr
// are text streams on handles 1 and 2 that pass every call on to DOS at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "crt/format.h"

namespace crt {

constexpr int kEOF = -1;

struct File;

File* Stdout();
File* Stderr();

// Null with errno set when the file cannot be opened or the mode is invalid (kEINVAL).
File* FOpen(const char* path, const char* mode);
// Flushes and closes; 0, or kEOF when either failed. The stream is gone in both cases.
int FClose(File* stream);
// Writes what is buffered; a null stream flushes every stream. 0 or kEOF.
int FFlush(File* stream);

int FGetc(File* stream);
int FPutc(int c, File* stream);
// Reads up to size - 1 characters, through the first "\n"; null at the end of the file.
char* FGets(char* buffer, int size, File* stream);
// 0, or kEOF on failure.
int FPuts(const char* text, File* stream);
// Counts are in items of size bytes; a partial item at the end is read but not counted.
size_t FRead(void* buffer, size_t size, size_t count, File* stream);
size_t FWrite(const void* buffer, size_t size, size_t count, File* stream);

int FSeek(File* stream, int32_t offset, int whence);
int32_t FTell(File* stream);
int FEof(File* stream);
int FError(File* stream);
void ClearErr(File* stream);
int FileNo(File* stream);

// The number of characters written, or a negative value on failure.
int FPrintfList(File* stream, const char* format, std::span<const FormatArg> args);

template <class... Args>
int FPrintf(File* stream, const char* format, const Args&... args) {
  const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
  return FPrintfList(stream, format, list);
}

template <class... Args>
int Printf(const char* format, const Args&... args) {
  return FPrintf(Stdout(), format, args...);
}

// The end of the program: every stream is flushed, and those FOpen gave out are closed.
void CloseAllStreams();

}  // namespace crt
