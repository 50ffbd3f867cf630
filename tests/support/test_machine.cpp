/*
 * Sets up a two-drive configuration on temporary directories and boots machines from it,
 * collecting their console output.
 */
#include "support/test_machine.h"

#include <string_view>

#include "support/drive_config.h"

namespace testsupport {

TestMachine::TestMachine() {
  config.drives = {Diskette('A', {Disk(diskette.path(), "DISK 1")}), Fixed('C', disk.path())};
}

// Adding a drive may move the others, so references returned earlier may no longer hold.
pc::DriveConfig& TestMachine::drive(char letter) {
  for (pc::DriveConfig& d : config.drives)
    if (d.letter == letter) return d;
  config.drives.push_back(pc::DriveConfig{});
  config.drives.back().letter = letter;
  return config.drives.back();
}

pc::Machine& TestMachine::Boot() {
  // The old machine is destroyed before its successor is built on the same drives; console keeps
  // its text.
  machine.reset();
  machine = std::make_unique<pc::Machine>(config);
  machine->hooks().consoleWrite = [this](int, std::string_view bytes) { console += bytes; };
  return *machine;
}

}  // namespace testsupport
