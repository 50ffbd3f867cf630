#include "pc/dos/staged_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>

#include "pc/dos/critical_error.h"

namespace pc {

namespace {

constexpr mode_t kStageMode = 0700;
// The reserve and the commit record: the stage's own, read by instmenu alone.
constexpr mode_t kStagedFileMode = 0600;
// The mode a DOS file is made with on the host, before the process's umask.
constexpr mode_t kNewFileMode = 0666;
// How much a file read through is read ahead, and how much writes one after the other gather.
constexpr size_t kWindow = size_t(1) << 20;
// Gathering starts only with room for this much on the host file system.
constexpr uint64_t kGatherRoom = 2 * uint64_t(kWindow);
// Room kept in the stage for the commit record, so that a run that fills the disk can still be
// committed: this much to start with, and more for every file staged.
constexpr off_t kReserveBase = 64 * 1024;
constexpr off_t kReservePerFile = 128;

// The largest file held in memory, and the most room all held files may take. A copy's first
// piece is larger: the files held are those a program writes in small pieces.
constexpr uint64_t kMostHeldFile = 16 * 1024;
constexpr off_t kMostHeld = 256 * 1024;
// The host's blocks, as the room a held file will take is counted.
constexpr off_t kHostBlock = 4096;
// How many held files are given their dates before the rest go to the host through the stage's
// writer.
constexpr uint64_t kDatedBeforeWriter = 64;

off_t RoomOf(uint64_t bytes) {
  return off_t((bytes + kHostBlock - 1) / kHostBlock * kHostBlock);
}

timespec Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

// The mode the host gives a new file: kNewFileMode less the process's umask, as the kernel tells
// it (reading it with umask() would change it for a moment).
mode_t NewFileModeOnHost() {
  static const mode_t mode = [] {
    mode_t mask = 022;
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
      char line[256];
      unsigned value = 0;
      while (std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "Umask: %o", &value) == 1) {
          mask = mode_t(value);
          break;
        }
      std::fclose(status);
    }
    return mode_t(kNewFileMode & ~mask & 07777);
  }();
  return mode;
}

// Read-ahead windows and gathering buffers a file is done with, a few kept for the next file: a
// new one would have the host map and clear its pages again for every file read or written.
constexpr size_t kSpareBuffers = 4;
struct SpareBuffers {
  std::mutex lock;
  std::vector<std::unique_ptr<uint8_t[]>> windows;
  std::vector<std::vector<uint8_t>> gathering;
};

SpareBuffers& Spares() {
  // Never destroyed: a file content may outlive the statics at the end of the process.
  static SpareBuffers& spares = *new SpareBuffers;
  return spares;
}

std::unique_ptr<uint8_t[]> TakeWindow() {
  SpareBuffers& spares = Spares();
  std::lock_guard<std::mutex> held(spares.lock);
  if (spares.windows.empty()) return std::unique_ptr<uint8_t[]>(new uint8_t[kWindow]);
  std::unique_ptr<uint8_t[]> window = std::move(spares.windows.back());
  spares.windows.pop_back();
  return window;
}

void GiveBack(std::unique_ptr<uint8_t[]>& window) {
  if (!window) return;
  SpareBuffers& spares = Spares();
  std::lock_guard<std::mutex> held(spares.lock);
  if (spares.windows.size() < kSpareBuffers) spares.windows.push_back(std::move(window));
  window.reset();
}

std::vector<uint8_t> TakeGathering() {
  SpareBuffers& spares = Spares();
  std::lock_guard<std::mutex> held(spares.lock);
  std::vector<uint8_t> buffer;
  if (!spares.gathering.empty()) {
    buffer = std::move(spares.gathering.back());
    spares.gathering.pop_back();
  }
  buffer.reserve(kWindow);
  return buffer;
}

