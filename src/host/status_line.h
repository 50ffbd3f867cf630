// The host's line below the virtual screen: what each diskette drive holds, so the user always
// knows which diskette is "in" the drive, and the key that changes it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pc {
class Machine;
}

namespace host {

// The media a diskette drive can hold, in swap order, and which one is in it. A fixed disk that is
// an image with a note to show (a read-only host file) comes as one too, marked fixed: it is
// shown, never changed.
struct DisketteDrive {
  char letter = 'A';
  int inserted = -1;               // index into media, -1 when the drive is empty
  std::vector<std::string> media;  // each as MediumName shows it
  bool fixed = false;
  bool operator==(const DisketteDrive&) const = default;
};

// The diskette drives of the machine, A: first, then the fixed disks with a note.
std::vector<DisketteDrive> DisketteDrives(pc::Machine& machine);

// A medium as the user knows it: the last part of its host path, then its volume label in
// brackets when it has one, then a note in parentheses ("Program Disk 2 [ZOLT2]",
// "disk1.img [ZOLT1] (writable)").
std::string MediumName(std::string_view hostPath, std::string_view label,
                       std::string_view note = "");

// "A: Program Disk 2 [ZOLT2] 2/3" for a drive with a medium in it, "A: (empty)" otherwise;
// "C: disk.img (read-only file)" for a fixed disk.
std::string DriveStatus(const DisketteDrive& drive);

// Every drive's status, separated by kStatusSeparator.
std::string StatusLineText(const std::vector<DisketteDrive>& drives);

// Host text (UTF-8 from file names and labels) made safe to draw: control characters, which a
// terminal would obey, become '?', and bytes that are no UTF-8 become U+FFFD.
std::u32string ShowableText(std::string_view utf8);

constexpr std::string_view kStatusSeparator = "   ";
// Names the host's key on the status line, at its right end.
constexpr std::string_view kPickerHint = "F12: media";

}  // namespace host
