// File and directory operations by name, and the current directory.
//
// Failures return -1 (GetCwd: null) and set errno and the DOS error number.
#pragma once

namespace crt {

// Modes of Access: existence, then write and read permission.
constexpr int kF_OK = 0;
constexpr int kW_OK = 2;
constexpr int kR_OK = 4;

// 0 when path exists (a file or a directory) and allows mode; a read-only file refuses kW_OK with
// kEACCES.
int Access(const char* path, int mode);
int Unlink(const char* path);
int Rename(const char* from, const char* to);
int MkDir(const char* path);
int RmDir(const char* path);
int ChDir(const char* path);
// The current drive and directory, "C:\" or "C:\ZOLT40", into buffer of size bytes; null with
// kERANGE when it does not fit.
char* GetCwd(char* buffer, int size);

}  // namespace crt
