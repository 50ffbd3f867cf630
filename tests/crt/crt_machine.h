// A booted machine for the run-time library's tests: drive A: holds a diskette (a temporary
// directory), drive C: is a temporary fixed disk, and the program runs from A:.
#pragma once

#include <memory>
#include <string>

#include "pc/config.h"
#include "pc/machine.h"
#include "support/drive_config.h"
#include "support/temp_dir.h"

namespace crt::test {

struct CrtMachine {
  testsupport::TempDir diskette;
  testsupport::TempDir disk;
  std::unique_ptr<pc::Machine> machine;
  std::string console;  // what the program wrote to handles 1 and 2

  explicit CrtMachine(uint16_t dosVersion = 500, uint64_t capacityC = 0) {
    Boot([&](pc::MachineConfig& config) {
      config.dosVersion = dosVersion;
      config.drives[1].capacity = capacityC;
    });
  }

  template <class Adjust>
  void Boot(Adjust adjust) {
    pc::MachineConfig config;
    config.drives = {testsupport::Diskette('A', {testsupport::Disk(diskette.path(), "DISK 1")}),
                     testsupport::Fixed('C', disk.path())};
    adjust(config);
    machine.reset();
    machine = std::make_unique<pc::Machine>(config);
    machine->hooks().consoleWrite = [this](int, std::string_view bytes) { console += bytes; };
  }
};

}  // namespace crt::test
