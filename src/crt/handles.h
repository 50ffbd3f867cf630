// Low-level file handles over DOS, with the flags and text translation of the DOS C libraries.
//
// Failures return -1 and set errno and the DOS error number (error_numbers.h).
#pragma once

#include <cstdint>

#include "pc/interface/regs.h"

namespace crt {

// Open flags, with the values of the DOS C libraries. Exactly one of kO_RDONLY, kO_WRONLY and
// kO_RDWR; a handle is text unless kO_BINARY is given.
constexpr int kO_RDONLY = 0x0000;
constexpr int kO_WRONLY = 0x0001;
constexpr int kO_RDWR = 0x0002;
constexpr int kO_ACCMODE = 0x0003;
constexpr int kO_APPEND = 0x0008;
constexpr int kO_CREAT = 0x0100;
constexpr int kO_TRUNC = 0x0200;
constexpr int kO_EXCL = 0x0400;
constexpr int kO_TEXT = 0x4000;
constexpr int kO_BINARY = 0x8000;

// Permission of a file Open creates: without kS_IWRITE it gets the read-only attribute.
constexpr int kS_IREAD = 0x0100;
constexpr int kS_IWRITE = 0x0080;

constexpr int kSEEK_SET = 0;
constexpr int kSEEK_CUR = 1;
constexpr int kSEEK_END = 2;

// The console handles every program starts with (text mode).
constexpr int kStdinHandle = 0;
constexpr int kStdoutHandle = 1;
constexpr int kStderrHandle = 2;

// Text mode: Write turns "\n" into CR LF; Read turns CR LF into "\n" and stops in front of a
// Ctrl-Z, which ends the file. A text handle opened with kO_APPEND loses a Ctrl-Z at the end of
// the file, so that what is appended is not hidden behind it.
int Open(const char* path, int flags, int pmode = kS_IREAD | kS_IWRITE);
// Open(path, kO_WRONLY | kO_CREAT | kO_TRUNC, pmode), text mode.
int Create(const char* path, int pmode);
int Close(int handle);

// Up to count bytes; 0 at the end of the file.
int Read(int handle, void* buffer, unsigned count);
// The number of bytes taken from buffer; fewer than count when the disk is full, -1 with kENOSPC
// when nothing could be written. A count of 0 writes nothing.
int Write(int handle, const void* buffer, unsigned count);

// Read and Write without translation or appending, whatever the handle's mode (the streams do
// both themselves).
int ReadUntranslated(int handle, void* buffer, unsigned count);
int WriteUntranslated(int handle, const void* buffer, unsigned count);

// DOS's own read and write on a buffer in machine memory: no translation, no appending, and a
// count of 0 given to WriteFar truncates the file at the current position, as DOS does.
int ReadFar(int handle, pc::FarPtr buffer, uint16_t count);
int WriteFar(int handle, pc::FarPtr buffer, uint16_t count);

// The new position from the start of the file.
int32_t Seek(int handle, int32_t offset, int whence);

// kO_TEXT or kO_BINARY; returns the previous mode.
int SetMode(int handle, int mode);

// The DOS date and time words of an open file.
int DosGetFileTime(int handle, uint16_t* date, uint16_t* time);
int DosSetFileTime(int handle, uint16_t date, uint16_t time);

// Closes every handle Open gave out and that is still open (the end of the program).
void CloseAllHandles();

}  // namespace crt
