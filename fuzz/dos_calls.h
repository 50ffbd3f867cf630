// The int 21h calls of a DOS program, made on a booted machine for the fuzz targets: strings and
// buffers live in machine memory, results come back as DOS returns them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/interface/regs.h"
#include "pc/machine.h"

namespace fuzz {

// Far above the program's memory blocks and below video memory.
constexpr uint16_t kScratchSegment = 0x7000;
constexpr uint16_t kPathOffset = 0x0000;
constexpr uint16_t kSecondPathOffset = 0x1000;
constexpr uint16_t kDtaOffset = 0x2000;
constexpr uint16_t kBufferSegment = 0x8000;  // a whole 64 KB segment for transfers

// The DOS functions the targets call.
constexpr uint8_t kSelectDrive = 0x0E;
constexpr uint8_t kSetDta = 0x1A;
constexpr uint8_t kFreeSpace = 0x36;
constexpr uint8_t kMakeDirectory = 0x39;
constexpr uint8_t kRemoveDirectory = 0x3A;
constexpr uint8_t kChangeDirectory = 0x3B;
constexpr uint8_t kCreate = 0x3C;
constexpr uint8_t kOpen = 0x3D;
constexpr uint8_t kClose = 0x3E;
constexpr uint8_t kRead = 0x3F;
constexpr uint8_t kWrite = 0x40;
constexpr uint8_t kDelete = 0x41;
constexpr uint8_t kSeek = 0x42;
constexpr uint8_t kAttributes = 0x43;
constexpr uint8_t kCurrentDirectory = 0x47;
constexpr uint8_t kFindFirst = 0x4E;
constexpr uint8_t kFindNext = 0x4F;
constexpr uint8_t kRename = 0x56;
constexpr uint8_t kFileTime = 0x57;

constexpr uint8_t kOpenRead = 0;
constexpr uint8_t kOpenWrite = 1;
constexpr uint8_t kSeekFromEnd = 2;

// Fields of a find result in the DTA.
constexpr uint16_t kFoundAttribute = 21;
constexpr uint16_t kFoundSize = 26;
constexpr uint16_t kFoundName = 30;
constexpr uint8_t kAttrDirectory = 0x10;
// A search for hidden and system files and directories besides ordinary files.
constexpr uint16_t kSearchEverything = 0x16;

// The longest string passed: one less than the room between two strings, for the NUL.
constexpr size_t kLongestString = kSecondPathOffset - kPathOffset - 1;
// A find result's name field: 8.3 and its NUL.
constexpr uint32_t kFoundNameLength = 12;

struct Found {
  std::string name;
  uint8_t attributes;
  uint32_t size;
};

class DosCalls {
 public:
  explicit DosCalls(pc::Machine& machine) : machine_(machine) {
    pc::Regs r;
    r.ds = kScratchSegment;
    r.dx = kDtaOffset;
    Call(kSetDta, r);
  }

  pc::Regs Call(uint8_t function, pc::Regs r = {}) {
    r.setAh(function);
    machine_.Int86(0x21, r);
    return r;
  }
  // DS:DX = path, ES:DI = second (for rename).
  pc::Regs Path(uint8_t function, const std::string& path, pc::Regs r = {}) {
    Put(kPathOffset, path);
    r.ds = kScratchSegment;
    r.dx = kPathOffset;
    return Call(function, r);
  }
  pc::Regs Rename(const std::string& from, const std::string& to) {
    Put(kSecondPathOffset, to);
    pc::Regs r;
    r.es = kScratchSegment;
    r.di = kSecondPathOffset;
    return Path(kRename, from, r);
  }

  std::optional<uint16_t> Open(const std::string& path, uint8_t mode) {
    pc::Regs r;
    r.setAl(mode);
    r = Path(kOpen, path, r);
    if (r.carry()) return std::nullopt;
    return r.ax;
  }
  std::optional<uint16_t> Create(const std::string& path, uint16_t attributes) {
    pc::Regs r;
    r.cx = attributes;
    r = Path(kCreate, path, r);
    if (r.carry()) return std::nullopt;
    return r.ax;
  }
  // Bytes read, or nullopt on an error.
  std::optional<std::string> Read(uint16_t handle, uint16_t count) {
    pc::Regs r;
    r.bx = handle;
    r.cx = count;
    r.ds = kBufferSegment;
    r.dx = 0;
    r = Call(kRead, r);
    if (r.carry()) return std::nullopt;
    std::string bytes(r.ax, '\0');
    machine_.memory().ReadBlock(pc::FarPtr{kBufferSegment, 0}.Linear(), bytes.data(), r.ax);
    return bytes;
  }
  pc::Regs Write(uint16_t handle, const std::string& bytes) {
    machine_.memory().WriteBlock(pc::FarPtr{kBufferSegment, 0}.Linear(), bytes.data(),
                                 uint32_t(bytes.size()));
    pc::Regs r;
    r.bx = handle;
    r.cx = uint16_t(bytes.size());
    r.ds = kBufferSegment;
    r.dx = 0;
    return Call(kWrite, r);
  }
  pc::Regs Close(uint16_t handle) {
    pc::Regs r;
    r.bx = handle;
    return Call(kClose, r);
  }

  // Up to `limit` entries a search finds, in its order.
  std::vector<Found> FindAll(const std::string& pattern, uint16_t attributes, size_t limit) {
    std::vector<Found> found;
    pc::Regs r;
    r.cx = attributes;
    for (r = Path(kFindFirst, pattern, r); !r.carry() && found.size() < limit;
         r = Call(kFindNext)) {
      const pc::Memory& memory = machine_.memory();
      const uint32_t dta = pc::FarPtr{kScratchSegment, kDtaOffset}.Linear();
      found.push_back({memory.ReadString(dta + kFoundName, kFoundNameLength),
                       memory.Read8(dta + kFoundAttribute), memory.Read32(dta + kFoundSize)});
    }
    return found;
  }

 private:
  void Put(uint16_t offset, const std::string& text) {
    machine_.memory().WriteString(pc::FarPtr{kScratchSegment, offset}.Linear(),
                                  text.substr(0, kLongestString));
  }

  pc::Machine& machine_;
};

}  // namespace fuzz
