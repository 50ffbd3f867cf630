// A virtual PC for tests: diskette drive A: with one medium (a temporary directory labelled
// "DISK 1"), fixed disk C: (a temporary directory), DOS 5, started from A:. Tests adjust `config`
// and then Boot(); Boot() again starts a fresh machine on the same drives.
#pragma once

#include <memory>
#include <string>

#include "pc/config.h"
#include "pc/machine.h"
#include "support/temp_dir.h"

namespace testsupport {

struct TestMachine {
  TempDir diskette;
  TempDir disk;
  pc::MachineConfig config;
  std::unique_ptr<pc::Machine> machine;
  std::string console;  // what the program wrote to handles 1 and 2

  TestMachine();

  // The drive with this letter, added to the configuration when there is none.
  pc::DriveConfig& drive(char letter);
  pc::Machine& Boot();
};

}  // namespace testsupport
