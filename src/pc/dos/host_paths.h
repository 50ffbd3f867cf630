// Host file system calls below a directory the machine holds open: every path is a list of host
// names resolved one directory at a time beneath a descriptor, never through a symbolic link and
// never as one host path string, so that nothing a name says (or a link swapped in for a
// directory during a run) can lead outside.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "pc/interface/dos_errors.h"

namespace pc {

// A location below a held directory: the host names from it down, none of them "", "." or ".."
// or with a slash.
using HostPath = std::vector<std::string>;

// "a/b/c"; empty for the held directory itself.
std::string JoinHostPath(const HostPath& path);
// JoinHostPath(ChildPath(parent, name)), without the list.
std::string JoinHostPath(const HostPath& parent, const std::string& name);
HostPath ChildPath(const HostPath& parent, const std::string& name);

// A descriptor that closes itself.
class HostFd {
 public:
  HostFd() = default;
  explicit HostFd(int fd) : fd_(fd) {}
  ~HostFd();
  HostFd(HostFd&& other) noexcept : fd_(other.Release()) {}
  HostFd& operator=(HostFd&& other) noexcept;
  HostFd(const HostFd&) = delete;
  HostFd& operator=(const HostFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

// How a directory below a held one is opened: for reading, never through a link.
constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// The mode a directory is made with, before the process's umask.
constexpr mode_t kNewDirectoryMode = 0777;

// The directory at path below dir, opened for reading, or an invalid descriptor with errno set
// (ELOOP or ENOTDIR where a link or a file stands in the way).
HostFd OpenDirectoryBeneath(int dir, const HostPath& path);

// A regular file named name in directory dir, opened without following a link and without
// blocking on a pipe swapped in for it; EACCES-like errors in errno, EISDIR / ENXIO when the
// entry is no regular file.
HostFd OpenRegularFileIn(int dir, const std::string& name, bool write,
                         struct stat* opened = nullptr);

// lstat of name in dir.
bool StatIn(int dir, const std::string& name, struct stat& info);

// Renames from in fromDir to to in toDir unless something is named to there already (EEXIST).
// Where the file system cannot refuse in the rename itself, it is looked at first.
bool RenameWithoutReplacing(int fromDir, const std::string& from, int toDir, const std::string& to);

// Every name in dir but "." and "..", in no order, and when kinds is given the kind of each as the
// directory tells it (DT_REG, DT_DIR, DT_LNK, ..., DT_UNKNOWN); false with errno set when it
// cannot be read.
bool ListNames(int dir, std::vector<std::string>& names,
               std::vector<unsigned char>* kinds = nullptr);

// The DOS error a failed host call means. Errors that say the disk itself failed are not among
// them: see IsDiskFailure.
DosError DosErrorOf(int error, DosError otherwise);
// Whether a host error is the disk failing (EIO and its kind), which DOS reports as a critical
// error, general failure.
bool IsDiskFailure(int error);
// Whether a host error means the disk is full.
bool IsDiskFull(int error);

// Every byte of src from the start into dst (which is empty), by a clone where the file system
// can share the blocks, else a copy inside the kernel, else through a buffer.
bool CopyFileContents(int src, int dst);

}  // namespace pc
