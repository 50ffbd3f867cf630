// The values of the host's command-line options, each checked and turned into what the machine
// configuration holds. Every function throws UsageError with a message for the user.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pc/config.h"

namespace host {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A diskette: DIR, LABEL=DIR (a directory with a volume label) or a FAT image file. The path is
// made absolute, so that nothing depends on the host's current directory later. A diskette is
// write-protected unless a '+' comes before it (+DIR, +LABEL=DIR, +IMAGE).
pc::MediumConfig ParseMedium(std::string_view text);

// A fixed disk: a host directory, or a FAT hard-disk image file, IMAGE (a whole FAT12/FAT16
// volume, or the first FAT12/FAT16 primary partition of its MBR) or IMAGE@N (primary partition
// N). An image that holds no such volume is a usage error that says what it holds; what names
// the option in the messages.
struct FixedDisk {
  std::filesystem::path dir;
  std::optional<pc::MediumConfig> image;
};
FixedDisk ParseFixedDisk(std::string_view text, std::string_view what);

// A host directory that exists, made absolute; what names the option in the message.
std::filesystem::path ExistingDirectory(std::string_view text, std::string_view what);

struct DriveAssignment {
  char letter;  // upper case
  FixedDisk disk;
};
// --drive X=DISK, for the further fixed disks D: to Z:.
DriveAssignment ParseDriveAssignment(std::string_view text);

struct DriveCapacity {
  char letter;  // upper case
  uint64_t bytes;
};
// --capacity X=SIZE.
DriveCapacity ParseDriveCapacity(std::string_view text);

// A size in bytes: digits with an optional K (1024) or M (1024 x 1024), not zero.
uint64_t ParseSize(std::string_view text);

pc::VideoKind ParseVideoKind(std::string_view text);
// The names --video accepts, in the order the help lists them.
std::string VideoKindNames();

// "5.00", "3.30" or "2.11" as major x 100 + minor.
uint16_t ParseDosVersion(std::string_view text);

// --set NAME=VALUE on the virtual DOS's environment, as DOS's SET does it: the name in upper
// case replaces a variable of that name, and an empty value removes it. The text is UTF-8 and
// goes to DOS in code page 437.
void ApplyEnvironmentSetting(std::vector<std::string>& environment, std::string_view text);

// The command tail DOS passes in the PSP: the arguments, each after a blank, in code page 437.
std::string BuildCommandTail(const std::vector<std::string>& arguments);

// The PSP holds at most this many characters of command tail (and its closing CR).
constexpr size_t kMaxCommandTail = 126;
// A DOS volume label has at most 11 characters.
constexpr size_t kMaxVolumeLabel = 11;

}  // namespace host
