/*
 * Opens, stats, lists, renames and copies host files relative to directory descriptors that are
 * already held. Failures are reported through errno, the kind of value that DosErrorOf,
 * IsDiskFailure and IsDiskFull sort, so cleanup here takes care to keep it. The one piece of
 * shared state is openat2Works: it starts true, a kernel that refuses the call clears it for the
 * rest of the process, and OpenDirectoryBeneath then walks one name at a time.
 */
#include "pc/dos/host_paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/openat2.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pc {

namespace {

constexpr size_t kCopyBuffer = 1 << 16;
constexpr uint64_t kLargestCopyChunk = 1 << 30;

// Whether the kernel resolves beneath a directory itself; when it does not (an old kernel, or
// a sandbox that refuses the call) the walk goes one name at a time.
bool openat2Works = true;

HostFd OpenBeneathAtOnce(int dir, const std::string& joined, int flags) {
  open_how how{};
  how.flags = uint64_t(flags);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  for (;;) {
    long fd = syscall(SYS_openat2, dir, joined.c_str(), &how, sizeof how);
    if (fd >= 0) return HostFd(int(fd));
    // A signal or a change racing with the resolution says nothing final about the path, so the
    // call is made again.
    if (errno == EINTR || errno == EAGAIN) continue;
    // These errors blame the call and not the path, so openat2 is given up. ENOENT or ELOOP leaves
    // the flag true and is the caller's answer.
    if (errno == ENOSYS || errno == EPERM || errno == E2BIG) openat2Works = false;
    return HostFd();
  }
}

}  // namespace

std::string JoinHostPath(const HostPath& path) {
  std::string joined;
  for (const std::string& name : path) {
    if (!joined.empty()) joined += '/';
    joined += name;
  }
  return joined;
}

HostPath ChildPath(const HostPath& parent, const std::string& name) {
  HostPath child;
  child.reserve(parent.size() + 1);
  child.insert(child.end(), parent.begin(), parent.end());
  child.push_back(name);
  return child;
}

std::string JoinHostPath(const HostPath& parent, const std::string& name) {
  std::string joined = JoinHostPath(parent);
  if (!joined.empty()) joined += '/';
  joined += name;
  return joined;
}

HostFd::~HostFd() {
  if (fd_ >= 0) close(fd_);
}

HostFd& HostFd::operator=(HostFd&& other) noexcept {
  // Without this check, assigning a descriptor to itself would close the one it is meant to keep.
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.Release();
  }
  return *this;
}

HostFd OpenDirectoryBeneath(int dir, const HostPath& path) {
  // The caller closes what it gets, so the held directory is handed out as a duplicate. A
  // duplicate shares its read position with dir.
  if (path.empty()) return HostFd(fcntl(dir, F_DUPFD_CLOEXEC, 0));
  if (openat2Works) {
    HostFd fd = OpenBeneathAtOnce(dir, JoinHostPath(path), kDirectoryFlags);
    // An invalid descriptor with the flag still true is a real failure of the path. Only a call
    // that has just cleared the flag falls through to the walk.
    if (fd.valid() || openat2Works) return fd;
  }
  HostFd current;
  int at = dir;
  for (const std::string& name : path) {
    HostFd next(openat(at, name.c_str(), kDirectoryFlags));
    if (!next.valid()) return HostFd();
    // The assignment closes the directory above, which is no longer needed: for a/b/c, b is opened
    // in a and then a is closed. The caller's dir is never owned here, so it stays open.
    current = std::move(next);
    at = current.get();
  }
  return current;
}

