// The console behind handles 0-2: keyboard lines in, text out to the host's standard output and
// error with the host's line ends.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace pc {

class Machine;

class ConsoleIo {
 public:
  static constexpr int kOutput = 1;
  static constexpr int kError = 2;

  explicit ConsoleIo(Machine& machine) : machine_(machine) {}

  // stream is kOutput or kError. DOS's CR LF arrives as LF, also when the CR ends one write and
  // the LF begins the next; a CR on its own is passed on.
  void Write(int stream, std::span<const uint8_t> bytes);
  // Passes on a CR still held back at the end of a write.
  void Flush();

  // Cooked input as DOS gives it: a line typed with echo, ended by CR LF, handed out in pieces of
  // at most data.size() bytes.
  uint16_t Read(std::span<uint8_t> data);

 private:
  void Emit(int stream, const std::string& text);

  Machine& machine_;
  bool heldCr_[3] = {};
  std::string line_;  // typed but not yet read
};

}  // namespace pc
