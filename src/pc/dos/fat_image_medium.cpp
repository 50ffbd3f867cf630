#include "pc/dos/fat_image_medium.h"

#include <sys/stat.h>

#include <algorithm>

#include "pc/dos/fat_image_medium_file.h"

namespace pc {

FatImageMedium::FatImageMedium(const std::filesystem::path& image, uint8_t drive)
    : image_(image.string()), drive_(drive) {}

const FatImageVolume::LoadResult& FatImageMedium::Current() const {
  struct stat info;
  if (stat(image_.c_str(), &info) != 0) {
    // The image went away on the host: nothing of it can be read, and a new one is read afresh.
    loadedVersion_.reset();
    loaded_ = DiskArea::System;
    return loaded_;
  }
  ImageFileVersion now = VersionOf(info);
  if (loadedVersion_ == now) return loaded_;
  loaded_ = FatImageVolume::Load(image_, counts_);
  // What was opened may be newer than what was looked at: then the next look reads it again.
  auto* volume = std::get_if<std::shared_ptr<const FatImageVolume>>(&loaded_);
  loadedVersion_ = volume ? (*volume)->version() : now;
  return loaded_;
}

std::shared_ptr<const FatImageVolume> FatImageMedium::Volume() const {
  const FatImageVolume::LoadResult& current = Current();
  if (const DiskArea* failed = std::get_if<DiskArea>(&current))
    throw UnreadableImage(drive_, *failed);
  return std::get<std::shared_ptr<const FatImageVolume>>(current);
}

std::string FatImageMedium::label() const {
  auto* volume = std::get_if<std::shared_ptr<const FatImageVolume>>(&Current());
  if (!volume || !(*volume)->root().label) return "";
  return (*volume)->root().label->text;
}

std::shared_ptr<const FatDirectory> FatImageMedium::ReadDirectory(
    const FatImageVolume& volume, const FatDirectoryEntry& dir) const {
  std::shared_ptr<const FatDirectory> read = volume.ReadSubdirectory(dir.firstCluster);
  if (!read) throw UnreadableImage(drive_, DiskArea::Directory);
  return read;
}

DosResult<FatImageMedium::Located> FatImageMedium::Resolve(const FatImageVolume& volume,
                                                           const DosPath& path) const {
  Located at;
  std::shared_ptr<const FatDirectory> below;
  const FatDirectory* dir = &volume.root();
  for (size_t i = 0; i < path.size(); ++i) {
    if (at.entry) {
      if (!at.entry->entry.directory) return DosError::PathNotFound;
      below = ReadDirectory(volume, *at.entry);
      dir = below.get();
    }
    auto found = dir->byName.find(path[i]);
    if (found == dir->byName.end())
      return i + 1 == path.size() ? DosError::FileNotFound : DosError::PathNotFound;
    at.entry = dir->entries[found->second];
  }
  return at;
}

MediumEntry FatImageMedium::RootEntry(const FatImageVolume& volume) const {
  MediumEntry root;
  root.directory = true;
  root.attributes = kAttrDirectory;
  if (volume.root().label) root.stamp = volume.root().label->stamp;
  return root;
}

DosResult<std::shared_ptr<const FatDirectory>> FatImageMedium::DirectoryAt(const DosPath& path) {
  std::shared_ptr<const FatImageVolume> volume = Volume();
  DosResult<Located> dir = Resolve(*volume, path);
  if (!dir.ok()) return DosError::PathNotFound;
  if (!dir->entry) return std::shared_ptr<const FatDirectory>(volume, &volume->root());
  if (!dir->entry->entry.directory) return DosError::PathNotFound;
  return ReadDirectory(*volume, *dir->entry);
}

DosResult<std::optional<ScannedEntry>> FatImageMedium::Scan(const DosPath& directory, size_t from,
                                                            const NameFilter& wanted,
                                                            const EntryFilter& accepted) {
  DosResult<std::shared_ptr<const FatDirectory>> dir = DirectoryAt(directory);
  if (!dir.ok()) return dir.error();
  const std::vector<FatDirectoryEntry>& entries = (*dir)->entries;
  // Entries are in slot order: a search goes on where it stopped, not from the start.
  auto e = std::lower_bound(entries.begin(), entries.end(), from,
                            [](const FatDirectoryEntry& x, size_t slot) { return x.slot < slot; });
  for (; e != entries.end(); ++e) {
    if (!wanted(e->entry.name)) continue;
    if (accepted(e->entry)) return std::optional<ScannedEntry>(ScannedEntry{e->entry, e->slot});
  }
  return std::optional<ScannedEntry>();
}

DosResult<std::optional<ScannedEntry>> FatImageMedium::FindName(const DosPath& directory,
                                                                const std::string& dosName,
                                                                const EntryFilter& accepted) {
  DosResult<std::shared_ptr<const FatDirectory>> dir = DirectoryAt(directory);
  if (!dir.ok()) return dir.error();
  auto found = (*dir)->byName.find(dosName);
  if (found == (*dir)->byName.end()) return std::optional<ScannedEntry>();
  const FatDirectoryEntry& e = (*dir)->entries[found->second];
  if (!accepted(e.entry)) return std::optional<ScannedEntry>();
  return std::optional<ScannedEntry>(ScannedEntry{e.entry, e.slot});
}

DosResult<MediumEntry> FatImageMedium::Stat(const DosPath& path) {
  std::shared_ptr<const FatImageVolume> volume = Volume();
  DosResult<Located> at = Resolve(*volume, path);
  if (!at.ok()) return at.error();
  return at->entry ? at->entry->entry : RootEntry(*volume);
}

DosResult<std::unique_ptr<MediumFile>> FatImageMedium::Open(const DosPath& path, bool) {
  std::shared_ptr<const FatImageVolume> volume = Volume();
  DosResult<Located> at = Resolve(*volume, path);
  if (!at.ok()) return at.error();
  if (!at->entry || at->entry->entry.directory) return DosError::AccessDenied;
  const FatDirectoryEntry& file = *at->entry;
  // The clusters that hold the file's bytes and no more: what follows them is never read.
  uint32_t clusterBytes = volume->geometry().clusterBytes();
  uint32_t wanted = uint32_t((uint64_t(file.entry.size) + clusterBytes - 1) / clusterBytes);
  ClusterChain chain = volume->fat().Follow(file.firstCluster, wanted);
  return std::unique_ptr<MediumFile>(
      new FatImageFile(std::move(volume), std::move(chain), file.entry, drive_));
}

DosResult<std::unique_ptr<MediumFile>> FatImageMedium::Create(const DosPath&) {
  return DosError::WriteProtected;
}

DosStatus FatImageMedium::Delete(const DosPath&) {
  return DosError::WriteProtected;
}

DosStatus FatImageMedium::Rename(const DosPath&, const DosPath&) {
  return DosError::WriteProtected;
}

DosStatus FatImageMedium::MakeDirectory(const DosPath&) {
  return DosError::WriteProtected;
}

DosStatus FatImageMedium::RemoveDirectory(const DosPath&) {
  return DosError::WriteProtected;
}

DosStatus FatImageMedium::SetAttributes(const DosPath&, uint8_t) {
  return DosError::WriteProtected;
}

DosResult<MediumSpace> FatImageMedium::Space() {
  std::shared_ptr<const FatImageVolume> volume = Volume();
  const FatGeometry& g = volume->geometry();
  return MediumSpace{uint64_t(g.clusterCount) * g.clusterBytes(),
                     uint64_t(volume->fat().freeClusters()) * g.clusterBytes()};
}

uint64_t FatImageMedium::BytesInUse() {
  auto* volume = std::get_if<std::shared_ptr<const FatImageVolume>>(&Current());
  if (!volume) return 0;
  const FatGeometry& g = (*volume)->geometry();
  return uint64_t(g.clusterCount - (*volume)->fat().freeClusters()) * g.clusterBytes();
}

}  // namespace pc
