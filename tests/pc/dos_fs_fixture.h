// Machines with host directories as drives, and int 21h calls with their strings placed in
// machine memory, for the tests of the kernel's file system.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pc/config.h"
#include "pc/dos/kernel.h"
#include "pc/dos/process.h"
#include "pc/interface/regs.h"
#include "pc/machine.h"
#include "support/drive_config.h"
#include "support/temp_dir.h"

namespace pc::fstest {

// Where tests put their strings and buffers: far above the program, below video memory.
constexpr uint16_t kScratch = 0x7000;
constexpr uint16_t kPathOffset = 0x0000;
constexpr uint16_t kSecondPathOffset = 0x0100;
constexpr uint16_t kDtaOffset = 0x0200;
constexpr uint16_t kFcbOffset = 0x0300;
constexpr uint16_t kBufferSegment = 0x8000;  // a whole 64 KB segment for transfers

constexpr uint16_t kCarry = kCarryFlag;

using testsupport::Disk;
using testsupport::Diskette;
using testsupport::Fixed;

// A machine plus the calls a program makes.
class Dos {
 public:
  explicit Dos(const MachineConfig& config) : machine_(std::make_unique<Machine>(config)) {
    machine_->dos().process().setDta(FarPtr{kScratch, kDtaOffset});
  }

  Machine& machine() { return *machine_; }
  Memory& memory() { return machine_->memory(); }

  Regs Call(uint8_t function, Regs r = {}) {
    r.setAh(function);
    machine_->Int86(0x21, r);
    return r;
  }
  // DS:DX = path.
  Regs Path(uint8_t function, const std::string& path, Regs r = {}) {
    Put(kPathOffset, path);
    r.ds = kScratch;
    r.dx = kPathOffset;
    return Call(function, r);
  }
  void Put(uint16_t offset, const std::string& text) {
    memory().WriteString(FarPtr{kScratch, offset}.Linear(), text);
  }

  // Returns the handle, or fails the test.
  uint16_t Open(const std::string& path, uint8_t mode = 2) {
    Regs r;
    r.setAl(mode);
    r = Path(0x3D, path, r);
    EXPECT_FALSE(r.carry()) << "open " << path << " error " << r.ax;
    return r.ax;
  }
  uint16_t Create(const std::string& path, uint16_t attributes = 0) {
    Regs r;
    r.cx = attributes;
    r = Path(0x3C, path, r);
    EXPECT_FALSE(r.carry()) << "create " << path << " error " << r.ax;
    return r.ax;
  }
  Regs Write(uint16_t handle, const std::string& bytes) {
    memory().WriteBlock(FarPtr{kBufferSegment, 0}.Linear(), bytes.data(), uint32_t(bytes.size()));
    Regs r;
    r.bx = handle;
    r.cx = uint16_t(bytes.size());
    r.ds = kBufferSegment;
    r.dx = 0;
    return Call(0x40, r);
  }
  // Reads up to count bytes; the test fails on an error.
  std::string Read(uint16_t handle, uint16_t count) {
    Regs r;
    r.bx = handle;
    r.cx = count;
    r.ds = kBufferSegment;
    r.dx = 0;
    r = Call(0x3F, r);
    EXPECT_FALSE(r.carry()) << "read error " << r.ax;
    if (r.carry()) return "";
    std::string bytes(r.ax, '\0');
    memory().ReadBlock(FarPtr{kBufferSegment, 0}.Linear(), bytes.data(), r.ax);
    return bytes;
  }
  Regs Close(uint16_t handle) {
    Regs r;
    r.bx = handle;
    return Call(0x3E, r);
  }
  Regs Seek(uint16_t handle, int32_t offset, uint8_t origin) {
    Regs r;
    r.bx = handle;
    r.setAl(origin);
    r.cx = uint16_t(uint32_t(offset) >> 16);
    r.dx = uint16_t(uint32_t(offset) & 0xFFFF);
    return Call(0x42, r);
  }
  Regs Attributes(const std::string& path) {
    Regs r;
    r.setAl(0);
    return Path(0x43, path, r);
  }
  Regs SetAttributes(const std::string& path, uint16_t attributes) {
    Regs r;
    r.setAl(1);
    r.cx = attributes;
    return Path(0x43, path, r);
  }
  Regs Rename(const std::string& from, const std::string& to) {
    Put(kSecondPathOffset, to);
    Regs r;
    r.es = kScratch;
    r.di = kSecondPathOffset;
    return Path(0x56, from, r);
  }
  std::string CurrentDirectory(uint8_t drive = 0) {
    Regs r;
    r.setDl(drive);
    r.ds = kScratch;
    r.si = kSecondPathOffset;
    r = Call(0x47, r);
    EXPECT_FALSE(r.carry());
    return memory().ReadString(FarPtr{kScratch, kSecondPathOffset}.Linear());
  }
  uint8_t CurrentDrive() { return Call(0x19).al(); }

  // Every name a search by pattern finds, with the attribute mask given.
  std::vector<std::string> FindAll(const std::string& pattern, uint16_t attributes = 0) {
    std::vector<std::string> names;
    Regs r;
    r.cx = attributes;
    for (r = Path(0x4E, pattern, r); !r.carry(); r = Call(0x4F)) names.push_back(FoundName());
    EXPECT_EQ(r.ax, 18) << pattern;
    return names;
  }
  std::string FoundName() {
    return memory().ReadString(FarPtr{kScratch, kDtaOffset + 30}.Linear());
  }
  uint8_t FoundAttribute() { return memory().Read8(FarPtr{kScratch, kDtaOffset + 21}); }

 private:
  std::unique_ptr<Machine> machine_;
};

// A machine with drive C: on dir, current and in its root.
inline MachineConfig FixedDiskMachine(const std::filesystem::path& dir, uint64_t capacity = 0) {
  MachineConfig config;
  config.drives.push_back(Fixed('C', dir, capacity));
  config.startDrive = 'C';
  return config;
}

inline MachineConfig FixedDiskMachine(const testsupport::TempDir& dir, uint64_t capacity = 0) {
  return FixedDiskMachine(dir.path(), capacity);
}

}  // namespace pc::fstest
