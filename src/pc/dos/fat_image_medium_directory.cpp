#include "pc/dos/fat_image_medium_directory.h"

#include <algorithm>

#include "pc/dos/dos_names.h"
#include "pc/dos/fat_image_medium_boot.h"

namespace pc {

namespace {

// Where a directory entry keeps its fields.
constexpr size_t kAttributeAt = 11;
constexpr size_t kTimeAt = 22;
constexpr size_t kDateAt = 24;
constexpr size_t kFirstClusterAt = 26;
constexpr size_t kSizeAt = 28;

// The first name byte marks free slots.
constexpr uint8_t kEndMark = 0x00;
constexpr uint8_t kDeletedMark = 0xE5;
// A name that really begins with E5h keeps 05h there instead.
constexpr uint8_t kEscapedE5 = 0x05;
constexpr uint8_t kDotEntryMark = '.';

// A long-name entry carries these four bits, which no real entry has together.
constexpr uint8_t kLongNameAttributes =
    kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrVolumeLabel;
constexpr uint8_t kEntryAttributes = kAttrSettable | kAttrDirectory;

uint16_t Word(std::span<const uint8_t> b, size_t at) {
  return uint16_t(b[at] | b[at + 1] << 8);
}

uint32_t DoubleWord(std::span<const uint8_t> b, size_t at) {
  return uint32_t(Word(b, at)) | uint32_t(Word(b, at + 2)) << 16;
}

FcbName NameField(std::span<const uint8_t> slot) {
  FcbName name;
  std::copy_n(slot.begin(), kFcbNameLength, name.begin());
  if (uint8_t(name[0]) == kEscapedE5) name[0] = char(kDeletedMark);
  return name;
}

std::string LabelText(const FcbName& field) {
  std::string text(field.begin(), field.end());
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace

FatDirectory DecodeDirectory(std::span<const uint8_t> bytes, bool root) {
  FatDirectory dir;
  size_t slots = bytes.size() / kDirectoryEntryBytes;
  for (size_t i = 0; i < slots; ++i) {
    std::span<const uint8_t> slot = bytes.subspan(i * kDirectoryEntryBytes, kDirectoryEntryBytes);
    if (slot[0] == kEndMark) {
      dir.ended = true;
      break;
    }
    uint8_t attributes = slot[kAttributeAt];
    if (slot[0] == kDeletedMark || slot[0] == kDotEntryMark) continue;
    if ((attributes & kLongNameAttributes) == kLongNameAttributes) continue;
    DosDateTime stamp{Word(slot, kDateAt), Word(slot, kTimeAt)};
    if (attributes & kAttrVolumeLabel) {
      if (root && !dir.label) dir.label = FatVolumeLabel{LabelText(NameField(slot)), stamp};
      continue;
    }
    std::optional<std::string> name = DosNameOfHostName(FromFcbName(NameField(slot)));
    if (!name) continue;
    FatDirectoryEntry e;
    e.entry.name = *name;
    e.entry.directory = attributes & kAttrDirectory;
    e.entry.attributes = attributes & kEntryAttributes;
    e.entry.size = e.entry.directory ? 0 : DoubleWord(slot, kSizeAt);
    e.entry.stamp = stamp;
    e.firstCluster = Word(slot, kFirstClusterAt);
    e.slot = i;
    dir.byName.emplace(e.entry.name, dir.entries.size());
    dir.entries.push_back(std::move(e));
  }
  return dir;
}

}  // namespace pc
