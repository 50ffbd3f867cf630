// The machine the installer's own code runs on in the fuzz targets: diskette drive A: holding the
// installation disk and fixed disk C:, both host directories rebuilt before every input, with a
// link in C:\ that leads into the sentinel beside them (see host_drives.h).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "host_drives.h"
#include "installer/run_ends.h"
#include "pc/config.h"
#include "pc/dos/file_system.h"
#include "pc/dos/kernel.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "support/drive_config.h"

namespace fuzz {

// The file the program looks for to know its installation disk is in the drive.
constexpr const char* kProgramFile = "INSTMENU.EXE";

class InstallerSandbox : public HostDrives {
 public:
  // Empties both drives and gives them their fixed contents: the program file on A:, the link
  // out of C:, and the given directories on C: (host names as DOS shows them).
  void Reset(std::initializer_list<const char*> directoriesOnC = {}) {
    machine_.reset();
    Clear();
    WriteHostFile(a() / kProgramFile, "program");
    fs::create_directory_symlink("../outside", c() / "OUT");
    for (const char* directory : directoriesOnC) fs::create_directories(c() / directory);
  }

  // Boots the machine. The keys given are typed one at a time, each once the program waits for
  // one, so that none is lost to a test for Esc; a wait after the last ends the run with
  // pc::KeyboardExhausted, as no user is there to press one.
  pc::Machine& Boot(std::vector<uint16_t> keys = {}) {
    keys_ = std::move(keys);
    pc::MachineConfig config;
    config.drives = {testsupport::Diskette('A', {testsupport::Disk(a(), "FUZZ")}),
                     testsupport::Fixed('C', c())};
    config.video = pc::VideoKind::None;
    machine_.reset();
    machine_ = std::make_unique<pc::Machine>(config);
    machine_->hooks().consoleWrite = [](int, std::string_view) {};
    machine_->hooks().keyboardEmpty = [this](bool idle, bool) {
      if (!idle || !machine_->keyboard().empty()) return;
      if (keys_.empty()) throw pc::KeyboardExhausted{};
      machine_->keyboard().Push(keys_.front());
      keys_.erase(keys_.begin());
    };
    return *machine_;
  }

  // Runs code on the installer screen. The program's own end (a fatal error included) and a
  // wait for a key nobody presses are normal ends; true when the code came back. Whichever way,
  // what the code changed is then committed to the host, so that every change it made is held to
  // the checks (a run whose keys run out would save nothing).
  bool Run(const std::function<void()>& code) {
    bool returned = false;
    try {
      SetUpScreen();
      code();
      returned = true;
    } catch (const pc::ProgramExit&) {
    } catch (const pc::KeyboardExhausted&) {
    }
    machine_->dos().files().CommitChanges();
    return returned;
  }

 private:
  std::unique_ptr<pc::Machine> machine_;
  std::vector<uint16_t> keys_;
};

inline InstallerSandbox& TheSandbox() {
  static InstallerSandbox sandbox;
  return sandbox;
}

}  // namespace fuzz
