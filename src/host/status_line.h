// The host's line below the virtual screen: what each diskette drive holds, so the user always
// knows which diskette is "in" the drive, and the key that changes it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/display_text.h"

namespace pc {
class Machine;
}

namespace host {

// A medium as the user knows it: the last part of its host path, its volume label, and a note
// about it ("writable", "read-only file").
struct DisketteMedium {
  std::string name;       // as the host names it (UTF-8 as far as the host's names are)
  std::string label;      // UTF-8; empty when the medium has none
  std::string note = {};  // empty when there is nothing to say
  bool operator==(const DisketteMedium&) const = default;
};

// The media a diskette drive can hold, in swap order, and which one is in it. A fixed disk that is
// an image with a note to show (a read-only host file) comes as one too, marked fixed: it is
// shown, never changed.
struct DisketteDrive {
  char letter = 'A';
  int inserted = -1;  // index into media, -1 when the drive is empty
  std::vector<DisketteMedium> media;
  bool fixed = false;
  bool operator==(const DisketteDrive&) const = default;
};

// The diskette drives of the machine, A: first, then the fixed disks with a note. Volume labels
// are read as DOS keeps them, in code page 437.
std::vector<DisketteDrive> DisketteDrives(pc::Machine& machine);

// The medium at hostPath with that label (UTF-8) and note.
DisketteMedium MediumAt(std::string_view hostPath, std::string_view label,
                        std::string_view note = "");

// "Program Disk 2 [ZOLT2]", "disk1.img [ZOLT1] (writable)": the name, then the label in brackets
// when there is one, then the note in parentheses.
std::string MediumName(const DisketteMedium& medium);

// "A: Program Disk 2 [ZOLT2] 2/3" for a drive with a medium in it, "A: (empty)" otherwise;
// "C: disk.img (read-only file)" for a fixed disk.
std::string DriveStatus(const DisketteDrive& drive);

// Every drive's status, separated by kStatusSeparator, however long.
std::string StatusLineText(const std::vector<DisketteDrive>& drives);

// The status line laid out in width columns: a blank, every drive's status, and the right part
// (a note, or the key's hint) at the right end before a blank. Names give way first, each cut
// with an ellipsis that keeps its label and the drive's count, so every drive is always shown;
// then the right part is cut, down to what the drives leave with names of a few characters.
struct StatusLineLayout {
  std::u32string text;  // exactly width columns
  int rightColumn = 0;  // where the right part starts
  int rightWidth = 0;
};
StatusLineLayout LayStatusLine(const std::vector<DisketteDrive>& drives, std::string_view right,
                               int width, Charset charset);

constexpr std::string_view kStatusSeparator = "   ";
// Names the host's key on the status line, at its right end.
constexpr std::string_view kPickerHint = "F12: change diskette";

}  // namespace host
