// A virtual PC for the installer's tests: diskette drive A: holding the installation disk (a
// temporary directory with the program file), fixed disk C: (another), DOS 5, started from A:.
// Tests write the files they need, adjust `config`, Boot() and run the code under test; the
// program's console output is collected, and the text screen can be read back.
//
// When the program waits for a key and none is left, the next step given to WhenWaiting runs (it
// may look at the screen, change the disks and press keys); with no step left, or when the step
// pressed nothing, pc::KeyboardExhausted is thrown, so a test also sees a box that stayed open.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pc/config.h"
#include "pc/dos/file_system.h"
#include "pc/dos/kernel.h"
#include "pc/interface/bios_keys.h"
#include "pc/interface/video_bios.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/video/video.h"
#include "support/drive_config.h"
#include "support/temp_dir.h"

namespace installertest {

constexpr uint16_t kKeyEnter = pc::keys::kEnter;
constexpr uint16_t kKeyEsc = pc::keys::kEsc;

constexpr int kRows = pc::kTextRows;
constexpr int kColumns = pc::kTextColumns;
// Returned by RunToExit when the code came back instead of ending the program.
constexpr int kReturned = -1;

class InstallerMachine {
 public:
  testsupport::TempDir a;
  testsupport::TempDir c;
  pc::MachineConfig config;

  InstallerMachine() {
    config.drives = {testsupport::Diskette('A', {testsupport::Disk(a.path(), "PROGRAM 1")}),
                     testsupport::Fixed('C', c.path())};
    a.Write("INSTMENU.EXE", "program");
  }

  pc::Machine& Boot() {
    machine_.reset();
    machine_ = std::make_unique<pc::Machine>(config);
    machine_->hooks().consoleWrite = [this](int, std::string_view bytes) { console_ += bytes; };
    machine_->hooks().keyboardEmpty = [this](bool idle, bool) {
      if (!idle) return;
      if (!steps_.empty()) {
        const std::function<void()> step = std::move(steps_.front());
        steps_.erase(steps_.begin());
        step();
      }
      if (machine_->keyboard().empty()) throw pc::KeyboardExhausted{};
    };
    return *machine_;
  }
  pc::Machine& machine() { return *machine_; }

  // What the program wrote to its standard output and error, line ends as LF.
  const std::string& console() const { return console_; }

  void Press(std::initializer_list<uint16_t> keyWords) {
    for (uint16_t word : keyWords) machine_->keyboard().Push(word);
  }

  void WhenWaiting(std::function<void()> step) { steps_.push_back(std::move(step)); }

  // The status the program ended with, or kReturned when run came back. Either way the program
  // ended by itself, so its changes to the drives are saved, as at the end of a run.
  int RunToExit(const std::function<void()>& run) {
    int status = kReturned;
    try {
      run();
    } catch (const pc::ProgramExit& exit) {
      status = exit.status;
    }
    for (const pc::DriveCommit& commit : machine_->dos().files().CommitChanges())
      EXPECT_TRUE(commit.result.ok) << commit.result.failure;
    return status;
  }

  uint8_t Char(int row, int col) const { return machine_->memory().Read8(Cell(row, col)); }
  uint8_t Attr(int row, int col) const { return machine_->memory().Read8(Cell(row, col) + 1); }
  // One row of the shown screen, blanks at its end dropped.
  std::string Row(int row) const {
    std::string text;
    for (int col = 0; col < kColumns; ++col) text += char(Char(row, col));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  // Whether any row of the screen holds text.
  bool Shows(const std::string& text) const {
    for (int row = 0; row < kRows; ++row)
      if (Row(row).find(text) != std::string::npos) return true;
    return false;
  }

 private:
  uint32_t Cell(int row, int col) const {
    return machine_->video().Display().textBase + uint32_t(row * kColumns + col) * 2;
  }

  std::unique_ptr<pc::Machine> machine_;
  std::string console_;
  std::vector<std::function<void()>> steps_;
};

}  // namespace installertest