void GiveBack(std::vector<uint8_t>& buffer) {
  if (buffer.capacity() >= kWindow) {
    SpareBuffers& spares = Spares();
    std::lock_guard<std::mutex> held(spares.lock);
    if (spares.gathering.size() < kSpareBuffers) {
      buffer.clear();
      spares.gathering.push_back(std::move(buffer));
    }
  }
  buffer = std::vector<uint8_t>();
}

// The file name, made new and empty in dir, open for reading and writing; never through a link.
HostFd NewFileNamed(int dir, const std::string& name) {
  return HostFd(
      openat(dir, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode));
}

// Whether the process may make a file reach end bytes (its limit on file sizes).
bool WithinFileSizeLimit(uint64_t end) {
  static const rlim_t limit = [] {
    rlimit l{};
    return getrlimit(RLIMIT_FSIZE, &l) == 0 ? l.rlim_cur : RLIM_INFINITY;
  }();
  return limit == RLIM_INFINITY || end <= uint64_t(limit);
}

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

bool Stage::Reserve(off_t size) {
  if (size <= reserved_) return true;
  Settle();
  // Grown a step at a time, so that it costs a host call only every few hundred files.
  size += kReserveBase;
  if (!reserve_.valid()) {
    reserve_ = HostFd(openat(dir_.get(), kReserveFileName,
                             O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kStagedFileMode));
    if (!reserve_.valid()) return false;
  }
  // Where the file system cannot reserve blocks, the room is taken by writing zeros.
  if (fallocate(reserve_.get(), 0, 0, size) != 0) {
    if (errno != EOPNOTSUPP) return false;
    static const char zeros[4096] = {};
    for (off_t at = reserved_; at < size; at += off_t(sizeof zeros))
      if (pwrite(reserve_.get(), zeros, std::min<size_t>(sizeof zeros, size_t(size - at)), at) < 0)
        return false;
  }
  reserved_ = size;
  return true;
}

HostFd Stage::RecordFile(const char* name) {
  if (reserve_.valid() && renameat(dir_.get(), kReserveFileName, dir_.get(), name) == 0) {
    reserved_ = 0;
    return std::move(reserve_);
  }
  ReleaseReserve();
  return HostFd(openat(dir_.get(), name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                       kStagedFileMode));
}

void Stage::ReleaseReserve() {
  reserve_ = HostFd();
  reserved_ = 0;
  if (dir_.valid()) unlinkat(dir_.get(), kReserveFileName, 0);
}

off_t Stage::RoomFor(uint64_t files) const {
  return kReserveBase + kReservePerFile * off_t(files) + heldRoom_;
}

bool Stage::ReserveForFile() {
  // No room for the commit record is no room for the file either; a limit on the size of one file
  // (the process's) leaves the room alone.
  return Reserve(RoomFor(files_ + 1)) || errno == EFBIG;
}

bool Stage::MakeRoomForFile() {
  if (fd() < 0 || !ReserveForFile()) return false;
  ++files_;
  return true;
}

HostFd Stage::MakeFile(const StagedDirectory* dir, const std::string& name) {
  Settle();
  const int in = DirectoryFd(dir);
  if (in < 0) return HostFd();
  return NewFileNamed(in, name);
}

bool Stage::MayHold() const {
  return dir_.valid() && heldRoom_ < kMostHeld;
}

bool Stage::HoldRoom(off_t more) {
  if (heldRoom_ + more > kMostHeld) {
    errno = EFBIG;
    return false;
  }
  heldRoom_ += more;
  if (Reserve(RoomFor(files_))) return true;
  heldRoom_ -= more;
  return false;
}

void Stage::ReleaseHeld(off_t room) {
  heldRoom_ = std::max<off_t>(0, heldRoom_ - room);
}

