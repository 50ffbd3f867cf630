#include "host/status_line.h"

#include <algorithm>
#include <filesystem>
#include <numeric>

#include "host/code_page_437.h"
#include "pc/dos/file_system.h"
#include "pc/dos/kernel.h"
#include "pc/machine.h"

namespace host {

namespace {

constexpr int kLeadingBlanks = 1;
constexpr int kTrailingBlanks = 1;
constexpr int kRightGap = 2;  // the least room between the drives and the right part
// A name is cut no shorter than this (its ellipsis included) to make room for a note.
constexpr int kLeastName = 8;

// One drive's status in three parts; only the name may be cut.
struct DriveParts {
  std::u32string head;  // "A: "
  std::u32string name;
  std::u32string tail;  // " [ZOLT2] 2/3", or "(empty)"
};

DriveParts PartsOf(const DisketteDrive& drive, Charset charset) {
  DriveParts parts;
  parts.head = HostText(std::string(1, drive.letter) + ": ", charset);
  if (drive.inserted < 0 || drive.inserted >= int(drive.media.size())) {
    parts.tail = HostText("(empty)", charset);
    return parts;
  }
  const DisketteMedium& medium = drive.media[size_t(drive.inserted)];
  parts.name = HostText(medium.name, charset);
  std::string tail;
  if (!medium.label.empty()) tail += " [" + medium.label + "]";
  if (!medium.note.empty()) tail += " (" + medium.note + ")";
  if (!drive.fixed)
    tail += " " + std::to_string(drive.inserted + 1) + "/" + std::to_string(drive.media.size());
  parts.tail = HostText(tail, charset);
  return parts;
}

// Shares room columns among names that want wants columns each: none gets more than it wants,
// and what one leaves goes to the others.
std::vector<int> ShareOut(const std::vector<int>& wants, int room) {
  std::vector<int> given(wants.size(), 0);
  std::vector<size_t> order(wants.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return wants[a] < wants[b]; });
  size_t left = order.size();
  for (size_t i : order) {
    const int share = left > 0 ? std::max(0, room) / int(left) : 0;
    given[i] = std::min(wants[i], share);
    room -= given[i];
    --left;
  }
  return given;
}

}  // namespace

std::vector<DisketteDrive> DisketteDrives(pc::Machine& machine) {
  const pc::DosFileSystem& files = machine.dos().files();
  std::vector<DisketteDrive> drives;
  for (bool fixed : {false, true}) {
    for (char letter : files.DriveLetters()) {
      if (files.IsDiskette(letter) == fixed) continue;
      DisketteDrive drive;
      drive.letter = letter;
      drive.fixed = fixed;
      drive.inserted = files.InsertedMedium(letter);
      bool noted = false;
      for (int i = 0; i < files.MediaCount(letter); ++i) {
        const std::optional<pc::MediumInfo> info = files.DescribeMedium(letter, i);
        drive.media.push_back(info ? MediumAt(info->hostName, Cp437ToUtf8(info->label), info->note)
                                   : DisketteMedium{});
        noted = noted || (info && info->note == "read-only file");
      }
      if (!fixed || noted) drives.push_back(std::move(drive));
    }
  }
  return drives;
}

DisketteMedium MediumAt(std::string_view hostPath, std::string_view label, std::string_view note) {
  const std::filesystem::path path(hostPath);
  std::string name = path.filename().string();
  if (name.empty()) name = path.parent_path().filename().string();
  if (name.empty()) name = std::string(hostPath);
  return DisketteMedium{name, std::string(label), std::string(note)};
}

std::string MediumName(const DisketteMedium& medium) {
  std::string name = medium.name;
  if (!medium.label.empty()) name += " [" + medium.label + "]";
  if (!medium.note.empty()) name += " (" + medium.note + ")";
  return name;
}

std::string DriveStatus(const DisketteDrive& drive) {
  std::string text = std::string(1, drive.letter) + ": ";
  if (drive.inserted < 0 || drive.inserted >= int(drive.media.size())) return text + "(empty)";
  if (drive.fixed) return text + MediumName(drive.media[size_t(drive.inserted)]);
  return text + MediumName(drive.media[size_t(drive.inserted)]) + " " +
         std::to_string(drive.inserted + 1) + "/" + std::to_string(drive.media.size());
}

std::string StatusLineText(const std::vector<DisketteDrive>& drives) {
  std::string text;
  for (const DisketteDrive& drive : drives) {
    if (!text.empty()) text += kStatusSeparator;
    text += DriveStatus(drive);
  }
  return text;
}

StatusLineLayout LayStatusLine(const std::vector<DisketteDrive>& drives, std::string_view right,
                               int width, Charset charset) {
  std::vector<DriveParts> parts;
  for (const DisketteDrive& drive : drives) parts.push_back(PartsOf(drive, charset));
  const int separators = parts.empty() ? 0 : int(parts.size() - 1) * int(kStatusSeparator.size());
  int fixed = separators, leastNames = 0;
  std::vector<int> wants;
  for (const DriveParts& p : parts) {
    fixed += TextWidth(p.head) + TextWidth(p.tail);
    wants.push_back(TextWidth(p.name));
    leastNames += std::min(kLeastName, wants.back());
  }
  const int inner = std::max(0, width - kLeadingBlanks - kTrailingBlanks);
  const int drivesLeast = fixed + leastNames;

  // The drives come first; the right part has what they leave at their shortest.
  const int rightRoom = inner - (parts.empty() ? 0 : drivesLeast + kRightGap);
  std::u32string rightText = FitText(HostText(right, charset), rightRoom, charset);
  const int rightWidth = TextWidth(rightText);
  const int nameRoom = inner - fixed - (rightWidth > 0 ? rightWidth + kRightGap : 0);
  const std::vector<int> given = ShareOut(wants, nameRoom);

  std::u32string line(size_t(kLeadingBlanks), U' ');
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) line += HostText(kStatusSeparator, charset);
    line += parts[i].head + FitText(parts[i].name, given[i], charset) + parts[i].tail;
  }
  // Only drives that cannot fit even at their shortest get here; the line is cut as a whole.
  const int drivesEnd = width - kTrailingBlanks - (rightWidth > 0 ? rightWidth + kRightGap : 0);
  if (TextWidth(line) > drivesEnd) line = FitText(line, std::max(0, drivesEnd), charset);

  StatusLineLayout layout;
  layout.rightColumn = std::max(0, width - kTrailingBlanks - rightWidth);
  layout.rightWidth = rightWidth;
  line.append(size_t(std::max(0, layout.rightColumn - TextWidth(line))), U' ');
  line += rightText;
  line.append(size_t(std::max(0, width - TextWidth(line))), U' ');
  layout.text = std::move(line);
  return layout;
}

}  // namespace host
