// Handles: open, create, read, write, seek, close, date and time.
#include <algorithm>
#include <ctime>

#include "pc/dos/file_system.h"

namespace pc {

namespace {

constexpr uint8_t kAccessMask = 0x07;
// DOS file positions and sizes are 32-bit.
constexpr int64_t kLargestPosition = INT64_C(0xFFFFFFFF);
constexpr int64_t kPositionRange = kLargestPosition + 1;

std::unique_ptr<OpenFile> DeviceFile(OpenKind kind) {
  auto file = std::make_unique<OpenFile>();
  file->kind = kind;
  return file;
}

}  // namespace

DosResult<uint16_t> DosFileSystem::OpenDevice(std::string_view name, Medium& medium,
                                              const DosPath& path) {
  // As on DOS, the device is there only in a directory that exists.
  DosStatus parent = RequireParent(medium, path);
  if (!parent.ok()) return parent.error();
  // Of the devices only NUL is served; no device name ever becomes a host file.
  if (!IsNullDeviceName(name)) return DosError::AccessDenied;
  return handles_.Add(DeviceFile(OpenKind::NullDevice));
}

DosResult<uint16_t> DosFileSystem::Open(std::string_view text, uint8_t mode) {
  uint8_t code = mode & kAccessMask;
  if (code > uint8_t(Access::ReadWrite)) return DosError::InvalidAccessCode;
  Access access = Access(code);
  if (!handles_.HasFree()) return DosError::TooManyOpenFiles;
  return WithCriticalErrors(criticalErrors_, [&]() -> DosResult<uint16_t> {
    DosResult<Target> t = Locate(text, PathUse::ExistingFile);
    if (!t.ok()) return t.error();
    Medium& m = *t->medium;
    if (t->path.empty()) return DosError::AccessDenied;
    if (IsDeviceName(t->path.back())) return OpenDevice(t->path.back(), m, t->path);
    // Only a write needs the entry's attributes; the open itself refuses what is no file.
    if (access != Access::Read) {
      DosResult<MediumEntry> entry = m.Stat(t->path);
      if (!entry.ok()) return entry.error();
      if (entry->directory || (AttributesOf(&m, t->path, *entry) & kAttrReadOnly))
        return DosError::AccessDenied;
    }
    DosResult<std::unique_ptr<MediumFile>> file = m.Open(t->path, access != Access::Read);
    if (!file.ok()) return file.error();
    auto open = std::make_unique<OpenFile>();
    open->access = access;
    open->drive = t->drive->number();
    open->medium = &m;
    open->path = std::move(t->path);
    open->file = std::move(*file);
    return handles_.Add(std::move(open));
  });
}

DosResult<uint16_t> DosFileSystem::Create(std::string_view text, uint16_t attributes) {
  // A volume label or a directory is not made through a file handle.
  if (attributes & ~uint16_t(kAttrSettable)) return DosError::AccessDenied;
  if (!handles_.HasFree()) return DosError::TooManyOpenFiles;
  return WithCriticalErrors(criticalErrors_, [&]() -> DosResult<uint16_t> {
    DosResult<Target> t = Locate(text, PathUse::NewEntry);
    if (!t.ok()) return t.error();
    Medium& m = *t->medium;
    const DosPath& path = t->path;
    if (path.empty()) return DosError::AccessDenied;
    if (IsDeviceName(path.back())) return OpenDevice(path.back(), m, path);
    DosResult<MediumEntry> existing = m.Stat(path);
    if (existing.ok()) {
      if (existing->directory) return DosError::AccessDenied;
      if (AttributesOf(&m, path, *existing) & kAttrReadOnly) return DosError::AccessDenied;
    } else if (existing.error() != DosError::FileNotFound) {
      return existing.error();
    }
    RequireWritable(*t->drive, m, DiskArea::Directory);
    DosResult<std::unique_ptr<MediumFile>> file = m.Create(path);
    if (!file.ok()) return file.error();
    if (existing.ok()) t->drive->Account(&m, -int64_t(existing->size));
    // A file created read-only is still written through the handle that created it, as on DOS.
    uint8_t created = uint8_t(attributes | kAttrArchive);
    if (created & m.keptAttributes(false)) {
      DosStatus set = m.SetAttributes(path, created);
      if (!set.ok()) return set.error();
    }
    attributes_.Set(&m, path, created, false);
    auto open = std::make_unique<OpenFile>();
    open->access = Access::ReadWrite;
    open->drive = t->drive->number();
    open->medium = &m;
    open->path = path;
    open->file = std::move(*file);
    return handles_.Add(std::move(open));
  });
}

DosStatus DosFileSystem::CloseFile(OpenFile& file) {
  if (file.kind != OpenKind::File || !file.fixedStamp || !file.writtenSinceStamp) return {};
  // The date and time the program set win over the writes that came after them.
  Drive* d = DriveAt(file.drive);
  if (d && d->medium() == file.medium) return file.file->SetStamp(*file.fixedStamp);
  return {};
}

DosStatus DosFileSystem::Close(uint16_t handle) {
  std::unique_ptr<OpenFile> file = handles_.Remove(handle);
  if (!file) return DosError::InvalidHandle;
  if (file->kind == OpenKind::Console) console_.Flush();
  return CloseFile(*file);
}

void DosFileSystem::CloseAllHandles() {
  for (std::unique_ptr<OpenFile>& file : handles_.Reset())
    if (file) (void)CloseFile(*file);
  console_.Flush();
}

DosResult<uint16_t> DosFileSystem::Read(uint16_t handle, std::span<uint8_t> data) {
  OpenFile* file = handles_.Get(handle);
  if (!file) return DosError::InvalidHandle;
  switch (file->kind) {
    case OpenKind::Console:
      return console_.Read(data);
    case OpenKind::NullDevice:
    case OpenKind::Aux:
    case OpenKind::Printer:
      return uint16_t(0);
    case OpenKind::File:
      break;
  }
  if (!file->canRead()) return DosError::AccessDenied;
  return WithCriticalErrors(
      criticalErrors_,
      [&]() -> DosResult<uint16_t> {
        ReadyFile(*file, false);
        if (file->position < 0 || file->position > kLargestPosition) return DosError::AccessDenied;
        DosResult<uint32_t> n = file->file->ReadAt(uint64_t(file->position), data);
        if (!n.ok()) return n.error();
        file->position += *n;
        return uint16_t(*n);
      },
      // An ignored read error delivers nothing.
      [](const DiskFault&) -> DosResult<uint16_t> { return uint16_t(0); });
}

DosResult<uint16_t> DosFileSystem::Write(uint16_t handle, std::span<const uint8_t> data) {
  OpenFile* file = handles_.Get(handle);
  if (!file) return DosError::InvalidHandle;
  switch (file->kind) {
    case OpenKind::Console:
      console_.Write(file->consoleStream, data);
      return uint16_t(data.size());
    case OpenKind::NullDevice:
    case OpenKind::Aux:
    case OpenKind::Printer:
      return uint16_t(data.size());
    case OpenKind::File:
      break;
  }
  if (!file->canWrite()) return DosError::AccessDenied;
  return WithCriticalErrors(
      criticalErrors_,
      [&]() -> DosResult<uint16_t> {
        Medium& m = ReadyFile(*file, true);
        Drive& d = *DriveAt(file->drive);
        RequireWritable(d, m, DiskArea::Data);
        if (file->position < 0 || file->position > kLargestPosition) return DosError::AccessDenied;
        uint64_t position = uint64_t(file->position);
        // Only a drive with a capacity needs the size: the capacity counts what files grow by.
        std::optional<uint64_t> size;
        if (d.capacity() > 0) {
          DosResult<uint64_t> s = file->file->Size();
          if (!s.ok()) return s.error();
          size = *s;
        }
        uint64_t limit = size ? *size + d.RoomLeft(&m) : uint64_t(kLargestPosition);
        if (data.empty()) {
          // A full drive cannot grow the file; like a failed write, that is no error.
          if (size && position > limit) return uint16_t(0);
          DosStatus resized = file->file->Resize(position);
          if (!resized.ok()) return resized.error();
          if (size) d.Account(&m, int64_t(position) - int64_t(*size));
        } else {
          uint64_t room = position >= limit ? 0 : limit - position;
          size_t count = size_t(std::min<uint64_t>(data.size(), room));
          if (count == 0) return uint16_t(0);
          DosResult<uint32_t> n = file->file->WriteAt(position, data.first(count));
          if (!n.ok()) return n.error();
          if (size) d.Account(&m, int64_t(std::max(*size, position + *n)) - int64_t(*size));
          file->position += *n;
          count = *n;
          attributes_.MarkWritten(&m, file->path);
          if (file->fixedStamp) file->writtenSinceStamp = true;
          return uint16_t(count);
        }
        attributes_.MarkWritten(&m, file->path);
        if (file->fixedStamp) file->writtenSinceStamp = true;
        return uint16_t(0);
      },
      // DOS's ignore: the program is told its data went out.
      [&](const DiskFault&) -> DosResult<uint16_t> { return uint16_t(data.size()); });
}

DosResult<uint32_t> DosFileSystem::Seek(uint16_t handle, int32_t offset, uint8_t origin) {
  OpenFile* file = handles_.Get(handle);
  if (!file) return DosError::InvalidHandle;
  if (origin > uint8_t(SeekOrigin::End)) return DosError::InvalidFunction;
  if (file->kind != OpenKind::File) return uint32_t(0);
  int64_t base = 0;
  switch (SeekOrigin(origin)) {
    case SeekOrigin::Start:
      break;
    case SeekOrigin::Current:
      base = file->position;
      break;
    case SeekOrigin::End: {
      // The size is known without the disk (DOS keeps it with the open file), so a seek never
      // raises a critical error.
      DosResult<uint64_t> size = file->file->Size();
      if (!size.ok()) return size.error();
      base = int64_t(*size);
      break;
    }
  }
  int64_t position = base + offset;
  // 32-bit arithmetic, as DOS does it; a position before the start stays negative so that the
  // next transfer fails.
  if (position > kLargestPosition) position -= kPositionRange;
  file->position = position;
  return uint32_t(position);
}

DosResult<DosDateTime> DosFileSystem::GetFileTime(uint16_t handle) {
  OpenFile* file = handles_.Get(handle);
  if (!file) return DosError::InvalidHandle;
  if (file->kind != OpenKind::File) return ToDosDateTime(time(nullptr));
  if (file->fixedStamp) return *file->fixedStamp;
  return file->file->Stamp();
}

DosStatus DosFileSystem::SetFileTime(uint16_t handle, DosDateTime stamp) {
  OpenFile* file = handles_.Get(handle);
  if (!file) return DosError::InvalidHandle;
  if (file->kind != OpenKind::File) return {};
  return WithCriticalErrors(criticalErrors_, [&]() -> DosStatus {
    Medium& m = ReadyFile(*file, true);
    RequireWritable(*DriveAt(file->drive), m, DiskArea::Directory);
    DosStatus set = file->file->SetStamp(stamp);
    if (!set.ok()) return set;
    file->fixedStamp = stamp;
    file->writtenSinceStamp = false;
    return {};
  });
}

}  // namespace pc