std::shared_ptr<HostFileWriter::Ticket> Stage::MakeLater(
    const std::shared_ptr<FileContent>& content, const StagedDirectory* dir,
    const std::string& name, const std::vector<uint8_t>& data, timespec modified) {
  // A run that copies a handful of files is over before a thread would pay for itself.
  if (!dir || ++dated_ <= kDatedBeforeWriter || !HostFileWriter::Worthwhile()) return nullptr;
  const int in = DirectoryFd(dir);
  if (in < 0) return nullptr;
  if (!writer_) writer_ = std::make_unique<HostFileWriter>();
  HostFd file = NewFileNamed(in, name);
  // The files on their way hold descriptors: once they are closed there may be one for it.
  if (!file.valid() && errno == EMFILE) {
    writer_->FinishAll();
    file = NewFileNamed(in, name);
  }
  // Where the host cannot make it, the caller meets that itself.
  if (!file.valid()) return nullptr;
  TakeBackMade();
  std::shared_ptr<HostFileWriter::Ticket> ticket =
      writer_->Submit({std::move(file), openDirFd_, name, data.data(), data.size(), modified});
  making_.emplace_back(ticket, content);
  return ticket;
}

void Stage::TakeBackMade() {
  while (!making_.empty() && HostFileWriter::Done(*making_.front().first)) {
    if (std::shared_ptr<FileContent> made = making_.front().second.lock()) made->Settle(false);
    making_.pop_front();
  }
}

void Stage::Settle() {
  if (!writer_) return;
  writer_->FinishAll();
  TakeBackMade();
}

void Stage::ShrinkReserve() {
  const off_t need = RoomFor(files_);
  if (!reserve_.valid() || reserved_ <= need) return;
  if (ftruncate(reserve_.get(), need) == 0) reserved_ = need;
}

HostFd Stage::NewFile(std::string& name) {
  Settle();
  int dir = fd();
  if (dir < 0 || !ReserveForFile()) return HostFd();
  for (;;) {
    name = Numbered('f', files_);
    HostFd file = NewFileNamed(dir, name);
    if (file.valid() || errno != EEXIST) return file;
  }
}

HostFd Stage::NewFileIn(const StagedDirectory& dir, const std::string& name) {
  return MakeRoomForFile() ? MakeFile(&dir, name) : HostFd();
}

HostPath StagedDirectory::Path() const {
  HostPath path;
  for (const StagedDirectory* dir = this; dir; dir = dir->parent.get()) path.push_back(dir->name);
  std::reverse(path.begin(), path.end());
  return path;
}

int Stage::DirectoryFd(const StagedDirectory* dir) {
  if (!dir) return fd();
  if (openDir_.get() == dir) return openDirFd_->get();
  const int stage = fd();
  if (stage < 0) return -1;
  HostFd opened = OpenDirectoryBeneath(stage, dir->Path());
  if (!opened.valid()) return -1;
  openDirFd_ = std::make_shared<const HostFd>(std::move(opened));
  // Kept alive with its descriptor, so that no other directory takes its address.
  openDir_ = dir->shared_from_this();
  return openDirFd_->get();
}

std::shared_ptr<StagedDirectory> Stage::MakeDirectory(std::shared_ptr<StagedDirectory> parent,
                                                      const std::string& name) {
  Settle();
  const int in = DirectoryFd(parent.get());
  if (in < 0) return nullptr;
  auto dir = std::make_shared<StagedDirectory>();
  dir->parent = std::move(parent);
  for (;;) {
    dir->name = dir->parent ? name : Numbered('d', directories_);
    if (mkdirat(in, dir->name.c_str(), kNewDirectoryMode) == 0) return dir;
    if (errno != EEXIST || dir->parent) return nullptr;
  }
}

std::string Stage::Numbered(char prefix, uint64_t& counter) {
  return prefix + std::to_string(++counter);
}

