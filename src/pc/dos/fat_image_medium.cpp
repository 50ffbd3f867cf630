#include "pc/dos/fat_image_medium.h"

#include <sys/stat.h>

#include <algorithm>

#include "pc/dos/fat_image_medium_file.h"
#include "pc/dos/fat_image_writer.h"
#include "pc/dos/image_journal.h"

namespace pc {

FatImageMedium::FatImageMedium(const std::filesystem::path& image, uint8_t drive,
                               const ImageMediumOptions& options)
    : image_(image.string()), drive_(drive), partition_(options.partition) {
  // A hard disk's image is held like a writable one whatever its host file allows: it is read
  // once, through its journal, and a read-only file is only write-protected.
  if (options.writable || options.partition) journal_ = ImageJournal::Hold(image);
}

FatImageMedium::~FatImageMedium() = default;

bool FatImageMedium::writeProtected() const {
  return !journal_ || journal_->readOnlyFile();
}

bool FatImageMedium::readOnlyFile() const {
  return journal_ && journal_->readOnlyFile();
}

const FatImageVolume::LoadResult& FatImageMedium::Current() const {
  if (journal_) {
    // The run's own image: read once, and again only after its changes were dropped.
    if (loadedVersion_ && loadedGeneration_ == journal_->generation()) return loaded_;
    writer_.reset();
    loaded_ = FatImageVolume::Load(image_, counts_, ImageVolumeOptions{partition_, journal_});
    loadedVersion_ = ImageFileVersion{};
    loadedGeneration_ = journal_->generation();
    if (auto* volume = std::get_if<std::shared_ptr<const FatImageVolume>>(&loaded_);
        volume && !journal_->readOnlyFile())
      writer_ = std::make_shared<FatImageWriter>(std::const_pointer_cast<FatImageVolume>(*volume),
                                                 drive_);
    return loaded_;
  }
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
  const auto* volume = std::get_if<std::shared_ptr<const FatImageVolume>>(&Current());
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
      at.parent = at.entry->firstCluster;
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
  if (journal_) {
    Volume();
    if (writer_)
      return std::unique_ptr<MediumFile>(new FatImageWritableFile(
          writer_, writer_->OpenFile(at->parent, file), writeProtected(), drive_));
  }
  // The clusters that hold the file's bytes and no more: what follows them is never read.
  uint32_t clusterBytes = volume->geometry().clusterBytes();
  uint32_t wanted = uint32_t((uint64_t(file.entry.size) + clusterBytes - 1) / clusterBytes);
  ClusterChain chain = volume->fat().Follow(file.firstCluster, wanted);
  return std::unique_ptr<MediumFile>(
      new FatImageFile(std::move(volume), std::move(chain), file.entry, drive_));
}

FatImageWriter& FatImageMedium::Writer() {
  Volume();
  return *writer_;
}

DosResult<FatImageMedium::Place> FatImageMedium::PlaceOf(const DosPath& path) {
  std::shared_ptr<const FatImageVolume> volume = Volume();
  const DosPath parentPath(path.begin(), path.end() - 1);
  DosResult<Located> parent = Resolve(*volume, parentPath);
  if (!parent.ok()) return DosError::PathNotFound;
  Place place;
  if (parent->entry) {
    if (!parent->entry->entry.directory) return DosError::PathNotFound;
    place.directory = parent->entry->firstCluster;
  }
  DosResult<std::shared_ptr<const FatDirectory>> dir = DirectoryAt(parentPath);
  if (!dir.ok()) return dir.error();
  auto found = (*dir)->byName.find(path.back());
  if (found != (*dir)->byName.end()) place.entry = (*dir)->entries[found->second];
  return place;
}

DosResult<std::unique_ptr<MediumFile>> FatImageMedium::Create(const DosPath& path) {
  if (writeProtected() || path.empty()) return DosError::WriteProtected;
  DosResult<Place> place = PlaceOf(path);
  if (!place.ok()) return place.error();
  if (place->entry && place->entry->entry.directory) return DosError::AccessDenied;
  DosStatus created = Writer().CreateFile(place->directory, path.back(), place->entry);
  if (!created.ok()) return created.error();
  return Open(path, true);
}

DosStatus FatImageMedium::Delete(const DosPath& path) {
  if (writeProtected() || path.empty()) return DosError::WriteProtected;
  DosResult<Place> place = PlaceOf(path);
  if (!place.ok()) return place.error();
  if (!place->entry) return DosError::FileNotFound;
  if (place->entry->entry.directory) return DosError::AccessDenied;
  return Writer().DeleteFile(place->directory, *place->entry);
}

DosStatus FatImageMedium::Rename(const DosPath& from, const DosPath& to) {
  if (writeProtected() || from.empty() || to.empty()) return DosError::WriteProtected;
  DosResult<Place> source = PlaceOf(from);
  if (!source.ok()) return source.error();
  if (!source->entry) return DosError::FileNotFound;
  DosResult<Place> target = PlaceOf(to);
  if (!target.ok()) return target.error();
  if (target->entry) return DosError::AccessDenied;
  return Writer().Rename(source->directory, *source->entry, target->directory, to.back());
}

DosStatus FatImageMedium::MakeDirectory(const DosPath& path) {
  if (writeProtected() || path.empty()) return DosError::WriteProtected;
  DosResult<Place> place = PlaceOf(path);
  if (!place.ok()) return place.error();
  if (place->entry) return DosError::AccessDenied;
  return Writer().MakeDirectory(place->directory, path.back());
}

DosStatus FatImageMedium::RemoveDirectory(const DosPath& path) {
  if (writeProtected()) return DosError::WriteProtected;
  if (path.empty()) return DosError::AccessDenied;
  DosResult<Place> place = PlaceOf(path);
  if (!place.ok()) return place.error();
  if (!place->entry || !place->entry->entry.directory) return DosError::PathNotFound;
  return Writer().RemoveDirectory(place->directory, *place->entry);
}

DosStatus FatImageMedium::SetAttributes(const DosPath& path, uint8_t attributes) {
  if (writeProtected()) return DosError::WriteProtected;
  if (path.empty()) return DosError::AccessDenied;
  DosResult<Place> place = PlaceOf(path);
  if (!place.ok()) return place.error();
  if (!place->entry) return DosError::FileNotFound;
  return Writer().SetAttributes(place->directory, *place->entry, attributes);
}

DosResult<MediumSpace> FatImageMedium::Space() {
  std::shared_ptr<const FatImageVolume> volume = Volume();
  const FatGeometry& g = volume->geometry();
  return MediumSpace{uint64_t(g.clusterCount) * g.clusterBytes(),
                     uint64_t(volume->fat().freeClusters()) * g.clusterBytes()};
}

uint64_t FatImageMedium::BytesInUse() {
  const auto* volume = std::get_if<std::shared_ptr<const FatImageVolume>>(&Current());
  if (!volume) return 0;
  const FatGeometry& g = (*volume)->geometry();
  return uint64_t(g.clusterCount - (*volume)->fat().freeClusters()) * g.clusterBytes();
}

}  // namespace pc
