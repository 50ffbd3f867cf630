// A distribution of three labelled diskettes for the copy task and the self-test: drive A: holds
// one of them at a time (the first at boot), drive C: is the destination. The installation data
// describes the three diskettes with lower-case labels, as a data file may write them; tests add
// the files each diskette lists.
//
// DosCallHook lets a test act at an exact point of a copy (press Esc between two files, look at
// the screen while a file is opened) by running a function before chosen int 21h calls.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "crt/interrupts.h"
#include "installer/install_data.h"
#include "installer/installer_machine.h"
#include "pc/dos/kernel.h"
#include "pc/interface/dos_functions.h"
#include "pc/interface/interrupts.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "support/temp_dir.h"

namespace copytasktest {

constexpr char kDrive = 'A';
constexpr int kDiskettes = 3;
constexpr int kNoMedium = -1;
// The media as DOS reports their labels, and the installation's names for them.
constexpr const char* kMediumLabels[kDiskettes] = {"PROGRAM 1", "ZOLT2", "ZOLT3"};
constexpr const char* kDataLabels[kDiskettes] = {"program 1", "zolt2", "zolt3"};
constexpr const char* kDisketteNames[kDiskettes] = {"Program Disk 1", "Program Disk 2",
                                                    "Program Disk 3"};

// The int 21h calls tests wait for.
using pc::kDosFileTime;
using pc::kDosFindFirstFcb;
using pc::kDosOpen;
using pc::kDosRead;
constexpr uint8_t kSetFileTime = pc::kDosSetSubfunction;  // AL of function 57h

class DistributionMachine : public installertest::InstallerMachine {
 public:
  testsupport::TempDir disk2, disk3;

  DistributionMachine() {
    config.drives[0].media[0].label = kMediumLabels[0];
    config.drives[0].media.push_back(pc::MediumConfig{disk2.path(), kMediumLabels[1]});
    config.drives[0].media.push_back(pc::MediumConfig{disk3.path(), kMediumLabels[2]});
  }

  const testsupport::TempDir& disk(int index) const {
    return index == 0 ? a : index == 1 ? disk2 : disk3;
  }

  // Boots and describes the three diskettes, without files.
  InstallData& BootDistribution() {
    Boot();
    InstallData& data = GetInstallData();
    data.Diskettes.assign(kDiskettes, DisketteInfo{});
    data.DisketteCount = kDiskettes;
    for (int i = 0; i < kDiskettes; ++i) {
      std::snprintf(data.Diskettes[i].Name, sizeof data.Diskettes[i].Name, "%s", kDisketteNames[i]);
      std::snprintf(data.Diskettes[i].VolumeLabel, sizeof data.Diskettes[i].VolumeLabel, "%s",
                    kDataLabels[i]);
    }
    return data;
  }

  // Writes a file on a diskette and lists it there.
  void AddRequired(int diskette, const std::string& name, const std::string& bytes,
                   const std::string& destName = "") {
    disk(diskette).Write(name, bytes);
    GetInstallData().Diskettes[size_t(diskette)].RequiredFiles.push_back({name, destName});
  }
  void AddOptional(int diskette, const std::string& name, const std::string& bytes) {
    disk(diskette).Write(name, bytes);
    GetInstallData().Diskettes[size_t(diskette)].OptionalFiles.push_back({name, ""});
  }

  void Insert(int medium) { machine().dos().InsertMedium(kDrive, medium); }

  // The whole screen, one line per row, blanks at the row ends dropped.
  std::string Screen() const {
    std::string text;
    for (int row = 0; row < installertest::kRows; ++row) text += Row(row) + "\n";
    return text;
  }

  // When the program next waits for a key: checks that the screen shows every one of lines, puts
  // medium into the drive (kNoMedium empties it, kKeepMedium leaves it) and presses key.
  void AnswerWhenWaiting(std::vector<std::string> lines, uint16_t key, int medium = kKeepMedium) {
    WhenWaiting([this, expected = std::move(lines), key, medium] {
      for (const std::string& line : expected) EXPECT_TRUE(Shows(line)) << line << "\n" << Screen();
      if (medium != kKeepMedium) Insert(medium);
      Press({key});
    });
  }

  static constexpr int kKeepMedium = -2;
};

// Runs before() ahead of every int 21h call the program makes while the hook lives.
class DosCallHook {
 public:
  DosCallHook(pc::Machine& machine, std::function<void(pc::Regs&)> before)
      : machine_(machine), before_(std::move(before)) {
    original_ = machine.ReadVector(pc::kDosInterrupt);
    machine.WriteVector(pc::kDosInterrupt,
                        machine.RegisterCallback([this](pc::Regs& regs) { Forward(regs); }));
  }
  ~DosCallHook() { machine_.WriteVector(pc::kDosInterrupt, original_); }

  // The text a DS:DX call points at (a path).
  std::string PathOf(const pc::Regs& regs) const {
    return machine_.memory().ReadString(pc::FarPtr{regs.ds, regs.dx}.Linear());
  }

 private:
  void Forward(pc::Regs& regs) {
    before_(regs);
    const pc::FarPtr self = machine_.ReadVector(pc::kDosInterrupt);
    machine_.WriteVector(pc::kDosInterrupt, original_);
    machine_.Int86(pc::kDosInterrupt, regs);
    machine_.WriteVector(pc::kDosInterrupt, self);
  }

  pc::Machine& machine_;
  std::function<void(pc::Regs&)> before_;
  pc::FarPtr original_;
};

}  // namespace copytasktest