bool Stage::RenameInStage(const StagedDirectory* from, const std::string& name,
                          const StagedDirectory* into, std::string& to, char prefix,
                          uint64_t& counter) {
  const int fromFd = DirectoryFd(from);
  if (fromFd < 0) return false;
  // Two directories open at once: the one-directory cache would close the first.
  HostFd held;
  if (from != into) {
    held = HostFd(fcntl(fromFd, F_DUPFD_CLOEXEC, 0));
    if (!held.valid()) return false;
  }
  const int intoFd = DirectoryFd(into);
  if (intoFd < 0) return false;
  for (;;) {
    if (!into) to = Numbered(prefix, counter);
    if (RenameWithoutReplacing(held.valid() ? held.get() : fromFd, name, intoFd, to)) return true;
    if (errno != EEXIST || into) return false;
  }
}

bool Stage::MoveDirectory(StagedDirectory& dir, std::shared_ptr<StagedDirectory> parent,
                          const std::string& name) {
  std::string to = name;
  if (!RenameInStage(dir.parent.get(), dir.name, parent.get(), to, 'd', directories_)) return false;
  dir.parent = std::move(parent);
  dir.name = std::move(to);
  return true;
}

bool Stage::RemoveDirectory(const StagedDirectory& dir) {
  const int in = DirectoryFd(dir.parent.get());
  if (in < 0) return false;
  if (openDir_.get() == &dir) {
    openDir_.reset();
    openDirFd_.reset();
  }
  return unlinkat(in, dir.name.c_str(), AT_REMOVEDIR) == 0;
}

bool Stage::MoveFile(const StagedDirectory* dir, const std::string& name,
                     const StagedDirectory* toDir, std::string& to) {
  return RenameInStage(dir, name, toDir, to, 'f', files_);
}

void Stage::KeepOpen(const std::shared_ptr<FileContent>& content) {
  std::weak_ptr<FileContent>& slot = keptOpen_[nextKept_++ % keptOpen_.size()];
  if (std::shared_ptr<FileContent> let = slot.lock(); let && let != content) let->Idle();
  slot = content;
}

void Stage::Unlink(const StagedDirectory* dir, const std::string& name) {
  if (!dir_.valid() || name.empty() || sealed_) return;
  const int in = DirectoryFd(dir);
  if (in >= 0) unlinkat(in, name.c_str(), 0);
}

FileContent::~FileContent() {
  Settle();
  if (held_)
    stage->ReleaseHeld(heldRoom_);
  else if (own && !attached && stage)
    stage->Unlink(stageDir.get(), stageName);
  GiveBack(ahead_);
  GiveBack(gathered_);
}

