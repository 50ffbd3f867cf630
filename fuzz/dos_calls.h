// The int 21h calls of a DOS program, made on a booted machine for the fuzz targets: strings and
// buffers live in machine memory, results come back as DOS returns them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/interface/dos_functions.h"
#include "pc/interface/dos_layout.h"
#include "pc/interface/file_attributes.h"
#include "pc/interface/interrupts.h"
#include "pc/interface/regs.h"
#include "pc/machine.h"

namespace fuzz {

// Far above the program's memory blocks and below video memory.
constexpr uint16_t kScratchSegment = 0x7000;
constexpr uint16_t kPathOffset = 0x0000;
constexpr uint16_t kSecondPathOffset = 0x1000;
constexpr uint16_t kDtaOffset = 0x2000;
constexpr uint16_t kBufferSegment = 0x8000;  // a whole 64 KB segment for transfers

constexpr uint8_t kOpenRead = 0;
constexpr uint8_t kOpenWrite = 1;
constexpr uint8_t kSeekFromEnd = 2;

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
    Call(pc::kDosSetDta, r);
  }

  pc::Regs Call(uint8_t function, pc::Regs r = {}) {
    r.setAh(function);
    machine_.Int86(pc::kDosInterrupt, r);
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
    return Path(pc::kDosRename, from, r);
  }

  std::optional<uint16_t> Open(const std::string& path, uint8_t mode) {
    pc::Regs r;
    r.setAl(mode);
    r = Path(pc::kDosOpen, path, r);
    if (r.carry()) return std::nullopt;
    return r.ax;
  }
  std::optional<uint16_t> Create(const std::string& path, uint16_t attributes) {
    pc::Regs r;
    r.cx = attributes;
    r = Path(pc::kDosCreate, path, r);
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
    r = Call(pc::kDosRead, r);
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
    return Call(pc::kDosWrite, r);
  }
  pc::Regs Close(uint16_t handle) {
    pc::Regs r;
    r.bx = handle;
    return Call(pc::kDosClose, r);
  }

  // Up to `limit` entries a search finds, in its order.
  std::vector<Found> FindAll(const std::string& pattern, uint16_t attributes, size_t limit) {
    std::vector<Found> found;
    pc::Regs r;
    r.cx = attributes;
    for (r = Path(pc::kDosFindFirst, pattern, r); !r.carry() && found.size() < limit;
         r = Call(pc::kDosFindNext)) {
      const pc::Memory& memory = machine_.memory();
      const uint32_t dta = pc::FarPtr{kScratchSegment, kDtaOffset}.Linear();
      found.push_back({memory.ReadString(dta + pc::kDtaName, kFoundNameLength),
                       memory.Read8(dta + pc::kDtaAttribute), memory.Read32(dta + pc::kDtaSize)});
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
