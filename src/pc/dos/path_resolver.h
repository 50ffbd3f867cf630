// DOS path text to a drive and a DosPath: the drive prefix, `\` or `/`, `.` and `..`, the
// drive's current directory, and the 8.3 rules for every name on the way.
//
// Resolution is textual and stays within the names of one medium: `..` above the root is an
// error, never a step outside it, so nothing a program writes can lead past a drive's root.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "pc/dos/dos_names.h"
#include "pc/dos/dos_result.h"
#include "pc/interface/dos_layout.h"

namespace pc {

// What the last name of a path is for decides the error for a malformed one, as DOS reports it:
// a name that cannot exist is "file not found" for a file that should exist, "path not found"
// for one to be made or for a directory.
enum class PathUse { ExistingFile, NewEntry, Directory };

struct ParsedPath {
  uint8_t drive = 0;  // 0 = A
  DosPath path;       // empty: the root
};

struct ParsedPattern {
  uint8_t drive = 0;
  DosPath directory;
  std::string pattern;  // upper case; may hold wildcards, or be "." or ".."
};

struct PathContext {
  uint8_t currentDrive = 0;
  // The current directory of a drive, or nullptr when the machine has no such drive.
  std::function<const DosPath*(uint8_t drive)> currentDirectory;
};

DosResult<ParsedPath> ParseDosPath(std::string_view text, PathUse use, const PathContext& context);
DosResult<ParsedPattern> ParseDosPattern(std::string_view text, const PathContext& context);

}  // namespace pc
