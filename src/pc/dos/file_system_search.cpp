// Directory searches by path pattern (4Eh/4Fh) and by FCB (11h), and the volume label.
#include "pc/dos/file_system.h"

namespace pc {

namespace {

FoundEntry DotEntry(std::string_view name, DosDateTime stamp) {
  FoundEntry e;
  e.fcbName = ToFcbName(name);
  e.name = std::string(name);
  e.attributes = kAttrDirectory;
  e.stamp = stamp;
  return e;
}

}  // namespace

DosResult<std::vector<FoundEntry>> DosFileSystem::SearchEntries(Medium& medium,
                                                                const DosPath& directory) {
  DosResult<std::vector<MediumEntry>> listed = medium.List(directory);
  if (!listed.ok()) return listed.error();
  std::vector<FoundEntry> found;
  if (!directory.empty()) {
    DosResult<MediumEntry> self = medium.Stat(directory);
    DosDateTime stamp = self.ok() ? self->stamp : DosDateTime{};
    found.push_back(DotEntry(".", stamp));
    found.push_back(DotEntry("..", stamp));
  }
  DosPath path = directory;
  path.emplace_back();
  for (const MediumEntry& entry : *listed) {
    path.back() = entry.name;
    FoundEntry e;
    e.fcbName = ToFcbName(entry.name);
    e.name = entry.name;
    e.attributes = AttributesOf(&medium, path, entry);
    e.stamp = entry.stamp;
    e.size = entry.size;
    found.push_back(std::move(e));
  }
  return found;
}

std::optional<FoundEntry> DosFileSystem::VolumeLabelEntry(Medium& medium, const FcbName& pattern) {
  std::string label = medium.label();
  if (label.empty()) return std::nullopt;
  FoundEntry e;
  e.fcbName.fill(' ');
  std::copy_n(label.begin(), std::min(label.size(), kVolumeLabelLength), e.fcbName.begin());
  if (!FcbMatch(pattern, e.fcbName)) return std::nullopt;
  // A search by path shows the label as a name and an extension: "PROGRAMD.ISK".
  e.name = FromFcbName(e.fcbName);
  e.attributes = kAttrVolumeLabel;
  DosResult<MediumEntry> root = medium.Stat({});
  if (root.ok()) e.stamp = root->stamp;
  return e;
}

DosResult<SearchResult> DosFileSystem::Continue(SearchCursor cursor, const DosPath& directory) {
  Medium& m = Ready(*DriveAt(cursor.drive), DiskArea::Directory);
  DosResult<std::vector<FoundEntry>> entries = SearchEntries(m, directory);
  if (!entries.ok()) return entries.error();
  for (size_t i = cursor.nextIndex; i < entries->size(); ++i) {
    const FoundEntry& e = (*entries)[i];
    if (!FcbMatch(cursor.pattern, e.fcbName) || !SearchAdmits(e.attributes, cursor.attributes))
      continue;
    cursor.nextIndex = uint16_t(i + 1);
    return SearchResult{cursor, e};
  }
  return DosError::NoMoreFiles;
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
    return Continue(cursor, parsed->directory);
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
    DosResult<SearchResult> found = Continue(next, directory);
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
    DosResult<std::vector<FoundEntry>> entries = SearchEntries(m, d->currentDirectory());
    if (!entries.ok()) return entries.error();
    for (const FoundEntry& e : *entries)
      if (FcbMatch(pattern, e.fcbName) && SearchAdmits(e.attributes, attributes)) return e;
    return DosError::NoMoreFiles;
  });
}

}  // namespace pc
