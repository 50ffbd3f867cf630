#include "pc/dos/fat_image_writer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>

#include "pc/dos/image_journal.h"
#include "pc/dos/little_endian.h"

namespace pc {

namespace {

// Where a directory entry keeps its fields.
constexpr size_t kNameAt = 0;
constexpr size_t kAttributeAt = 11;
constexpr size_t kLongNameChecksumAt = 13;
constexpr size_t kTimeAt = 22;
constexpr size_t kDateAt = 24;
constexpr size_t kFirstClusterAt = 26;
constexpr size_t kSizeAt = 28;

constexpr uint8_t kEndMark = 0x00;
constexpr uint8_t kDeletedMark = 0xE5;
constexpr uint8_t kEscapedE5 = 0x05;
constexpr uint8_t kDotMark = '.';
constexpr uint8_t kLongNameAttributes = 0x0F;
constexpr uint8_t kLongNameAttributeMask = 0x3F;
// The sequence byte of the long-name entry that comes first in the directory (its last part).
constexpr uint8_t kLastLongNamePart = 0x40;
// DOS numbers a directory's entries with 16 bits.
constexpr size_t kMostSlots = size_t(UINT16_MAX) + 1;
// Zeros go out at most this many at a time.
constexpr size_t kZeroPiece = 64 * 1024;

using Slot = std::array<uint8_t, kDirectoryEntryBytes>;

void PutName(uint8_t* at, const std::string& dosName) {
  const FcbName fcb = ToFcbName(dosName);
  std::memcpy(at + kNameAt, fcb.data(), kFcbNameLength);
  if (at[kNameAt] == kDeletedMark) at[kNameAt] = kEscapedE5;
}

// The checksum of an 8.3 name field that the long-name entries of that name carry.
uint8_t LongNameChecksum(const uint8_t* name) {
  uint8_t sum = 0;
  for (size_t i = 0; i < kFcbNameLength; ++i)
    sum = uint8_t(((sum & 1) << 7) + (sum >> 1) + name[i]);
  return sum;
}

DosDateTime Now() {
  return ToDosDateTime(time(nullptr));
}

Slot NewEntry(const std::string& dosName, uint8_t attributes, uint32_t firstCluster) {
  Slot slot{};
  PutName(slot.data(), dosName);
  slot[kAttributeAt] = attributes;
  const DosDateTime now = Now();
  Put16(slot.data() + kTimeAt, now.time);
  Put16(slot.data() + kDateAt, now.date);
  Put16(slot.data() + kFirstClusterAt, firstCluster);
  return slot;
}

uint64_t CeilDiv(uint64_t a, uint64_t b) {
  return (a + b - 1) / b;
}

}  // namespace

FatImageWriter::FatImageWriter(std::shared_ptr<FatImageVolume> volume, uint8_t drive)
    : volume_(std::move(volume)), drive_(drive), generation_(volume_->journal()->generation()) {
  volume_->journal()->OnCommit([this] { return FlushFat(); });
}

FatImageWriter::~FatImageWriter() {
  const std::shared_ptr<ImageJournal>& journal = volume_->journal();
  // What the FAT holds belongs to the journal's changes, unless they were dropped.
  if (journal->generation() == generation_) FlushFat();
  journal->OnCommit(nullptr);
}

void FatImageWriter::Unwritable(DiskArea area) const {
  throw DiskFault{drive_, DiskFaultCode::GeneralFailure, area, true};
}

void FatImageWriter::RequireWritable(DiskArea area) const {
  if (!volume_->writable() || volume_->journal()->failed()) Unwritable(area);
}

void FatImageWriter::Stage(uint64_t volumeOffset, std::span<const uint8_t> bytes, DiskArea area) {
  if (!volume_->journal()->Write(volume_->volumeOffset() + volumeOffset, bytes)) Unwritable(area);
}

bool FatImageWriter::FlushFat() {
  if (!volume_->writable()) return true;
  FatTable& fat = volume_->mutableFat();
  const FatGeometry& g = volume_->geometry();
  const std::span<const uint8_t> raw = fat.bytes();
  for (uint32_t sector : fat.TakeChanged()) {
    const uint64_t from = uint64_t(sector) * g.bytesPerSector;
    if (from >= raw.size()) continue;
    const std::span<const uint8_t> bytes =
        raw.subspan(size_t(from), size_t(std::min<uint64_t>(g.bytesPerSector, raw.size() - from)));
    for (uint32_t copy = 0; copy < g.fatCount; ++copy)
      if (!volume_->journal()->Write(
              volume_->volumeOffset() + g.fatOffset() + copy * g.fatBytes() + from, bytes))
        return false;
  }
  return true;
}

std::optional<std::vector<uint32_t>> FatImageWriter::Chain(uint32_t first) const {
  ClusterChain chain = volume_->fat().Follow(first, std::nullopt);
  if (!chain.intact) return std::nullopt;
  std::vector<uint32_t> clusters;
  clusters.reserve(chain.clusters);
  for (const ClusterRun& run : chain.runs)
    for (uint32_t c = 0; c < run.count; ++c) clusters.push_back(run.first + c);
  return clusters;
}

std::vector<uint32_t> FatImageWriter::DirectoryClusters(DirectoryCluster directory) const {
  if (directory == kRootDirectory) return {};
  std::optional<std::vector<uint32_t>> chain = Chain(directory);
  if (!chain) Unwritable(DiskArea::Directory);
  return *chain;
}

std::vector<uint8_t> FatImageWriter::DirectoryBytes(DirectoryCluster directory,
                                                    const std::vector<uint32_t>& clusters) const {
  const FatGeometry& g = volume_->geometry();
  std::vector<uint8_t> bytes;
  if (directory == kRootDirectory) {
    bytes.resize(size_t(g.rootBytes()));
    if (!volume_->ReadVolume(g.rootOffset(), bytes))
      throw UnreadableImage(drive_, DiskArea::Directory);
    return bytes;
  }
  bytes.resize(clusters.size() * g.clusterBytes());
  for (size_t i = 0; i < clusters.size(); ++i)
    if (!volume_->ReadVolume(g.ClusterOffset(clusters[i]),
                             std::span(bytes).subspan(i * g.clusterBytes(), g.clusterBytes())))
      throw UnreadableImage(drive_, DiskArea::Directory);
  return bytes;
}

uint64_t FatImageWriter::SlotOffset(DirectoryCluster directory,
                                    const std::vector<uint32_t>& clusters, size_t slot) const {
  const FatGeometry& g = volume_->geometry();
  const uint64_t at = uint64_t(slot) * kDirectoryEntryBytes;
  if (directory == kRootDirectory) return g.rootOffset() + at;
  return g.ClusterOffset(clusters[size_t(at / g.clusterBytes())]) + at % g.clusterBytes();
}

void FatImageWriter::WriteSlot(DirectoryCluster directory, const std::vector<uint32_t>& clusters,
                               size_t slot, std::span<const uint8_t> bytes) {
  Stage(SlotOffset(directory, clusters, slot), bytes, DiskArea::Directory);
}

void FatImageWriter::Redecode(DirectoryCluster directory) {
  if (directory != kRootDirectory) {
    volume_->ForgetSubdirectory(directory);
    return;
  }
  volume_->mutableRoot() = DecodeDirectory(DirectoryBytes(kRootDirectory, {}), true);
}

std::optional<size_t> FatImageWriter::FreeSlot(DirectoryCluster directory,
                                               std::vector<uint32_t>& clusters) {
  const std::vector<uint8_t> bytes = DirectoryBytes(directory, clusters);
  const size_t slots = bytes.size() / kDirectoryEntryBytes;
  for (size_t i = 0; i < slots; ++i) {
    const uint8_t mark = bytes[i * kDirectoryEntryBytes];
    if (mark == kDeletedMark) return i;
    if (mark != kEndMark) continue;
    // The end mark moves one slot on: what lies after it was free, and stays so.
    if (i + 1 < slots && bytes[(i + 1) * kDirectoryEntryBytes] != kEndMark) {
      const uint8_t end[1] = {kEndMark};
      WriteSlot(directory, clusters, i + 1, end);
    }
    return i;
  }
  // The root directory has its fixed size; a subdirectory grows by a cluster of free slots.
  const uint64_t clusterSlots = ClusterBytes() / kDirectoryEntryBytes;
  if (directory == kRootDirectory || slots + clusterSlots > kMostSlots) return std::nullopt;
  std::vector<uint32_t> added = Allocate(clusters.back(), 1);
  if (added.empty()) return std::nullopt;
  const std::vector<uint8_t> zeros(size_t(ClusterBytes()), 0);
  Stage(volume_->geometry().ClusterOffset(added[0]), zeros, DiskArea::Directory);
  clusters.push_back(added[0]);
  return slots;
}

std::optional<size_t> FatImageWriter::AddEntry(DirectoryCluster directory,
                                               std::span<const uint8_t> entry) {
  std::vector<uint32_t> clusters = DirectoryClusters(directory);
  std::optional<size_t> slot = FreeSlot(directory, clusters);
  if (!slot) return std::nullopt;
  WriteSlot(directory, clusters, *slot, entry);
  Redecode(directory);
  return slot;
}

void FatImageWriter::RemoveEntry(DirectoryCluster directory, size_t slot) {
  const std::vector<uint32_t> clusters = DirectoryClusters(directory);
  const std::vector<uint8_t> bytes = DirectoryBytes(directory, clusters);
  const uint8_t* entry = bytes.data() + slot * kDirectoryEntryBytes;
  const uint8_t deleted[1] = {kDeletedMark};
  // The long name's parts lie just before its entry, the last part first, each with the
  // checksum of the entry's name: they go with it, so that no other system shows them.
  const uint8_t sum = LongNameChecksum(entry + kNameAt);
  for (size_t k = slot; k-- > 0;) {
    const uint8_t* part = bytes.data() + k * kDirectoryEntryBytes;
    if ((part[kAttributeAt] & kLongNameAttributeMask) != kLongNameAttributes ||
        part[0] == kDeletedMark || part[0] == kEndMark || part[kLongNameChecksumAt] != sum)
      break;
    WriteSlot(directory, clusters, k, deleted);
    if (part[0] & kLastLongNamePart) break;
  }
  WriteSlot(directory, clusters, slot, deleted);
  Redecode(directory);
}

std::vector<uint32_t> FatImageWriter::Allocate(uint32_t after, uint32_t count) {
  FatTable& fat = volume_->mutableFat();
  std::vector<uint32_t> added;
  uint32_t previous = after;
  uint32_t hint = after ? after + 1 : nextFree_;
  while (added.size() < count) {
    std::optional<uint32_t> free = fat.FindFree(hint);
    if (!free) break;
    fat.Set(*free, fat.EndMark());
    if (previous) fat.Set(previous, *free);
    previous = *free;
    added.push_back(*free);
    hint = *free + 1;
  }
  nextFree_ = hint;
  return added;
}

void FatImageWriter::FreeChain(const std::vector<uint32_t>& clusters) {
  FatTable& fat = volume_->mutableFat();
  for (uint32_t c : clusters) fat.Set(c, 0);
  if (!clusters.empty()) nextFree_ = std::min(nextFree_, clusters.front());
}

void FatImageWriter::UpdateEntry(const ImageFileState& file, bool written) {
  const std::vector<uint32_t> clusters = DirectoryClusters(file.directory);
  const uint64_t at = SlotOffset(file.directory, clusters, file.slot);
  Slot slot;
  if (!volume_->ReadVolume(at, slot)) throw UnreadableImage(drive_, DiskArea::Directory);
  Put16(slot.data() + kFirstClusterAt, file.firstCluster);
  Put16(slot.data() + kTimeAt, file.stamp.time);
  Put16(slot.data() + kDateAt, file.stamp.date);
  Put32(slot.data() + kSizeAt, file.size);
  // A file written to is marked for backing up again.
  if (written) slot[kAttributeAt] |= kAttrArchive;
  Stage(at, slot, DiskArea::Directory);
  // The decoded directory changes with it in place: no name or slot moves.
  FatDirectory* dir = file.directory == kRootDirectory
                          ? &volume_->mutableRoot()
                          : volume_->CachedSubdirectory(file.directory).get();
  if (!dir) return;
  auto e = std::lower_bound(dir->entries.begin(), dir->entries.end(), file.slot,
                            [](const FatDirectoryEntry& x, size_t s) { return x.slot < s; });
  if (e == dir->entries.end() || e->slot != file.slot) return;
  e->firstCluster = file.firstCluster;
  e->entry.size = e->entry.directory ? 0 : file.size;
  e->entry.stamp = file.stamp;
  e->entry.attributes = slot[kAttributeAt] & (kAttrSettable | kAttrDirectory);
}

std::shared_ptr<ImageFileState> FatImageWriter::OpenFile(DirectoryCluster directory,
                                                         const FatDirectoryEntry& entry) {
  auto key = std::make_pair(directory, entry.slot);
  auto kept = open_.find(key);
  if (kept != open_.end())
    if (std::shared_ptr<ImageFileState> state = kept->second.lock()) return state;
  auto state = std::make_shared<ImageFileState>();
  state->directory = directory;
  state->slot = entry.slot;
  state->firstCluster = entry.firstCluster;
  state->size = entry.entry.size;
  state->stamp = entry.entry.stamp;
  const uint64_t needed = CeilDiv(entry.entry.size, ClusterBytes());
  if (entry.firstCluster == 0) {
    state->intact = needed == 0;
  } else if (std::optional<std::vector<uint32_t>> chain = Chain(entry.firstCluster);
             chain && chain->size() >= needed) {
    state->clusters = std::move(*chain);
  } else {
    // What can be read of a damaged chain is read; nothing of it is ever written.
    state->intact = false;
    ClusterChain partial = volume_->fat().Follow(entry.firstCluster, uint32_t(needed));
    for (const ClusterRun& run : partial.runs)
      for (uint32_t c = 0; c < run.count; ++c) state->clusters.push_back(run.first + c);
  }
  // Entries that went since leave expired states behind; they go as the table is used.
  for (auto it = open_.begin(); it != open_.end();)
    it = it->second.expired() ? open_.erase(it) : std::next(it);
  open_[key] = state;
  return state;
}

bool FatImageWriter::ReadFile(const ImageFileState& file, uint64_t offset,
                              std::span<uint8_t> data) {
  const uint64_t cluster = ClusterBytes();
  const FatGeometry& g = volume_->geometry();
  size_t done = 0;
  while (done < data.size()) {
    const uint64_t position = offset + done;
    size_t index = size_t(position / cluster);
    if (index >= file.clusters.size()) return false;
    const uint64_t within = position % cluster;
    // Clusters that follow one another on the disk are read at once.
    size_t run = 1;
    while (index + run < file.clusters.size() &&
           file.clusters[index + run] == file.clusters[index] + run &&
           run * cluster - within < data.size() - done)
      ++run;
    const size_t n = size_t(std::min<uint64_t>(run * cluster - within, data.size() - done));
    if (!volume_->ReadVolume(g.ClusterOffset(file.clusters[index]) + within, data.subspan(done, n)))
      return false;
    done += n;
  }
  return true;
}

void FatImageWriter::WriteData(const ImageFileState& file, uint64_t offset,
                               std::span<const uint8_t> data) {
  const uint64_t cluster = ClusterBytes();
  const FatGeometry& g = volume_->geometry();
  size_t done = 0;
  while (done < data.size()) {
    const uint64_t position = offset + done;
    const size_t index = size_t(position / cluster);
    const uint64_t within = position % cluster;
    size_t run = 1;
    while (index + run < file.clusters.size() &&
           file.clusters[index + run] == file.clusters[index] + run &&
           run * cluster - within < data.size() - done)
      ++run;
    const size_t n = size_t(std::min<uint64_t>(run * cluster - within, data.size() - done));
    Stage(g.ClusterOffset(file.clusters[index]) + within, data.subspan(done, n), DiskArea::Data);
    done += n;
  }
}

void FatImageWriter::ZeroRange(const ImageFileState& file, uint64_t from, uint64_t to) {
  const std::vector<uint8_t> zeros(kZeroPiece, 0);
  for (uint64_t at = from; at < to;) {
    const size_t n = size_t(std::min<uint64_t>(kZeroPiece, to - at));
    WriteData(file, at, std::span(zeros).first(n));
    at += n;
  }
}

DosResult<uint32_t> FatImageWriter::WriteFile(ImageFileState& file, uint64_t offset,
                                              std::span<const uint8_t> data) {
  if (file.gone) return DosError::AccessDenied;
  RequireWritable(DiskArea::Data);
  if (!file.intact) Unwritable(DiskArea::Data);
  if (data.empty()) return uint32_t(0);
  const uint64_t cluster = ClusterBytes();
  const uint64_t end = offset + data.size();
  size_t count = data.size();
  const size_t had = file.clusters.size();
  const uint64_t needed = CeilDiv(end, cluster);
  if (needed > had) {
    const std::vector<uint32_t> added =
        Allocate(had ? file.clusters.back() : 0, uint32_t(needed - had));
    const uint64_t room = (had + added.size()) * cluster;
    if (room <= offset) {
      // Not one byte fits: the file stays as it was.
      FatTable& fat = volume_->mutableFat();
      for (uint32_t c : added) fat.Set(c, 0);
      if (had) fat.Set(file.clusters.back(), fat.EndMark());
      return uint32_t(0);
    }
    count = size_t(std::min<uint64_t>(count, room - offset));
    if (had == 0 && !added.empty()) file.firstCluster = added.front();
    file.clusters.insert(file.clusters.end(), added.begin(), added.end());
  }
  if (offset > file.size) ZeroRange(file, file.size, offset);
  WriteData(file, offset, data.first(count));
  file.size = uint32_t(std::max<uint64_t>(file.size, offset + count));
  file.stamp = Now();
  UpdateEntry(file, true);
  return uint32_t(count);
}

DosStatus FatImageWriter::ResizeFile(ImageFileState& file, uint64_t size) {
  if (file.gone) return DosError::AccessDenied;
  RequireWritable(DiskArea::Data);
  if (!file.intact) Unwritable(DiskArea::Data);
  if (size > UINT32_MAX) return DosError::AccessDenied;
  const uint64_t keep = CeilDiv(size, ClusterBytes());
  FatTable& fat = volume_->mutableFat();
  if (size <= file.size) {
    if (keep < file.clusters.size()) {
      FreeChain(
          std::vector<uint32_t>(file.clusters.begin() + ptrdiff_t(keep), file.clusters.end()));
      file.clusters.resize(size_t(keep));
      if (keep == 0)
        file.firstCluster = 0;
      else
        fat.Set(file.clusters.back(), fat.EndMark());
    }
  } else {
    const size_t had = file.clusters.size();
    if (keep > had) {
      const std::vector<uint32_t> added =
          Allocate(had ? file.clusters.back() : 0, uint32_t(keep - had));
      if (added.size() < keep - had) {
        // A full disk cannot grow the file, and that is no error.
        for (uint32_t c : added) fat.Set(c, 0);
        if (had) fat.Set(file.clusters.back(), fat.EndMark());
        return {};
      }
      if (had == 0) file.firstCluster = added.front();
      file.clusters.insert(file.clusters.end(), added.begin(), added.end());
    }
    ZeroRange(file, file.size, size);
  }
  file.size = uint32_t(size);
  file.stamp = Now();
  UpdateEntry(file, true);
  return {};
}

DosStatus FatImageWriter::SetFileStamp(ImageFileState& file, DosDateTime stamp) {
  if (file.gone) return DosError::AccessDenied;
  RequireWritable(DiskArea::Directory);
  file.stamp = stamp;
  UpdateEntry(file, false);
  return {};
}

DosStatus FatImageWriter::CreateFile(DirectoryCluster directory, const std::string& dosName,
                                     const std::optional<FatDirectoryEntry>& existing) {
  RequireWritable(DiskArea::Directory);
  if (existing) {
    std::shared_ptr<ImageFileState> file = OpenFile(directory, *existing);
    if (!file->intact) Unwritable(DiskArea::Fat);
    FreeChain(file->clusters);
    file->clusters.clear();
    file->firstCluster = 0;
    file->size = 0;
    file->stamp = Now();
    UpdateEntry(*file, true);
    return {};
  }
  const Slot entry = NewEntry(dosName, kAttrArchive, 0);
  if (!AddEntry(directory, entry)) return DosError::AccessDenied;
  return {};
}

DosStatus FatImageWriter::DeleteFile(DirectoryCluster directory, const FatDirectoryEntry& entry) {
  RequireWritable(DiskArea::Directory);
  std::vector<uint32_t> clusters;
  if (entry.firstCluster != 0) {
    std::optional<std::vector<uint32_t>> chain = Chain(entry.firstCluster);
    if (!chain) Unwritable(DiskArea::Fat);
    clusters = std::move(*chain);
  }
  RemoveEntry(directory, entry.slot);
  FreeChain(clusters);
  auto kept = open_.find({directory, entry.slot});
  if (kept != open_.end()) {
    if (std::shared_ptr<ImageFileState> state = kept->second.lock()) {
      state->gone = true;
      state->clusters.clear();
    }
    open_.erase(kept);
  }
  return {};
}

DosStatus FatImageWriter::Rename(DirectoryCluster from, const FatDirectoryEntry& entry,
                                 DirectoryCluster to, const std::string& newName) {
  RequireWritable(DiskArea::Directory);
  // A directory keeps its parent: its ".." entry names it.
  if (entry.entry.directory && from != to) return DosError::AccessDenied;
  const std::vector<uint32_t> clusters = DirectoryClusters(from);
  const uint64_t at = SlotOffset(from, clusters, entry.slot);
  Slot slot;
  if (!volume_->ReadVolume(at, slot)) throw UnreadableImage(drive_, DiskArea::Directory);
  PutName(slot.data(), newName);
  std::optional<size_t> placed;
  if (from == to) {
    // The entry's old long name no longer fits its new 8.3 name: both go, and the entry is put
    // back under its new name where it stood.
    RemoveEntry(from, entry.slot);
    WriteSlot(from, clusters, entry.slot, slot);
    Redecode(from);
    placed = entry.slot;
  } else {
    placed = AddEntry(to, slot);
    if (!placed) return DosError::AccessDenied;
    RemoveEntry(from, entry.slot);
  }
  auto kept = open_.find({from, entry.slot});
  if (kept != open_.end()) {
    std::weak_ptr<ImageFileState> state = kept->second;
    open_.erase(kept);
    if (std::shared_ptr<ImageFileState> s = state.lock()) {
      s->directory = to;
      s->slot = *placed;
      open_[{to, *placed}] = s;
    }
  }
  return {};
}

DosStatus FatImageWriter::MakeDirectory(DirectoryCluster parent, const std::string& dosName) {
  RequireWritable(DiskArea::Directory);
  const std::vector<uint32_t> made = Allocate(0, 1);
  if (made.empty()) return DosError::AccessDenied;
  const uint32_t cluster = made.front();
  std::vector<uint8_t> bytes(size_t(ClusterBytes()), 0);
  Slot dot = NewEntry("", kAttrDirectory, cluster);
  Slot dotDot = NewEntry("", kAttrDirectory, parent);
  std::memcpy(dot.data(), ".          ", kFcbNameLength);
  std::memcpy(dotDot.data(), "..         ", kFcbNameLength);
  std::memcpy(bytes.data(), dot.data(), dot.size());
  std::memcpy(bytes.data() + kDirectoryEntryBytes, dotDot.data(), dotDot.size());
  Stage(volume_->geometry().ClusterOffset(cluster), bytes, DiskArea::Directory);
  volume_->ForgetSubdirectory(cluster);
  if (!AddEntry(parent, NewEntry(dosName, kAttrDirectory, cluster))) {
    volume_->mutableFat().Set(cluster, 0);
    return DosError::AccessDenied;
  }
  return {};
}

DosStatus FatImageWriter::RemoveDirectory(DirectoryCluster parent, const FatDirectoryEntry& entry) {
  RequireWritable(DiskArea::Directory);
  std::optional<std::vector<uint32_t>> clusters = Chain(entry.firstCluster);
  if (!clusters) Unwritable(DiskArea::Directory);
  const std::vector<uint8_t> bytes = DirectoryBytes(entry.firstCluster, *clusters);
  // Any slot in use but its own two keeps it: entries DOS cannot show hold clusters too.
  for (size_t at = 0; at < bytes.size(); at += kDirectoryEntryBytes) {
    if (bytes[at] == kEndMark) break;
    if (bytes[at] == kDeletedMark || bytes[at] == kDotMark) continue;
    return DosError::AccessDenied;
  }
  RemoveEntry(parent, entry.slot);
  FreeChain(*clusters);
  volume_->ForgetSubdirectory(entry.firstCluster);
  return {};
}

DosStatus FatImageWriter::SetAttributes(DirectoryCluster directory, const FatDirectoryEntry& entry,
                                        uint8_t attributes) {
  RequireWritable(DiskArea::Directory);
  const std::vector<uint32_t> clusters = DirectoryClusters(directory);
  const uint64_t at = SlotOffset(directory, clusters, entry.slot);
  uint8_t old[1];
  if (!volume_->ReadVolume(at + kAttributeAt, old))
    throw UnreadableImage(drive_, DiskArea::Directory);
  const uint8_t changed[1] = {uint8_t((old[0] & ~kAttrSettable) | (attributes & kAttrSettable))};
  Stage(at + kAttributeAt, changed, DiskArea::Directory);
  FatDirectory* dir = directory == kRootDirectory ? &volume_->mutableRoot()
                                                  : volume_->CachedSubdirectory(directory).get();
  if (!dir) return {};
  auto e = std::lower_bound(dir->entries.begin(), dir->entries.end(), entry.slot,
                            [](const FatDirectoryEntry& x, size_t s) { return x.slot < s; });
  if (e != dir->entries.end() && e->slot == entry.slot)
    e->entry.attributes = changed[0] & (kAttrSettable | kAttrDirectory);
  return {};
}

FatImageWritableFile::FatImageWritableFile(std::shared_ptr<FatImageWriter> writer,
                                           std::shared_ptr<ImageFileState> state,
                                           bool writeProtected, uint8_t drive)
    : writer_(std::move(writer)),
      state_(std::move(state)),
      writeProtected_(writeProtected),
      drive_(drive) {}

DosResult<uint32_t> FatImageWritableFile::ReadAt(uint64_t offset, std::span<uint8_t> data) {
  if (state_->gone || offset >= state_->size) return uint32_t(0);
  const size_t count = size_t(std::min<uint64_t>(data.size(), state_->size - offset));
  if (!writer_->ReadFile(*state_, offset, data.first(count)))
    throw UnreadableImage(drive_, DiskArea::Data);
  return uint32_t(count);
}

DosResult<uint32_t> FatImageWritableFile::WriteAt(uint64_t offset, std::span<const uint8_t> data) {
  if (writeProtected_) return DosError::WriteProtected;
  return writer_->WriteFile(*state_, offset, data);
}

DosStatus FatImageWritableFile::Resize(uint64_t size) {
  if (writeProtected_) return DosError::WriteProtected;
  return writer_->ResizeFile(*state_, size);
}

DosStatus FatImageWritableFile::SetStamp(DosDateTime stamp) {
  if (writeProtected_) return DosError::WriteProtected;
  // Called outside any DOS call too (when a handle closes): a disk that cannot be written is an
  // error here.
  try {
    return writer_->SetFileStamp(*state_, stamp);
  } catch (const DiskFault&) {
    return DosError::WriteFault;
  }
}

}  // namespace pc
