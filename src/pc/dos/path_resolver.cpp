#include "pc/dos/path_resolver.h"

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
  // The names, separated by `\` or `/`, none of them empty; empty for the root itself.
  std::string_view names;
};

// Takes the next name off names; true when it was the last.
bool TakeName(std::string_view& names, std::string_view& name) {
  size_t end = 0;
  while (end < names.size() && !IsSeparator(names[end])) ++end;
  name = names.substr(0, end);
  const bool last = end == names.size();
  names.remove_prefix(last ? end : end + 1);
  return last;
}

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
  // An empty name: two separators in a row, or one at either end.
  if (IsSeparator(text.front()) || IsSeparator(text.back())) return DosError::PathNotFound;
  for (size_t i = 1; i < text.size(); ++i)
    if (IsSeparator(text[i]) && IsSeparator(text[i - 1])) return DosError::PathNotFound;
  split.names = text;
  return split;
}

// A valid name as the medium knows it: upper case, and "NAME." (an empty extension) as NAME, so
// that both spellings name one entry and no host entry is made under a name DOS cannot see.
std::string CanonicalName(std::string_view name) {
  if (name.back() == kExtensionSeparator) name.remove_suffix(1);
  return DosUpper(name);
}

// Applies one directory name to path: "." stays, ".." goes up. checked: the name is known to be
// valid.
DosStatus Step(DosPath& path, std::string_view name, bool checked = false) {
  if (name == ".") return {};
  if (name == "..") {
    if (path.empty()) return DosError::PathNotFound;
    path.pop_back();
    return {};
  }
  if (!checked && !IsValidDosName(name)) return DosError::PathNotFound;
  path.push_back(CanonicalName(name));
  return {};
}

}  // namespace

DosResult<ParsedPath> ParseDosPath(std::string_view text, PathUse use, const PathContext& context) {
  DosResult<SplitPath> split = Split(text, context);
  if (!split.ok()) return split.error();
  ParsedPath parsed{split->drive, std::move(split->base)};
  std::string_view names = split->names;
  while (!names.empty()) {
    std::string_view name;
    const bool last = TakeName(names, name);
    const bool dots = name == "." || name == "..";
    if (last && !dots && !IsValidDosName(name))
      return use == PathUse::ExistingFile ? DosError::FileNotFound : DosError::PathNotFound;
    DosStatus step = Step(parsed.path, name, last);
    if (!step.ok()) return step.error();
  }
  return parsed;
}

DosResult<ParsedPattern> ParseDosPattern(std::string_view text, const PathContext& context) {
  DosResult<SplitPath> split = Split(text, context);
  if (!split.ok()) return split.error();
  std::string_view names = split->names;
  if (names.empty()) return DosError::PathNotFound;
  ParsedPattern parsed{split->drive, std::move(split->base), ""};
  std::string_view pattern;
  while (!TakeName(names, pattern)) {
    DosStatus step = Step(parsed.directory, pattern);
    if (!step.ok()) return step.error();
  }
  if (pattern != "." && pattern != ".." && !IsValidDosPattern(pattern))
    return DosError::FileNotFound;
  parsed.pattern = DosUpper(pattern);
  return parsed;
}

}  // namespace pc
