#include "host/status_line.h"

#include <filesystem>

#include "host/utf8.h"
#include "pc/dos/file_system.h"
#include "pc/dos/kernel.h"
#include "pc/machine.h"

namespace host {

namespace {

constexpr char32_t kFirstPrintable = 0x20;
constexpr char32_t kDelete = 0x7F;
constexpr char32_t kFirstNonControl = 0xA0;  // C1 controls run from 80h to 9Fh
constexpr char32_t kStandIn = '?';

bool IsControl(char32_t c) {
  return c < kFirstPrintable || (c >= kDelete && c < kFirstNonControl);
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
        drive.media.push_back(info ? MediumName(info->hostName, info->label, info->note)
                                   : std::string());
        noted = noted || (info && info->note == "read-only file");
      }
      if (!fixed || noted) drives.push_back(std::move(drive));
    }
  }
  return drives;
}

std::string MediumName(std::string_view hostPath, std::string_view label,
                       std::string_view note) {
  const std::filesystem::path path(hostPath);
  std::string name = path.filename().string();
  if (name.empty()) name = path.parent_path().filename().string();
  if (name.empty()) name = std::string(hostPath);
  if (!label.empty()) name += " [" + std::string(label) + "]";
  if (!note.empty()) name += " (" + std::string(note) + ")";
  return name;
}

std::string DriveStatus(const DisketteDrive& drive) {
  std::string text = std::string(1, drive.letter) + ": ";
  if (drive.inserted < 0 || drive.inserted >= int(drive.media.size())) return text + "(empty)";
  if (drive.fixed) return text + drive.media[size_t(drive.inserted)];
  return text + drive.media[size_t(drive.inserted)] + " " + std::to_string(drive.inserted + 1) +
         "/" + std::to_string(drive.media.size());
}

std::string StatusLineText(const std::vector<DisketteDrive>& drives) {
  std::string text;
  for (const DisketteDrive& drive : drives) {
    if (!text.empty()) text += kStatusSeparator;
    text += DriveStatus(drive);
  }
  return text;
}

std::u32string ShowableText(std::string_view utf8) {
  std::u32string out;
  Utf8Decoder decoder;
  for (size_t i = 0; i < utf8.size();) {
    const Utf8Decoder::Step step = decoder.Feed(uint8_t(utf8[i]));
    if (!step.reprocess) ++i;
    if (step.codePoint) out += IsControl(*step.codePoint) ? kStandIn : *step.codePoint;
  }
  if (decoder.pending()) out += Utf8Decoder::kReplacement;
  return out;
}

}  // namespace host
