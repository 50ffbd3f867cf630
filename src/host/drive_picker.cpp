#include "host/drive_picker.h"

#include <algorithm>

#include "host/bios_keys.h"

namespace host {

DrivePicker::DrivePicker(const std::vector<DisketteDrive>& drives) {
  size_t most = 0;
  for (const DisketteDrive& drive : drives) most = std::max(most, drive.media.size());
  const size_t digits = std::to_string(most).size();
  bool found = false;
  for (const DisketteDrive& drive : drives) {
    // A fixed disk is only shown on the status line: it has nothing to put in or take out.
    if (drive.fixed) continue;
    const std::string prefix = std::string(1, drive.letter) + ": ";
    for (int i = 0; i <= int(drive.media.size()); ++i) {
      // The drive's media in swap order, then the empty drive.
      const bool empty = i == int(drive.media.size());
      const int medium = empty ? -1 : i;
      const bool inserted = drive.inserted == medium;
      Entry entry{drive.letter, medium, prefix + (inserted ? kInsertedMark : kOtherMark),
                  "",           "",     inserted};
      if (empty) {
        entry.head += "(empty)";
      } else {
        const std::string number = std::to_string(i + 1);
        entry.head += std::string(digits - number.size(), ' ') + number + " ";
        const DisketteMedium& m = drive.media[size_t(i)];
        entry.name = m.name;
        if (!m.label.empty()) entry.tail = " [" + m.label + "]";
      }
      if (inserted && !found) {
        selected_ = int(entries_.size());
        found = true;
      }
      entries_.push_back(std::move(entry));
    }
  }
}

DrivePicker::Outcome DrivePicker::Key(uint16_t word) {
  const int last = int(entries_.size()) - 1;
  switch (word) {
    case keys::kUp:
      selected_ = std::max(0, selected_ - 1);
      return Outcome::Stay;
    case keys::kDown:
      selected_ = std::min(last, selected_ + 1);
      return Outcome::Stay;
    case keys::kPgUp:
      selected_ = std::max(0, selected_ - kPageStep);
      return Outcome::Stay;
    case keys::kPgDn:
      selected_ = std::min(last, selected_ + kPageStep);
      return Outcome::Stay;
    case keys::kHome:
      selected_ = 0;
      return Outcome::Stay;
    case keys::kEnd:
      selected_ = std::max(0, last);
      return Outcome::Stay;
    case keys::kEnter:
      return entries_.empty() ? Outcome::Close : Outcome::Choose;
    case keys::kEsc:
      return Outcome::Close;
    default:
      return Outcome::Stay;
  }
}

DrivePicker::Choice DrivePicker::chosen() const {
  const Entry& entry = entries_[size_t(selected_)];
  return Choice{entry.letter, entry.medium};
}

int DrivePicker::FirstShown(int rows) const {
  const int count = int(entries_.size());
  if (rows <= 0 || count <= rows) return 0;
  return std::clamp(selected_ - rows / 2, 0, count - rows);
}

}  // namespace host
