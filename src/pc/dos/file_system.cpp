// Drives, paths, directories and the entries in them.
#include "pc/dos/file_system.h"

#include <algorithm>

#include "pc/dos/fat_image_medium.h"
#include "pc/dos/host_directory_medium.h"
#include "pc/dos/image_journal.h"
#include "pc/dos/kernel.h"
#include "pc/machine.h"

namespace pc {

namespace {

constexpr uint16_t kBytesPerSector = 512;
constexpr uint32_t kMaxSectorsPerCluster = 64;
constexpr uint64_t kMaxClusters = UINT16_MAX;
constexpr char kDriveColon = ':';
constexpr char kRootBackslash = '\\';

// Function 36h counts in clusters of at most 32 KB and at most 65535 of them: a larger disk is
// reported as the 2 GB DOS can express.
DiskFree ToDiskFree(uint64_t totalBytes, uint64_t freeBytes) {
  uint32_t sectors = 1;
  while (sectors < kMaxSectorsPerCluster && totalBytes / (sectors * kBytesPerSector) > kMaxClusters)
    sectors *= 2;
  uint64_t cluster = uint64_t(sectors) * kBytesPerSector;
  DiskFree free;
  free.sectorsPerCluster = uint16_t(sectors);
  free.bytesPerSector = kBytesPerSector;
  free.totalClusters = uint16_t(std::min(totalBytes / cluster, kMaxClusters));
  free.freeClusters = uint16_t(std::min<uint64_t>(freeBytes / cluster, free.totalClusters));
  return free;
}

DosPath Parent(const DosPath& path) {
  return DosPath(path.begin(), path.end() - 1);
}

// The disk in drive when it is a host directory, or nullptr.
HostDirectoryMedium* HostMediumIn(Drive* drive) {
  return drive ? dynamic_cast<HostDirectoryMedium*>(drive->medium()) : nullptr;
}

// The DOS names from host directory outer down to inner, when inner is outer or lies inside it
// and every host name on the way is one DOS can see.
std::optional<DosPath> NamesDownTo(const std::string& outer, const std::string& inner) {
  if (inner == outer) return DosPath{};
  const std::string prefix = outer.back() == '/' ? outer : outer + "/";
  if (inner.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  DosPath path;
  std::string_view rest = std::string_view(inner).substr(prefix.size());
  while (!rest.empty()) {
    const size_t slash = rest.find('/');
    std::optional<std::string> name = DosNameOfHostName(rest.substr(0, slash));
    if (!name) return std::nullopt;
    path.push_back(std::move(*name));
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
  return path;
}

}  // namespace

DosFileSystem::DosFileSystem(DosKernel& kernel)
    : machine_(kernel.machine()), criticalErrors_(kernel), console_(kernel.machine()) {
  const MachineConfig& config = kernel.machine().config();
  drives_.resize(kDriveLetters);
  for (const DriveConfig& d : config.drives) {
    char letter = DosUpper(std::string(1, d.letter))[0];
    if (letter >= 'A' && letter < 'A' + kDriveLetters)
      drives_[letter - 'A'] = std::make_unique<Drive>(d);
  }
  char start = DosUpper(std::string(1, config.startDrive))[0];
  if (Drive* d = DriveOf(start)) {
    currentDrive_ = d->number();
  } else {
    for (uint8_t i = 0; i < kDriveLetters; ++i)
      if (drives_[i]) {
        currentDrive_ = i;
        break;
      }
  }
  criticalErrors_.InstallDefaultHandler();
}

DosFileSystem::~DosFileSystem() = default;

Drive* DosFileSystem::DriveAt(uint8_t drive) const {
  return drive < kDriveLetters ? drives_[drive].get() : nullptr;
}

Drive* DosFileSystem::DriveOf(char letter) const {
  char upper = DosUpper(std::string(1, letter))[0];
  return (upper >= 'A' && upper < 'A' + kDriveLetters) ? DriveAt(uint8_t(upper - 'A')) : nullptr;
}

bool DosFileSystem::InsertMedium(char letter, int index) {
  Drive* d = DriveOf(letter);
  if (!d) return false;
  // Nothing read from a disk outlives its stay in the drive: a disk put back is read afresh.
  Medium* out = d->medium();
  if (!d->Insert(index)) return false;
  for (Medium* m : {out, d->medium()})
    if (auto* host = dynamic_cast<HostDirectoryMedium*>(m)) host->ForgetListings();
  return true;
}

std::vector<DriveCommit> DosFileSystem::CommitChanges() {
  std::vector<DriveCommit> commits;
  std::vector<const HostRoot*> done;
  for (const auto& d : drives_) {
    for (int i = 0; d && i < d->mediaCount(); ++i) {
      const auto* host = dynamic_cast<const HostDirectoryMedium*>(&d->mediumAt(i));
      if (!host || host->writeProtected()) continue;
      const std::shared_ptr<HostRoot>& root = host->hostRoot();
      if (std::find(done.begin(), done.end(), root.get()) != done.end()) continue;
      done.push_back(root.get());
      commits.push_back(DriveCommit{d->letter(), root->path(), root->Commit()});
    }
  }
  std::vector<const ImageJournal*> images;
  for (const auto& d : drives_) {
    for (int i = 0; d && i < d->mediaCount(); ++i) {
      const auto* image = dynamic_cast<const FatImageMedium*>(&d->mediumAt(i));
      if (!image || !image->writable()) continue;
      const std::shared_ptr<ImageJournal>& journal = image->journal();
      if (std::find(images.begin(), images.end(), journal.get()) != images.end()) continue;
      images.push_back(journal.get());
      commits.push_back(DriveCommit{d->letter(), journal->path(), journal->Commit()});
    }
  }
  return commits;
}

void DosFileSystem::DropChanges() {
  // The files the program still has open go first, so that nothing holds a staged file.
  handles_.Reset();
  for (const auto& d : drives_)
    for (int i = 0; d && i < d->mediaCount(); ++i)
      if (const auto* host = dynamic_cast<const HostDirectoryMedium*>(&d->mediumAt(i));
          host && !host->writeProtected())
        host->hostRoot()->Drop();
      else if (const auto* image = dynamic_cast<const FatImageMedium*>(&d->mediumAt(i));
               image && image->writable())
        image->journal()->Drop();
}

int DosFileSystem::InsertedMedium(char letter) const {
  Drive* d = DriveOf(letter);
  return d ? d->inserted() : -1;
}

std::vector<char> DosFileSystem::DriveLetters() const {
  std::vector<char> letters;
  for (const auto& d : drives_)
    if (d) letters.push_back(d->letter());
  return letters;
}

bool DosFileSystem::IsDiskette(char letter) const {
  Drive* d = DriveOf(letter);
  return d && d->removable();
}

int DosFileSystem::MediaCount(char letter) const {
  Drive* d = DriveOf(letter);
  return d ? d->mediaCount() : 0;
}

std::optional<MediumInfo> DosFileSystem::DescribeMedium(char letter, int index) const {
  Drive* d = DriveOf(letter);
  if (!d || index < 0 || index >= d->mediaCount()) return std::nullopt;
  const Medium& m = d->mediumAt(index);
  MediumInfo info{m.label(), m.description(), ""};
  if (const auto* image = dynamic_cast<const FatImageMedium*>(&m)) {
    if (image->writable()) info.note = "writable";
    if (image->readOnlyFile()) info.note = "read-only file";
  }
  return info;
}

Medium* DosFileSystem::MediumIn(char letter) {
  Drive* d = DriveOf(letter);
  return d ? d->medium() : nullptr;
}

uint8_t DosFileSystem::LogicalDriveCount() const {
  uint8_t count = kMinLogicalDrives;
  for (uint8_t i = 0; i < kDriveLetters; ++i)
    if (drives_[i]) count = std::max<uint8_t>(count, i + 1);
  return count;
}

bool DosFileSystem::DriveExists(uint8_t drive) const {
  return DriveAt(drive) != nullptr;
}

void DosFileSystem::SelectDrive(uint8_t drive) {
  if (DriveExists(drive)) currentDrive_ = drive;
}

DosResult<std::string> DosFileSystem::CurrentDirectory(uint8_t drive) const {
  // The current directory is the kernel's own record: reading it never touches the disk.
  Drive* d = DriveAt(drive);
  if (!d) return DosError::InvalidDrive;
  return JoinDosPath(d->currentDirectory());
}

DosResult<DiskFree> DosFileSystem::FreeSpace(uint8_t drive) {
  Drive* d = DriveAt(drive);
  if (!d) return DosError::InvalidDrive;
  return WithCriticalErrors(criticalErrors_, [&]() -> DosResult<DiskFree> {
    Medium& m = Ready(*d, DiskArea::System);
    if (d->capacity() > 0) return ToDiskFree(d->capacity(), d->RoomLeft(&m));
    DosResult<MediumSpace> space = m.Space();
    if (!space.ok()) return space.error();
    return ToDiskFree(space->totalBytes, space->freeBytes);
  });
}

PathContext DosFileSystem::Context() const {
  PathContext context;
  context.currentDrive = currentDrive_;
  context.currentDirectory = [this](uint8_t drive) -> const DosPath* {
    Drive* d = DriveAt(drive);
    return d ? &d->currentDirectory() : nullptr;
  };
  return context;
}

Medium& DosFileSystem::Ready(Drive& drive, DiskArea area, bool write) {
  Medium& m = ReadyToGoOn(drive, area, write);
  m.BeginCall(machine_.calls());
  return m;
}

Medium& DosFileSystem::ReadyToGoOn(Drive& drive, DiskArea area, bool write) {
  Medium* m = drive.medium();
  if (!m) throw DiskFault{drive.number(), DiskFaultCode::NotReady, area, write};
  return *m;
}

void DosFileSystem::RequireWritable(Drive& drive, Medium& medium, DiskArea area) {
  if (medium.writeProtected())
    throw DiskFault{drive.number(), DiskFaultCode::WriteProtected, area, true};
}

Medium& DosFileSystem::ReadyFile(OpenFile& file, bool write) {
  // A handle belongs to the medium it was opened on, not to the drive: after a swap the drive
  // holds another disk, and DOS asks for the right one back.
  Drive* d = DriveAt(file.drive);
  if (!d || d->medium() != file.medium)
    throw DiskFault{file.drive, DiskFaultCode::NotReady, DiskArea::Data, write};
  return *file.medium;
}

DosResult<DosFileSystem::Target> DosFileSystem::Locate(std::string_view text, PathUse use) {
  DosResult<ParsedPath> parsed = ParseDosPath(text, use, Context());
  if (!parsed.ok()) return parsed.error();
  Drive* d = DriveAt(parsed->drive);
  Medium& m = Ready(*d, DiskArea::Directory);
  return Target{d, &m, std::move(parsed->path)};
}

DosResult<std::string> DosFileSystem::TrueName(std::string_view text) {
  DosResult<ParsedPath> parsed = ParseDosPath(text, PathUse::NewEntry, Context());
  if (!parsed.ok()) return parsed.error();
  uint8_t drive = parsed->drive;
  DosPath path = std::move(parsed->path);
  if (HostDirectoryMedium* own = HostMediumIn(DriveAt(drive))) {
    own->BeginCall(machine_.calls());
    // The host directory that holds the entry, with links resolved, and the names below it.
    std::string hostDirectory = own->root();
    DosPath above;
    DosPath below = path;
    // The root itself is canonical.
    if (path.size() > 1) {
      if (std::optional<std::string> canonical = own->CanonicalDirectory(Parent(path))) {
        hostDirectory = std::move(*canonical);
        above = Parent(path);
        below = {path.back()};
      }
    }
    // The outermost drive whose DOS names lead to that directory names it, the first letter
    // among equals. The other drives are only looked at, as their last call left them: only
    // drives inside others have their disks read.
    std::optional<size_t> bestRoot;
    for (uint8_t other = 0; other < kDriveLetters; ++other) {
      HostDirectoryMedium* outer = HostMediumIn(DriveAt(other));
      if (!outer) continue;
      const size_t size = outer->root().size();
      if (bestRoot && size >= *bestRoot) continue;
      std::optional<DosPath> down = NamesDownTo(outer->root(), hostDirectory);
      if (!down) continue;
      // Names that lead there are the ones just walked on this drive, or are checked.
      const bool walked = outer == own && *down == above;
      if (!down->empty() && !walked && !outer->Reaches(*down, hostDirectory)) continue;
      drive = other;
      bestRoot = size;
      down->insert(down->end(), below.begin(), below.end());
      path = std::move(*down);
    }
  }
  return std::string{char('A' + drive), kDriveColon, kRootBackslash} + JoinDosPath(path);
}

DosStatus DosFileSystem::RequireParent(Medium& medium, const DosPath& path) {
  if (path.size() <= 1) return {};
  DosResult<MediumEntry> parent = medium.Stat(Parent(path));
  if (!parent.ok() || !parent->directory) return DosError::PathNotFound;
  return {};
}

bool DosFileSystem::IsCurrentDirectoryAtOrBelow(const Drive& drive, const DosPath& path) const {
  const DosPath& current = drive.currentDirectory();
  return current.size() >= path.size() && std::equal(path.begin(), path.end(), current.begin());
}

uint8_t DosFileSystem::AttributesOf(const Medium* medium, const DosPath& path,
                                    const MediumEntry& entry) const {
  return attributes_.Attributes(medium, path, entry);
}

DosStatus DosFileSystem::MakeDirectory(std::string_view text) {
  return WithCriticalErrors(criticalErrors_, [&]() -> DosStatus {
    DosResult<Target> t = Locate(text, PathUse::NewEntry);
    if (!t.ok()) return t.error();
    Medium& m = *t->medium;
    const DosPath& path = t->path;
    if (path.empty()) return DosError::AccessDenied;
    if (IsDeviceName(path.back())) {
      DosStatus parent = RequireParent(m, path);
      return parent.ok() ? DosError::AccessDenied : parent.error();
    }
    DosResult<MediumEntry> existing = m.Stat(path);
    if (existing.ok()) return DosError::AccessDenied;
    if (existing.error() != DosError::FileNotFound) return existing.error();
    // A directory whose path DOS could not hand back through function 47h is never made.
    if (JoinDosPath(path).size() > kMaxDirectoryText) return DosError::PathNotFound;
    RequireWritable(*t->drive, m, DiskArea::Directory);
    DosStatus made = m.MakeDirectory(path);
    if (!made.ok()) return made;
    attributes_.Forget(&m, path);
    return {};
  });
}

DosStatus DosFileSystem::RemoveDirectory(std::string_view text) {
  return WithCriticalErrors(criticalErrors_, [&]() -> DosStatus {
    DosResult<Target> t = Locate(text, PathUse::Directory);
    if (!t.ok()) return t.error();
    Medium& m = *t->medium;
    const DosPath& path = t->path;
    if (path.empty()) return DosError::AccessDenied;
    DosResult<MediumEntry> entry = m.Stat(path);
    if (!entry.ok() || !entry->directory) return DosError::PathNotFound;
    if (t->drive->currentDirectory() == path) return DosError::CurrentDirectory;
    RequireWritable(*t->drive, m, DiskArea::Directory);
    DosStatus removed = m.RemoveDirectory(path);
    if (!removed.ok()) return removed;
    attributes_.Forget(&m, path);
    return {};
  });
}

DosStatus DosFileSystem::ChangeDirectory(std::string_view text) {
  return WithCriticalErrors(criticalErrors_, [&]() -> DosStatus {
    DosResult<Target> t = Locate(text, PathUse::Directory);
    if (!t.ok()) return t.error();
    if (!t->path.empty()) {
      DosResult<MediumEntry> entry = t->medium->Stat(t->path);
      if (!entry.ok() || !entry->directory) return DosError::PathNotFound;
      if (JoinDosPath(t->path).size() > kMaxDirectoryText) return DosError::PathNotFound;
    }
    t->drive->setCurrentDirectory(std::move(t->path));
    return {};
  });
}

DosResult<uint8_t> DosFileSystem::GetAttributes(std::string_view text) {
  return WithCriticalErrors(criticalErrors_, [&]() -> DosResult<uint8_t> {
    DosResult<Target> t = Locate(text, PathUse::ExistingFile);
    if (!t.ok()) return t.error();
    Medium& m = *t->medium;
    if (t->path.empty()) return kAttrDirectory;
    if (IsDeviceName(t->path.back())) {
      DosStatus parent = RequireParent(m, t->path);
      return parent.ok() ? DosError::AccessDenied : parent.error();
    }
    DosResult<MediumEntry> entry = m.Stat(t->path);
    if (!entry.ok()) return entry.error();
    return AttributesOf(&m, t->path, *entry);
  });
}

DosStatus DosFileSystem::SetAttributes(std::string_view text, uint16_t attributes) {
  if (attributes & ~uint16_t(kAttrSettable | kAttrDirectory)) return DosError::AccessDenied;
  return WithCriticalErrors(criticalErrors_, [&]() -> DosStatus {
    DosResult<Target> t = Locate(text, PathUse::ExistingFile);
    if (!t.ok()) return t.error();
    Medium& m = *t->medium;
    if (t->path.empty()) return DosError::AccessDenied;
    if (IsDeviceName(t->path.back())) {
      DosStatus parent = RequireParent(m, t->path);
      return parent.ok() ? DosError::AccessDenied : parent.error();
    }
    DosResult<MediumEntry> entry = m.Stat(t->path);
    if (!entry.ok()) return entry.error();
    if ((attributes & kAttrDirectory) && !entry->directory) return DosError::AccessDenied;
    RequireWritable(*t->drive, m, DiskArea::Directory);
    DosStatus changed = m.SetAttributes(t->path, uint8_t(attributes));
    if (!changed.ok()) return changed;
    attributes_.Set(&m, t->path, uint8_t(attributes), entry->directory);
    return {};
  });
}

DosStatus DosFileSystem::Delete(std::string_view text) {
  return WithCriticalErrors(criticalErrors_, [&]() -> DosStatus {
    DosResult<Target> t = Locate(text, PathUse::ExistingFile);
    if (!t.ok()) return t.error();
    Medium& m = *t->medium;
    if (t->path.empty()) return DosError::AccessDenied;
    if (IsDeviceName(t->path.back())) {
      DosStatus parent = RequireParent(m, t->path);
      return parent.ok() ? DosError::AccessDenied : parent.error();
    }
    DosResult<MediumEntry> entry = m.Stat(t->path);
    if (!entry.ok()) return entry.error();
    if (entry->directory) return DosError::AccessDenied;
    // Enforced here, not left to the host, which lets its superuser delete anything.
    if (AttributesOf(&m, t->path, *entry) & kAttrReadOnly) return DosError::AccessDenied;
    RequireWritable(*t->drive, m, DiskArea::Directory);
    DosStatus deleted = m.Delete(t->path);
    if (!deleted.ok()) return deleted;
    t->drive->Account(&m, -int64_t(entry->size));
    attributes_.Forget(&m, t->path);
    return {};
  });
}

DosStatus DosFileSystem::Rename(std::string_view from, std::string_view to) {
  return WithCriticalErrors(criticalErrors_, [&]() -> DosStatus {
    PathContext context = Context();
    DosResult<ParsedPath> source = ParseDosPath(from, PathUse::ExistingFile, context);
    if (!source.ok()) return source.error();
    DosResult<ParsedPath> target = ParseDosPath(to, PathUse::NewEntry, context);
    if (!target.ok()) return target.error();
    if (source->drive != target->drive) return DosError::NotSameDevice;
    Drive& d = *DriveAt(source->drive);
    Medium& m = Ready(d, DiskArea::Directory);
    const DosPath& a = source->path;
    const DosPath& b = target->path;
    if (a.empty() || b.empty()) return DosError::AccessDenied;
    if (IsDeviceName(a.back()) || IsDeviceName(b.back())) return DosError::AccessDenied;
    DosResult<MediumEntry> entry = m.Stat(a);
    if (!entry.ok()) return entry.error();
    // A directory keeps its parent, and the directory a drive is in keeps its name, so that
    // every current directory stays valid.
    if (entry->directory && (Parent(a) != Parent(b) || IsCurrentDirectoryAtOrBelow(d, a)))
      return DosError::AccessDenied;
    DosResult<MediumEntry> existing = m.Stat(b);
    if (existing.ok()) return DosError::AccessDenied;
    if (existing.error() != DosError::FileNotFound) return existing.error();
    RequireWritable(d, m, DiskArea::Directory);
    DosStatus renamed = m.Rename(a, b);
    if (!renamed.ok()) return renamed;
    attributes_.Move(&m, a, b);
    return {};
  });
}

}  // namespace pc