int FileContent::Fd() {
  if (fd_.valid()) return fd_.get();
  if (held_ && !Materialize()) return -1;
  if (fd_.valid()) return fd_.get();
  if (own) {
    const int dir = stage->DirectoryFd(stageDir.get());
    if (dir < 0) return -1;
    fd_ = HostFd(openat(dir, stageName.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
  } else if (reopen) {
    fd_ = reopen();
  } else {
    errno = EBADF;
  }
  return fd_.get();
}

void FileContent::Release() {
  if (--handles_ > 0) return;
  // What was written goes out now, where a failure is still heard of at the commit.
  Flush();
  // A large file written goes on its way to the disk: the commit syncs it, and then has less to
  // wait for. (For a small one, the call costs more than the commit would wait.)
  if (unsent_ >= kWindow && fd_.valid()) sync_file_range(fd_.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
  unsent_ = 0;
  Forget();
  if (own && stage)
    stage->KeepOpen(shared_from_this());
  else if (reopen)
    fd_ = HostFd();
}

void FileContent::Forget() {
  opened_.reset();
  GiveBack(ahead_);
  aheadSize_ = 0;
  GiveBack(gathered_);
  readEnd_ = writeEnd_ = knownEnd_ = openedEnd_ = UINT64_MAX;
}

bool FileContent::MakeOwn() {
  if (own) return true;
  Forget();
  opened_.reset();
  std::string name;
  HostFd copy = stage->NewFile(name);
  if (!copy.valid()) return false;
  struct stat info;
  const int saved = [&] {
    const int from = Fd();
    if (from < 0 || fstat(from, &info) != 0 || !CopyFileContents(from, copy.get())) return errno;
    // The copy is the same file to DOS: the same read-only mark, date and time.
    if (fchmod(copy.get(), info.st_mode & 07777) != 0) return errno;
    const timespec times[2] = {info.st_atim, info.st_mtim};
    if (futimens(copy.get(), times) != 0) return errno;
    return 0;
  }();
  if (saved != 0) {
    stage->Unlink(nullptr, name);
    errno = saved;
    return false;
  }
  TakeStaged(std::move(copy), std::move(name), nullptr, std::nullopt);
  return true;
}

void FileContent::TakeStaged(HostFd file, std::string name, std::shared_ptr<StagedDirectory> dir,
                             std::optional<uint64_t> size) {
  fd_ = std::move(file);
  own = true;
  stageName = std::move(name);
  stageDir = std::move(dir);
  ownSize_ = size;
}

bool FileContent::Empty() {
  Settle();
  Forget();
  ownSize_.reset();
  if (held_) {
    held_->clear();
    HeldChanged();
    ownSize_ = 0;
    return true;
  }
  if (own) {
    if (Fd() < 0 || ftruncate(Fd(), 0) != 0) return false;
    ownSize_ = 0;
    return true;
  }
  std::string name;
  HostFd empty = stage->NewFile(name);
  if (!empty.valid()) return false;
  TakeStaged(std::move(empty), std::move(name), nullptr, 0);
  return true;
}

bool FileContent::CreateIn(std::shared_ptr<StagedDirectory> dir, const std::string& name) {
  Settle();
  Forget();
  if (stage->MayHold()) {
    if (!stage->MakeRoomForFile()) return false;
    held_.emplace();
    heldRoom_ = 0;
    heldTime_ = Now();
    TakeStaged(HostFd(), name, std::move(dir), 0);
    return true;
  }
  HostFd empty = stage->NewFileIn(*dir, name);
  if (!empty.valid()) return false;
  TakeStaged(std::move(empty), name, std::move(dir), 0);
  return true;
}

bool FileContent::Materialize() {
  Settle();
  if (!held_) return true;
  stage->ReleaseHeld(heldRoom_);
  heldRoom_ = 0;
  if (MakeOnHost()) return true;
  // The host has no room left: the room kept for the file is given back for it.
  if (!IsDiskFull(errno)) return false;
  stage->ShrinkReserve();
  return MakeOnHost();
}

bool FileContent::MakeOnHost() {
  fd_ = stage->MakeFile(stageDir.get(), stageName);
  if (!fd_.valid()) return false;
  const int saved = [&] {
    uint64_t calls = 0;
    const ssize_t n = WriteHost(0, held_->data(), held_->size(), calls);
    if (n != ssize_t(held_->size())) return n < 0 ? errno : ENOSPC;
    const timespec times[2] = {{0, UTIME_OMIT}, heldTime_};
    return futimens(fd_.get(), times) == 0 ? 0 : errno;
  }();
  if (saved != 0) {
    fd_ = HostFd();
    stage->Unlink(stageDir.get(), stageName);
    errno = saved;
    return false;
  }
  held_.reset();
  return true;
}

void FileContent::Settle(bool wait) {
  if (!making_ || (!wait && !HostFileWriter::Done(*making_))) return;
  const int error = stage->Finish(*making_);
  making_.reset();
  if (error == 0) held_.reset();
}

void FileContent::HeldChanged() {
  heldTime_ = Now();
  opened_.reset();
}

bool FileContent::HoldUpTo(uint64_t size) {
  if (size > kMostHeldFile) return false;
  const off_t room = RoomOf(size);
  if (room <= heldRoom_) return true;
  if (!stage->HoldRoom(room - heldRoom_)) return false;
  heldRoom_ = room;
  return true;
}

bool FileContent::Hold(uint64_t offset, const uint8_t* data, size_t size) {
  if (size == 0) return true;
  const uint64_t end = std::max<uint64_t>(held_->size(), offset + size);
  if (!HoldUpTo(end)) return false;
  // A write past the end leaves zeros between, as the host's file would read.
  if (end > held_->size()) held_->resize(end);
  std::memcpy(held_->data() + offset, data, size);
  ownSize_ = end;
  HeldChanged();
  return true;
}

bool FileContent::SetModified(time_t when) {
  Settle();
  if (held_) {
    // A file given its date and time is mostly a copy done: it goes to the host now, with them,
    // made by the stage's writer while the run goes on where it can be.
    heldTime_ = timespec{when, 0};
    opened_.reset();
    making_ = stage->MakeLater(shared_from_this(), stageDir.get(), stageName, *held_, heldTime_);
    if (!making_) return Materialize();
    // On its way to the host, as a file made there now would be: its room is the host's.
    stage->ReleaseHeld(heldRoom_);
    heldRoom_ = 0;
    return true;
  }
  const timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
  Touched();
  return futimens(Fd(), times) == 0;
}

bool FileContent::MoveStaged(std::shared_ptr<StagedDirectory> dir, const std::string& name) {
  Settle();
  if (held_) {
    stageDir = std::move(dir);
    stageName = stageDir ? name : stage->NewFileName();
    return true;
  }
  std::string to = name;
  if (!stage->MoveFile(stageDir.get(), stageName, dir.get(), to)) return false;
  stageName = to;
  stageDir = std::move(dir);
  return true;
}

HostPath FileContent::StagePath() const {
  HostPath path = stageDir ? stageDir->Path() : HostPath{};
  path.push_back(stageName);
  return path;
}

ssize_t FileContent::ReadHost(uint64_t offset, uint8_t* data, size_t size, uint64_t& hostCalls) {
  const int fd = Fd();
  if (fd < 0) return -1;
  size_t done = 0;
  // A file of the run's own ends where the run's writes left it.
  const uint64_t end = ownSize_ ? *ownSize_ : openedEnd_;
  // One host call moves the whole range; the loop only continues after a short transfer.
  while (done < size) {
    ++hostCalls;
    ssize_t n = pread(fd, data + done, size - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (done > 0 && !IsDiskFailure(errno)) break;
      return -1;
    }
    if (n == 0) break;
    done += size_t(n);
    // A transfer short of the size the file was opened with is no end yet; one that reaches it is.
    if (offset + done >= end) break;
  }
  return ssize_t(done);
}

ssize_t FileContent::WriteHost(uint64_t offset, const uint8_t* data, size_t size,
                               uint64_t& hostCalls) {
  const int fd = Fd();
  if (fd < 0) return -1;
  size_t done = 0;
  while (done < size) {
    ++hostCalls;
    ssize_t n = pwrite(fd, data + done, size - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // A full disk is a short write, as DOS reports it; anything else is a failure, even after
      // part of the data went out.
      if (IsDiskFull(errno)) break;
      return -1;
    }
    if (n == 0) break;
    done += size_t(n);
    unsent_ += uint64_t(n);
  }
  return ssize_t(done);
}

ssize_t FileContent::Read(uint64_t offset, uint8_t* data, size_t size, uint64_t& hostCalls) {
  if (!Flush()) return -1;
  if (held_) {
    if (offset >= held_->size()) return 0;
    const size_t count = size_t(std::min<uint64_t>(size, held_->size() - offset));
    std::memcpy(data, held_->data() + offset, count);
    return ssize_t(count);
  }
  opened_.reset();
  // A program reads on until a read comes back empty: the end a short read met answers that.
  if (offset >= knownEnd_) return 0;
  const bool throughFile = offset == readEnd_ && readWhole_;
  readEnd_ = offset + size;
  if (aheadSize_ > 0 && offset >= aheadAt_ && offset - aheadAt_ <= aheadSize_ &&
      (offset + size <= aheadAt_ + aheadSize_ || aheadSize_ < kWindow)) {
    // Inside the window, or past its end where the window met the end of the file.
    const size_t from = size_t(offset - aheadAt_);
    const size_t count = std::min(size, aheadSize_ - from);
    std::memcpy(data, ahead_.get() + from, count);
    readWhole_ = count == size;
    return ssize_t(count);
  }
  if (!throughFile || size >= kWindow) {
    aheadSize_ = 0;
    const ssize_t n = ReadHost(offset, data, size, hostCalls);
    readWhole_ = n == ssize_t(size);
    if (n >= 0 && !readWhole_) knownEnd_ = offset + uint64_t(n);
    return n;
  }
  // Not zeroed first: the read fills what counts.
  if (!ahead_) ahead_ = TakeWindow();
  aheadSize_ = 0;
  const ssize_t n = ReadHost(offset, ahead_.get(), kWindow, hostCalls);
  if (n < 0) return -1;
  aheadSize_ = size_t(n);
  aheadAt_ = offset;
  if (aheadSize_ < kWindow) knownEnd_ = offset + aheadSize_;
  const size_t count = std::min(size, size_t(n));
  std::memcpy(data, ahead_.get(), count);
  readWhole_ = count == size;
  return ssize_t(count);
}

ssize_t FileContent::WrittenOwn(uint64_t offset, ssize_t written) {
  if (written < 0)
    ownSize_.reset();
  else if (ownSize_)
    ownSize_ = std::max(*ownSize_, offset + uint64_t(written));
  return written;
}

ssize_t FileContent::Write(uint64_t offset, const uint8_t* data, size_t size, uint64_t& hostCalls) {
  aheadSize_ = 0;
  knownEnd_ = openedEnd_ = UINT64_MAX;
  opened_.reset();
  readEnd_ = UINT64_MAX;
  const bool followsOn = offset == writeEnd_;
  writeEnd_ = offset + size;
  Settle();
  if (held_) {
    if (Hold(offset, data, size)) return ssize_t(size);
    // Too large to hold, or no room kept for it: the file goes to the host, and the write with
    // it. A full disk there is a write of nothing, the held bytes still held.
    if (!Materialize()) return IsDiskFull(errno) ? 0 : -1;
  }
  // The host's room, as this write meets it, counts what the stage's writer makes.
  stage->Settle();
  if (!gathered_.empty() &&
      (offset != gatheredAt_ + gathered_.size() || gathered_.size() + size > kWindow) && !Flush())
    return -1;
  if (gathered_.empty()) {
    // The first piece of a file goes out at once: a file written in one piece is not held up.
    struct statvfs fs;
    if (!followsOn || size >= kWindow || !WithinFileSizeLimit(offset + kWindow) ||
        fstatvfs(Fd(), &fs) != 0 || uint64_t(fs.f_bavail) * fs.f_frsize < kGatherRoom)
      return WrittenOwn(offset, WriteHost(offset, data, size, hostCalls));
    if (gathered_.capacity() < kWindow) gathered_ = TakeGathering();
    gatheredAt_ = offset;
  }
  gathered_.insert(gathered_.end(), data, data + size);
  return WrittenOwn(offset, ssize_t(size));
}

bool FileContent::Flush() {
  if (failure != 0) {
    errno = failure;
    return false;
  }
  if (gathered_.empty()) return true;
  uint64_t calls = 0;
  const ssize_t n = WriteHost(gatheredAt_, gathered_.data(), gathered_.size(), calls);
  if (n != ssize_t(gathered_.size())) {
    failure = n < 0 ? errno : ENOSPC;
    errno = failure;
    gathered_.clear();
    ownSize_.reset();
    return false;
  }
  gathered_.clear();
  return true;
}

bool FileContent::Resize(uint64_t size) {
  Settle();
  if (held_) {
    if (HoldUpTo(size)) {
      held_->resize(size);
      Forget();
      HeldChanged();
      ownSize_ = size;
      return true;
    }
    if (!Materialize()) return false;
  }
  stage->Settle();
  if (!Flush() || Fd() < 0 || ftruncate(Fd(), off_t(size)) != 0) return false;
  Forget();
  if (own) ownSize_ = size;
  return true;
}

bool FileContent::Stat(struct stat& info) {
  if (held_) {
    info = {};
    info.st_mode = S_IFREG | NewFileModeOnHost();
    info.st_nlink = 1;
    static const uid_t user = geteuid();
    static const gid_t group = getegid();
    info.st_uid = user;
    info.st_gid = group;
    info.st_size = off_t(held_->size());
    info.st_blksize = kHostBlock;
    info.st_blocks = RoomOf(held_->size()) / 512;
    info.st_atim = info.st_mtim = info.st_ctim = heldTime_;
    info.st_dev = stage->device();
    return true;
  }
  if (opened_) {
    info = *opened_;
    return true;
  }
  const int fd = Fd();
  if (fd < 0 || fstat(fd, &info) != 0) return false;
  if (!gathered_.empty())
    info.st_size = std::max<off_t>(info.st_size, off_t(gatheredAt_ + gathered_.size()));
  else
    opened_ = info;
  return true;
}

DosStatus StagedFile::Own(bool data) {
  if (writeProtected_) return DosError::WriteProtected;
  if (content_->MakeOwn()) return {};
  if (IsDiskFailure(errno))
    throw DiskFault{drive_, DiskFaultCode::GeneralFailure,
                    data ? DiskArea::Data : DiskArea::Directory, true};
  return DosErrorOf(errno, DosError::WriteFault);
}

StagedFile::~StagedFile() {
  content_->Release();
}

DosResult<uint32_t> StagedFile::ReadAt(uint64_t offset, std::span<uint8_t> data) {
  const ssize_t n = content_->Read(offset, data.data(), data.size(), *dataCalls_);
  if (n >= 0) return uint32_t(n);
  if (IsDiskFailure(errno))
    throw DiskFault{drive_, DiskFaultCode::GeneralFailure, DiskArea::Data, false};
  return DosErrorOf(errno, DosError::ReadFault);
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
  const ssize_t n = content_->Write(offset, data.data(), data.size(), *dataCalls_);
  if (n >= 0) return uint32_t(n);
  if (IsDiskFailure(errno))
    throw DiskFault{drive_, DiskFaultCode::GeneralFailure, DiskArea::Data, true};
  return DosErrorOf(errno, DosError::WriteFault);
}

DosResult<uint64_t> StagedFile::Size() {
  if (std::optional<uint64_t> size = content_->OwnSize()) return *size;
  struct stat info;
  if (!content_->Stat(info)) return DosErrorOf(errno, DosError::ReadFault);
  return uint64_t(info.st_size);
}

DosStatus StagedFile::Resize(uint64_t size) {
  DosStatus owned = Own(true);
  if (!owned.ok()) return owned;
  if (content_->Resize(size)) return {};
  if (IsDiskFailure(errno))
    throw DiskFault{drive_, DiskFaultCode::GeneralFailure, DiskArea::Data, true};
  return DosErrorOf(errno, DosError::WriteFault);
}

DosResult<DosDateTime> StagedFile::Stamp() {
  // Writes still gathered have not yet given the file its time.
  struct stat info;
  if (!content_->Flush() || !content_->Stat(info)) return DosErrorOf(errno, DosError::ReadFault);
  return ToDosDateTime(info.st_mtime);
}

DosStatus StagedFile::SetStamp(DosDateTime stamp) {
  if (writeProtected_) return DosError::WriteProtected;
  // Called outside any DOS call too (when a handle closes): a failing disk is an error here.
  if (!content_->MakeOwn() || !content_->Flush()) return DosErrorOf(errno, DosError::WriteFault);
  if (!content_->SetModified(FromDosDateTime(stamp)))
    return DosErrorOf(errno, DosError::WriteFault);
  return {};
}

}  // namespace pc
