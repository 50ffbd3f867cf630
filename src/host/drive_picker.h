// The host's media picker: a list of every medium of every diskette drive, and "(empty)" for
// each drive, from which the user puts a medium in or takes it out. It only decides; the front
// end draws it over the screen and carries the choice out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/status_line.h"

namespace host {

class DrivePicker {
 public:
  struct Entry {
    char letter;
    int medium;  // index into the drive's media, -1 to empty the drive
    // What the entry shows: "A: * 12 " (the numbers of all entries aligned) or "A:   (empty)",
    // then the medium's name, then " [LABEL]". Only the name may be cut.
    std::string head, name, tail;
    bool inserted;  // what the drive holds now
    std::string text() const { return head + name + tail; }
  };
  struct Choice {
    char letter;
    int medium;
    bool operator==(const Choice&) const = default;
  };
  enum class Outcome { Stay, Close, Choose };

  // Starts on what the first drive holds now.
  explicit DrivePicker(const std::vector<DisketteDrive>& drives);

  // A BIOS key word: Up, Down, Home, End, PgUp and PgDn move, Enter chooses, Esc closes.
  Outcome Key(uint16_t word);
  // The entry Enter chose.
  Choice chosen() const;

  const std::vector<Entry>& entries() const { return entries_; }
  int selected() const { return selected_; }
  // The first entry shown when at most rows fit, keeping the selected one in view.
  int FirstShown(int rows) const;

  static constexpr const char* kTitle = " Diskette drives ";
  static constexpr const char* kHint = " Enter: put in   Esc: close ";
  // Marks the medium a drive holds now.
  static constexpr const char* kInsertedMark = "* ";
  static constexpr const char* kOtherMark = "  ";
  static constexpr int kPageStep = 8;

 private:
  std::vector<Entry> entries_;
  int selected_ = 0;
};

}  // namespace host
