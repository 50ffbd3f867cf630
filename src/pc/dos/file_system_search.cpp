// Directory searches by path pattern (4Eh/4Fh) and by FCB (11h), and the volume label.
#include <algorithm>

#include "pc/dos/file_system.h"

namespace pc {

namespace {

// A subdirectory's own entries, ahead of what the medium holds.
constexpr std::string_view kDotEntries[] = {".", ".."};
constexpr size_t kDotCount = std::size(kDotEntries);
// The next index is a 16-bit field of the transfer area.
constexpr size_t kLastIndex = UINT16_MAX;

FoundEntry DotEntry(std::string_view name, DosDateTime stamp) {
  FoundEntry e;
  e.fcbName = ToFcbName(name);
  e.name = std::string(name);
  e.attributes = kAttrDirectory;
  e.stamp = stamp;
  return e;
}

// Where the search stands after finding the entry at index.
void Advance(SearchCursor& cursor, size_t index) {
  if (index + 1 > kLastIndex)
    cursor.slotCheck = 0;  // no index left to go on from: the search ends here
  else
    cursor.nextIndex = uint16_t(index + 1);
}

}  // namespace

DosResult<SearchResult> DosFileSystem::SearchFrom(Medium& medium, SearchCursor cursor,
                                                  const DosPath& directory) {
  size_t index = cursor.nextIndex;
  size_t firstOnMedium = 0;
  if (!directory.empty()) {
    DosResult<MediumEntry> self = medium.Stat(directory);
    if (!self.ok() || !self->directory) return DosError::PathNotFound;
    for (; index < kDotCount; ++index) {
      FoundEntry dot = DotEntry(kDotEntries[index], self->stamp);
      if (FcbMatch(cursor.pattern, dot.fcbName) &&
          SearchAdmits(dot.attributes, cursor.attributes)) {
        Advance(cursor, index);
        return SearchResult{cursor, dot};
      }
    }
    firstOnMedium = kDotCount;
  }

  // What the filter works on, behind one pointer, so that the filter needs no allocation.
  struct Admission {
    const DosFileSystem& files;
    const Medium& medium;
    DosPath path;
    uint8_t searched;
    uint8_t attributes = 0;
  } admission{*this, medium, directory, cursor.attributes};
  admission.path.emplace_back();
  const EntryFilter admitted = [a = &admission](const MediumEntry& entry) {
    a->path.back() = entry.name;
    a->attributes = a->files.AttributesOf(&a->medium, a->path, entry);
    return SearchAdmits(a->attributes, a->searched);
  };
  // A pattern without wildcards names one entry at most: a search for it is a lookup. One of
  // wildcards alone ("*.*") takes every name.
  const auto wildcards = std::count(cursor.pattern.begin(), cursor.pattern.end(), '?');
  const bool exact = wildcards == 0;
  const bool everyName = wildcards == std::ssize(cursor.pattern);
  DosResult<std::optional<ScannedEntry>> scanned =
      exact && index == firstOnMedium
          ? medium.FindName(directory, FromFcbName(cursor.pattern), admitted)
          : medium.Scan(
                directory, index - firstOnMedium,
                [&](const std::string& name) {
                  return everyName || FcbMatch(cursor.pattern, ToFcbName(name));
                },
                admitted);
  if (!scanned.ok()) return scanned.error();
  if (!*scanned) return DosError::NoMoreFiles;
  const MediumEntry& entry = (*scanned)->entry;
  FoundEntry found;
  found.fcbName = ToFcbName(entry.name);
  found.name = entry.name;
  found.attributes = admission.attributes;
  found.stamp = entry.stamp;
  found.size = entry.size;
  Advance(cursor, (*scanned)->position + firstOnMedium);
  return SearchResult{cursor, found};
}

std::optional<FoundEntry> DosFileSystem::VolumeLabelEntry(Medium& medium, const FcbName& pattern) {
  // The root first: a disk that cannot be read fails the search through int 24h, where label()
  // alone would only report no label.
  DosResult<MediumEntry> root = medium.Stat({});
  std::string label = medium.label();
  if (label.empty()) return std::nullopt;
  FoundEntry e;
  e.fcbName.fill(' ');
  std::copy_n(label.begin(), std::min(label.size(), kVolumeLabelLength), e.fcbName.begin());
  if (!FcbMatch(pattern, e.fcbName)) return std::nullopt;
  // A search by path shows the label as a name and an extension: "PROGRAMD.ISK".
  e.name = FromFcbName(e.fcbName);
  e.attributes = kAttrVolumeLabel;
  if (root.ok()) e.stamp = root->stamp;
  return e;
}

DosResult<SearchResult> DosFileSystem::FindFirst(std::string_view text, uint8_t attributes) {
  return WithCriticalErrors(criticalErrors_, [&]() -> DosResult<SearchResult> {
    DosResult<ParsedPattern> parsed = ParseDosPattern(text, Context());
    if (!parsed.ok()) return parsed.error();
    Medium& m = Ready(*DriveAt(parsed->drive), DiskArea::Directory);
    SearchCursor cursor;
    cursor.drive = parsed->drive;
    cursor.pattern = ToFcbName(parsed->pattern);
    cursor.attributes = attributes;
    if (attributes & kAttrVolumeLabel) {
      // The label lives in the root directory, and a label search finds nothing else.
      if (!parsed->directory.empty()) {
        DosResult<MediumEntry> dir = m.Stat(parsed->directory);
        if (!dir.ok() || !dir->directory) return DosError::PathNotFound;
        return DosError::NoMoreFiles;
      }
      std::optional<FoundEntry> label = VolumeLabelEntry(m, cursor.pattern);
      if (!label) return DosError::NoMoreFiles;
      return SearchResult{cursor, *label};
    }
    cursor.slot = searches_.Register(parsed->drive, parsed->directory, &cursor.slotCheck);
    return SearchFrom(m, cursor, parsed->directory);
  });
}

DosResult<SearchResult> DosFileSystem::FindNext(const SearchCursor& cursor) {
  if (cursor.attributes & kAttrVolumeLabel) return DosError::NoMoreFiles;
  const SearchTable::Slot* slot = searches_.Find(cursor.slot, cursor.slotCheck);
  if (!slot || !DriveAt(slot->drive)) return DosError::NoMoreFiles;
  SearchCursor next = cursor;
  next.drive = slot->drive;
  DosPath directory = slot->directory;
  return WithCriticalErrors(criticalErrors_, [&]() -> DosResult<SearchResult> {
    // What the medium kept from the calls before stands (a host directory's times for its root
    // listing): the search may read on in the listing it has been reading, as a host directory
    // read in steps does, so a name added since need not be found; one gone since is passed over.
    Medium& m = ReadyToGoOn(*DriveAt(next.drive));
    DosResult<SearchResult> found = SearchFrom(m, next, directory);
    // The directory went away under the search (or with its medium): the search is over.
    if (!found.ok() && found.error() == DosError::PathNotFound) return DosError::NoMoreFiles;
    return found;
  });
}

DosResult<FoundEntry> DosFileSystem::FindFirstFcb(uint8_t drive, const FcbName& pattern,
                                                  uint8_t attributes) {
  Drive* d = DriveAt(drive);
  if (!d) return DosError::InvalidDrive;
  return WithCriticalErrors(criticalErrors_, [&]() -> DosResult<FoundEntry> {
    Medium& m = Ready(*d, DiskArea::Directory);
    if (attributes & kAttrVolumeLabel) {
      std::optional<FoundEntry> label = VolumeLabelEntry(m, pattern);
      if (!label) return DosError::NoMoreFiles;
      return *label;
    }
    SearchCursor cursor;
    cursor.drive = drive;
    cursor.pattern = pattern;
    cursor.attributes = attributes;
    DosResult<SearchResult> found = SearchFrom(m, cursor, d->currentDirectory());
    if (!found.ok()) return found.error();
    return found->entry;
  });
}

}  // namespace pc
