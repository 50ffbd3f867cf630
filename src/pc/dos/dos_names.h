// DOS file names: the 8.3 rules, device names, the 11-character directory form and wildcard
// matching.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/interface/dos_layout.h"

namespace pc {

// A location on a medium: the upper-case 8.3 names from the root down, without "." or "..".
using DosPath = std::vector<std::string>;

// A name as a directory entry holds it: base and extension, each padded with blanks.
using FcbName = std::array<char, kFcbNameLength>;

// ASCII letters in upper case; DOS compares names this way.
std::string DosUpper(std::string_view text);

// An 8.3 name without wildcards, in any letter case: 1-8 name characters, optionally a dot and
// 1-3 extension characters. "." and ".." are not names.
bool IsValidDosName(std::string_view name);

// Like IsValidDosName, but `?` and `*` are allowed; characters after a `*` in a field are
// ignored, so only the part up to the first `*` is held to the field's length.
bool IsValidDosPattern(std::string_view pattern);

// CON, NUL, AUX, PRN, COM1-COM4, LPT1-LPT3 and CLOCK$, with or without an extension.
bool IsDeviceName(std::string_view name);
bool IsNullDeviceName(std::string_view name);

// The DOS name under which a host directory entry is visible, or none when the host name is not
// a valid 8.3 name or names a device.
std::optional<std::string> DosNameOfHostName(std::string_view hostName);

// The directory form of a name or pattern; `*` fills the rest of its field with `?`. "." and
// ".." keep their dots in the base field, as in a directory's own entries.
FcbName ToFcbName(std::string_view name);
// "NAME.EXT" from the directory form; no dot when the extension is blank.
std::string FromFcbName(const FcbName& fcb);
// DOS wildcard matching over the directory form: `?` matches any character, blanks included.
bool FcbMatch(const FcbName& pattern, const FcbName& name);

// "SUB\FILE.TXT"; empty for the root.
std::string JoinDosPath(const DosPath& path);

}  // namespace pc
