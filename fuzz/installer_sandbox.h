// The machine the installer's own code runs on in the fuzz targets: diskette drive A: holding the
// installation disk and fixed disk C:, both host directories rebuilt before every input, and a
// sentinel directory beside them that a link in C:\ leads into. Whatever names an input holds,
// nothing beside the drives may be created and nothing in the sentinel may change.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_check.h"
#include "installer/run_ends.h"
#include "pc/config.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "support/temp_dir.h"

namespace fuzz {

namespace fs = std::filesystem;

// The file the program looks for to know its installation disk is in the drive.
constexpr const char* kProgramFile = "INSTMENU.EXE";

inline void WriteHostFile(const fs::path& path, const std::string& contents) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

inline std::string ReadHostFile(const fs::path& path) {
  std::ostringstream out;
  out << std::ifstream(path, std::ios::binary).rdbuf();
  return out.str();
}

class InstallerSandbox {
 public:
  InstallerSandbox() {
    fs::create_directories(outside() / "deeper");
    WriteHostFile(outside() / "secret.txt", "secret");
    WriteHostFile(outside() / "deeper" / "KEEP.TXT", "keep");
    outsideBefore_ = Take(outside());
  }

  fs::path a() const { return dir_.path() / "a"; }
  fs::path c() const { return dir_.path() / "c"; }
  fs::path outside() const { return dir_.path() / "outside"; }

  // Empties both drives and gives them their fixed contents: the program file on A:, the link
  // out of C:, and the given directories on C: (host names as DOS shows them).
  void Reset(std::initializer_list<const char*> directoriesOnC = {}) {
    machine_.reset();
    for (const fs::path& drive : {a(), c()}) {
      if (!fs::exists(drive)) continue;
      for (const fs::directory_entry& entry : fs::recursive_directory_iterator(drive))
        if (!entry.is_symlink())
          fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
      fs::remove_all(drive);
    }
    fs::create_directories(a());
    fs::create_directories(c());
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
    pc::DriveConfig driveA;
    driveA.letter = 'A';
    driveA.kind = pc::DriveKind::Diskette;
    driveA.media = {pc::MediumConfig{a(), "FUZZ"}};
    pc::DriveConfig driveC;
    driveC.letter = 'C';
    driveC.kind = pc::DriveKind::Fixed;
    driveC.hostDir = c();
    config.drives = {driveA, driveC};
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
  // wait for a key nobody presses are normal ends; true when the code came back.
  bool Run(const std::function<void()>& code) {
    try {
      SetUpScreen();
      code();
      return true;
    } catch (const pc::ProgramExit&) {
    } catch (const pc::KeyboardExhausted&) {
    }
    return false;
  }

  void Check() const {
    std::set<std::string> beside;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_.path()))
      beside.insert(entry.path().filename().string());
    Require(beside == std::set<std::string>{"a", "c", "outside"},
            "nothing is created beside the drives");
    Require(Take(outside()) == outsideBefore_, "nothing outside the drives changes");
  }

 private:
  // Host entries as they stand: type, size, permissions, time and contents; links not followed.
  using Snapshot = std::map<std::string, std::string>;

  static std::string Describe(const fs::path& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return "gone";
    std::ostringstream out;
    out << info.st_mode << ' ' << info.st_size << ' ' << info.st_mtim.tv_sec << '.'
        << info.st_mtim.tv_nsec;
    if (S_ISREG(info.st_mode)) out << ' ' << ReadHostFile(path);
    return out.str();
  }

  static Snapshot Take(const fs::path& root) {
    Snapshot snapshot;
    snapshot["."] = Describe(root);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
      snapshot[fs::relative(entry.path(), root).string()] = Describe(entry.path());
    return snapshot;
  }

  testsupport::TempDir dir_;
  Snapshot outsideBefore_;
  std::unique_ptr<pc::Machine> machine_;
  std::vector<uint16_t> keys_;
};

inline InstallerSandbox& TheSandbox() {
  static InstallerSandbox sandbox;
  return sandbox;
}

}  // namespace fuzz
