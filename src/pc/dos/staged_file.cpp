#include "pc/dos/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "pc/dos/critical_error.h"

namespace pc {

namespace {

constexpr mode_t kStageMode = 0700;
constexpr mode_t kNewFileMode = 0666;

}  // namespace

int Stage::fd() {
  if (dir_.valid()) return dir_.get();
  if (mkdirat(root_, kStageName, kStageMode) != 0 && errno != EEXIST) return -1;
  HostFd dir(openat(root_, kStageName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir.valid()) return -1;
  struct stat info;
  if (fstat(dir.get(), &info) != 0) return -1;
  device_ = info.st_dev;
  dir_ = std::move(dir);
  return dir_.get();
}

HostFd Stage::NewFile(std::string& name) {
  int dir = fd();
  if (dir < 0) return HostFd();
  for (;;) {
    name = "f" + std::to_string(++files_);
    HostFd file(
        openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode));
    if (file.valid() || errno != EEXIST) return file;
  }
}

void Stage::Unlink(const std::string& name) {
  if (dir_.valid() && !name.empty()) unlinkat(dir_.get(), name.c_str(), 0);
}

FileContent::~FileContent() {
  if (own && !attached && stage) stage->Unlink(stageName);
}

bool FileContent::MakeOwn() {
  if (own) return true;
  std::string name;
  HostFd copy = stage->NewFile(name);
  if (!copy.valid()) return false;
  struct stat info;
  const int saved = [&] {
    if (fstat(fd.get(), &info) != 0 || !CopyFileContents(fd.get(), copy.get())) return errno;
    // The copy is the same file to DOS: the same read-only mark, date and time.
    if (fchmod(copy.get(), info.st_mode & 07777) != 0) return errno;
    const timespec times[2] = {info.st_atim, info.st_mtim};
    if (futimens(copy.get(), times) != 0) return errno;
    return 0;
  }();
  if (saved != 0) {
    stage->Unlink(name);
    errno = saved;
    return false;
  }
  fd = std::move(copy);
  own = true;
  stageName = std::move(name);
  return true;
}

bool FileContent::Empty() {
  if (own) return ftruncate(fd.get(), 0) == 0;
  std::string name;
  HostFd empty = stage->NewFile(name);
  if (!empty.valid()) return false;
  fd = std::move(empty);
  own = true;
  stageName = std::move(name);
  return true;
}

DosStatus StagedFile::Own(bool data) {
  if (writeProtected_) return DosError::WriteProtected;
  if (content_->MakeOwn()) return {};
  if (IsDiskFailure(errno))
    throw DiskFault{drive_, DiskFaultCode::GeneralFailure, data ? DiskArea::Data : DiskArea::Directory,
                    true};
  return DosErrorOf(errno, DosError::WriteFault);
}

DosResult<uint32_t> StagedFile::ReadAt(uint64_t offset, std::span<uint8_t> data) {
  size_t done = 0;
  // One host call moves the whole range; the loop only continues after a short transfer.
  while (done < data.size()) {
    ++*dataCalls_;
    ssize_t n = pread(content_->fd.get(), data.data() + done, data.size() - done,
                      off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (IsDiskFailure(errno)) throw DiskFault{drive_, DiskFaultCode::GeneralFailure, DiskArea::Data, false};
      if (done > 0) break;
      return DosErrorOf(errno, DosError::ReadFault);
    }
    if (n == 0) break;
    done += size_t(n);
  }
  return uint32_t(done);
}

DosResult<uint32_t> StagedFile::WriteAt(uint64_t offset, std::span<const uint8_t> data) {
  if (writeProtected_) return DosError::WriteProtected;
  if (!content_->own) {
    if (!content_->MakeOwn()) {
      // No room for the copy is a full disk: nothing of the data went out.
      if (IsDiskFull(errno)) return uint32_t(0);
      DosStatus owned = Own(true);
      if (!owned.ok()) return owned.error();
    }
  }
  size_t done = 0;
  while (done < data.size()) {
    ++*dataCalls_;
    ssize_t n = pwrite(content_->fd.get(), data.data() + done, data.size() - done,
                       off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // A full disk is a short write, as DOS reports it; anything else is a failure, even after
      // part of the data went out.
      if (IsDiskFull(errno)) break;
      if (IsDiskFailure(errno)) throw DiskFault{drive_, DiskFaultCode::GeneralFailure, DiskArea::Data, true};
      return DosErrorOf(errno, DosError::WriteFault);
    }
    if (n == 0) break;
    done += size_t(n);
  }
  return uint32_t(done);
}

DosResult<uint64_t> StagedFile::Size() {
  struct stat info;
  if (fstat(content_->fd.get(), &info) != 0) return DosErrorOf(errno, DosError::ReadFault);
  return uint64_t(info.st_size);
}

DosStatus StagedFile::Resize(uint64_t size) {
  DosStatus owned = Own(true);
  if (!owned.ok()) return owned;
  if (ftruncate(content_->fd.get(), off_t(size)) == 0) return {};
  if (IsDiskFailure(errno)) throw DiskFault{drive_, DiskFaultCode::GeneralFailure, DiskArea::Data, true};
  return DosErrorOf(errno, DosError::WriteFault);
}

DosResult<DosDateTime> StagedFile::Stamp() {
  struct stat info;
  if (fstat(content_->fd.get(), &info) != 0) return DosErrorOf(errno, DosError::ReadFault);
  return ToDosDateTime(info.st_mtime);
}

DosStatus StagedFile::SetStamp(DosDateTime stamp) {
  if (writeProtected_) return DosError::WriteProtected;
  // Called outside any DOS call too (when a handle closes): a failing disk is an error here.
  if (!content_->MakeOwn()) return DosErrorOf(errno, DosError::WriteFault);
  timespec times[2] = {{0, UTIME_OMIT}, {FromDosDateTime(stamp), 0}};
  if (futimens(content_->fd.get(), times) != 0) return DosErrorOf(errno, DosError::WriteFault);
  return {};
}

}  // namespace pc