HostFd OpenRegularFileIn(int dir, const std::string& name, bool write, struct stat* opened) {
  // O_NONBLOCK: a pipe put in the file's place must not stop the machine. On a regular file it
  // changes nothing, so it stays.
  HostFd fd(openat(dir, name.c_str(),
                   (write ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return fd;
  struct stat info;
  // The open descriptor is examined and not the name, so an entry swapped in after the open cannot
  // change the answer.
  if (fstat(fd.get(), &info) != 0) return HostFd();
  if (!S_ISREG(info.st_mode)) {
    errno = S_ISDIR(info.st_mode) ? EISDIR : ENXIO;
    return HostFd();
  }
  if (opened) *opened = info;
  return fd;
}

bool StatIn(int dir, const std::string& name, struct stat& info) {
  return fstatat(dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

bool RenameWithoutReplacing(int fromDir, const std::string& from, int toDir,
                            const std::string& to) {
  if (renameat2(fromDir, from.c_str(), toDir, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // EINVAL is how a file system without RENAME_NOREPLACE answers. Any other error, EEXIST
  // included, is final.
  if (errno != EINVAL) return false;
  struct stat info;
  if (StatIn(toDir, to, info)) {
    errno = EEXIST;
    return false;
  }
  return renameat(fromDir, from.c_str(), toDir, to.c_str()) == 0;
}

bool ListNames(int dir, std::vector<std::string>& names, std::vector<unsigned char>* kinds) {
  // A descriptor of its own, so that reading leaves no position behind on dir.
  int own = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (own < 0) return false;
  DIR* listing = fdopendir(own);
  // Once fdopendir succeeds, closedir closes own as well; only on this path does it have to be
  // closed by hand.
  if (!listing) {
    const int saved = errno;
    close(own);
    errno = saved;
    return false;
  }
  // readdir returns null both at the end and on failure, and only errno tells them apart, so it is
  // zero before each call.
  errno = 0;
  while (dirent* e = readdir(listing)) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    names.emplace_back(name);
    if (kinds) kinds->push_back(e->d_type);
    errno = 0;
  }
  // closedir may overwrite errno. Names read before a failure stay in names, which is appended to
  // and never cleared.
  const int failure = errno;
  closedir(listing);
  errno = failure;
  return failure == 0;
}

DosError DosErrorOf(int error, DosError otherwise) {
  switch (error) {
    case ENOENT:
      return DosError::FileNotFound;
    case ENOTDIR:
      return DosError::PathNotFound;
    case EACCES:
    case EPERM:
    case EEXIST:
    case ENOTEMPTY:
    case EISDIR:
    case EROFS:
    case EBUSY:
    case ELOOP:
    case ENXIO:
    case ETXTBSY:
    case EXDEV:
    // A full disk leaves no room for a new directory entry: DOS says access denied.
    case ENOSPC:
    case EDQUOT:
      return DosError::AccessDenied;
    case EMFILE:
    case ENFILE:
      return DosError::TooManyOpenFiles;
    default:
      return otherwise;
  }
}

bool IsDiskFailure(int error) {
  return error == EIO || error == EUCLEAN || error == EBADMSG || error == ENODEV ||
         error == ESTALE || error == ENOTCONN;
}

bool IsDiskFull(int error) {
  return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

// The kernel copy and the buffer copy share in and out. copy_file_range advances both, so if it
// moves 1 GiB and then answers EXDEV, pread carries on at 1 GiB instead of starting over.
bool CopyFileContents(int src, int dst) {
  if (ioctl(dst, FICLONE, src) == 0) return true;
  struct stat info;
  if (fstat(src, &info) != 0) return false;
  uint64_t left = uint64_t(info.st_size);
  loff_t in = 0, out = 0;
  bool kernelCopy = true;
  while (left > 0 && kernelCopy) {
    ssize_t n = copy_file_range(src, &in, dst, &out, size_t(std::min(left, kLargestCopyChunk)), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
      kernelCopy = false;
      break;
    }
    if (n < 0) return false;
    if (n == 0) break;
    left -= uint64_t(n);
  }
  if (kernelCopy) return true;
  std::vector<char> buffer(kCopyBuffer);
  for (;;) {
    ssize_t n = pread(src, buffer.data(), buffer.size(), in);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    for (ssize_t done = 0; done < n;) {
      ssize_t w = pwrite(dst, buffer.data() + done, size_t(n - done), out);
      if (w < 0 && errno == EINTR) continue;
      // A short write is continued by the loop; a write of zero bytes counts as failure, or the
      // loop would not end.
      if (w <= 0) return false;
      done += w;
      out += w;
    }
    in += n;
  }
}

}  // namespace pc
