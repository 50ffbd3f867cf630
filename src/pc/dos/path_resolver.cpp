#include "pc/dos/path_resolver.h"

#include <vector>

namespace pc {

namespace {

constexpr char kDriveSeparator = ':';
constexpr char kExtensionSeparator = '.';

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

struct SplitPath {
  uint8_t drive = 0;
  DosPath base;  // where relative names start: the root or the drive's current directory
  std::vector<std::string_view> names;
};

DosResult<SplitPath> Split(std::string_view text, const PathContext& context) {
  SplitPath split;
  split.drive = context.currentDrive;
  if (text.size() >= 2 && text[1] == kDriveSeparator) {
    char letter = DosUpper(text.substr(0, 1))[0];
    if (letter < 'A' || letter >= 'A' + kDriveLetters) return DosError::PathNotFound;
    split.drive = uint8_t(letter - 'A');
    text.remove_prefix(2);
  }
  const DosPath* current = context.currentDirectory(split.drive);
  if (!current) return DosError::PathNotFound;
  if (text.empty()) return DosError::PathNotFound;
  if (IsSeparator(text.front())) {
    text.remove_prefix(1);
    if (text.empty()) return split;  // the root itself
  } else {
    split.base = *current;
  }
  for (;;) {
    size_t end = 0;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    // An empty name: two separators in a row, or one at the end.
    if (end == 0) return DosError::PathNotFound;
    split.names.push_back(text.substr(0, end));
    if (end == text.size()) break;
    text.remove_prefix(end + 1);
  }
  return split;
}

// A valid name as the medium knows it: upper case, and "NAME." (an empty extension) as NAME, so
// that both spellings name one entry and no host entry is made under a name DOS cannot see.
std::string CanonicalName(std::string_view name) {
  if (name.back() == kExtensionSeparator) name.remove_suffix(1);
  return DosUpper(name);
}

// Applies one directory name to path: "." stays, ".." goes up.
DosStatus Step(DosPath& path, std::string_view name) {
  if (name == ".") return {};
  if (name == "..") {
    if (path.empty()) return DosError::PathNotFound;
    path.pop_back();
    return {};
  }
  if (!IsValidDosName(name)) return DosError::PathNotFound;
  path.push_back(CanonicalName(name));
  return {};
}

}  // namespace

DosResult<ParsedPath> ParseDosPath(std::string_view text, PathUse use, const PathContext& context) {
  DosResult<SplitPath> split = Split(text, context);
  if (!split.ok()) return split.error();
  ParsedPath parsed{split->drive, split->base};
  const auto& names = split->names;
  for (size_t i = 0; i < names.size(); ++i) {
    bool last = i + 1 == names.size();
    if (last && names[i] != "." && names[i] != ".." && !IsValidDosName(names[i]))
      return use == PathUse::ExistingFile ? DosError::FileNotFound : DosError::PathNotFound;
    DosStatus step = Step(parsed.path, names[i]);
    if (!step.ok()) return step.error();
  }
  return parsed;
}

DosResult<ParsedPattern> ParseDosPattern(std::string_view text, const PathContext& context) {
  DosResult<SplitPath> split = Split(text, context);
  if (!split.ok()) return split.error();
  const auto& names = split->names;
  if (names.empty()) return DosError::PathNotFound;
  ParsedPattern parsed{split->drive, split->base, ""};
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    DosStatus step = Step(parsed.directory, names[i]);
    if (!step.ok()) return step.error();
  }
  std::string_view pattern = names.back();
  if (pattern != "." && pattern != ".." && !IsValidDosPattern(pattern))
    return DosError::FileNotFound;
  parsed.pattern = DosUpper(pattern);
  return parsed;
}

}  // namespace pc
