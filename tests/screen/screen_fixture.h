// A booted machine for screen tests: a chosen adapter, extra environment strings, the program's
// console output captured, and the text screen the adapter shows read back as cells and text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/config.h"
#include "pc/interface/regs.h"
#include "pc/interface/video_bios.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/video/video.h"

namespace screentest {

constexpr int kRows = pc::kTextRows;
constexpr int kColumns = pc::kTextColumns;

class ScreenMachine {
 public:
  explicit ScreenMachine(pc::VideoKind video = pc::VideoKind::Vga,
                         const std::vector<std::string>& environment = {}) {
    pc::MachineConfig config;
    config.video = video;
    config.environment.insert(config.environment.end(), environment.begin(), environment.end());
    machine_ = std::make_unique<pc::Machine>(config);
    machine_->hooks().consoleWrite = [this](int, std::string_view bytes) { console_ += bytes; };
  }

  pc::Machine& machine() { return *machine_; }
  // What the program wrote to its standard output and error.
  const std::string& console() const { return console_; }

  // The cell at (row, col) of the shown screen: character low, attribute high.
  uint16_t Cell(int row, int col) const {
    return machine_->memory().Read16(ScreenBase() + uint32_t(row * kColumns + col) * 2);
  }
  uint8_t Char(int row, int col) const { return uint8_t(Cell(row, col)); }
  uint8_t Attr(int row, int col) const { return uint8_t(Cell(row, col) >> 8); }
  void SetCell(int row, int col, uint16_t cell) {
    machine_->memory().Write16(ScreenBase() + uint32_t(row * kColumns + col) * 2, cell);
  }

  // The 80 characters of a row, code page bytes as they stand.
  std::string Row(int row) const {
    std::string text;
    for (int col = 0; col < kColumns; ++col) text += char(Char(row, col));
    return text;
  }

  // Every cell of the screen, row by row.
  std::vector<uint16_t> Cells() const {
    std::vector<uint16_t> cells;
    for (int row = 0; row < kRows; ++row)
      for (int col = 0; col < kColumns; ++col) cells.push_back(Cell(row, col));
    return cells;
  }
  // Fills the whole screen with a pattern that gives every cell its own character and attribute
  // (as far as a byte allows), so that moved or overwritten cells show.
  void FillPattern() {
    for (int row = 0; row < kRows; ++row)
      for (int col = 0; col < kColumns; ++col) SetCell(row, col, PatternCell(row, col));
  }
  static uint16_t PatternCell(int row, int col) {
    return uint16_t(((row + 1) << 8) | ('0' + (row * kColumns + col) % 64));
  }

 private:
  uint32_t ScreenBase() const { return machine_->video().Display().textBase; }

  std::unique_ptr<pc::Machine> machine_;
  std::string console_;
};

// Claims a few I/O ports of a machine: records what the program writes to them and answers reads
// through `answer`. Attach it only to ports no adapter of the machine decodes.
class PortSpy : public pc::PortDevice {
 public:
  struct Write {
    uint16_t port;
    uint8_t value;
    bool operator==(const Write&) const = default;
  };

  PortSpy(pc::Machine& machine, std::vector<uint16_t> ports) : ports_(std::move(ports)) {
    machine.AttachPorts(this);
  }

  std::function<uint8_t(uint16_t port)> answer = [](uint16_t) { return uint8_t(0xFF); };
  const std::vector<Write>& writes() const { return writes_; }
  uint64_t reads() const { return reads_; }

  bool In(uint16_t port, uint8_t& value) override {
    if (!Claims(port)) return false;
    ++reads_;
    value = answer(port);
    return true;
  }
  bool Out(uint16_t port, uint8_t value) override {
    if (!Claims(port)) return false;
    writes_.push_back({port, value});
    return true;
  }

 private:
  bool Claims(uint16_t port) const {
    for (uint16_t p : ports_)
      if (p == port) return true;
    return false;
  }

  std::vector<uint16_t> ports_;
  std::vector<Write> writes_;
  uint64_t reads_ = 0;
};

// Replaces the video BIOS with `service`, which may hand a call on to the machine's own BIOS.
inline void HookVideoBios(pc::Machine& machine, std::function<void(pc::Regs&)> service) {
  machine.WriteVector(0x10, machine.RegisterCallback(std::move(service)));
}

}  // namespace screentest
