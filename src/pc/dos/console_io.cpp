#include "pc/dos/console_io.h"

#include <unistd.h>

#include <algorithm>

#include "pc/keyboard.h"
#include "pc/machine.h"

namespace pc {

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kBackspace = '\b';
constexpr uint16_t kAsciiMask = 0x00FF;
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kRubOut = "\b \b";

}  // namespace

void ConsoleIo::Emit(int stream, const std::string& text) {
  if (text.empty()) return;
  if (machine_.hooks().consoleWrite) {
    machine_.hooks().consoleWrite(stream, text);
    return;
  }
  for (size_t done = 0; done < text.size();) {
    ssize_t n = write(stream, text.data() + done, text.size() - done);
    if (n <= 0) return;  // the host stream is gone; DOS has nowhere to report it either
    done += size_t(n);
  }
}

void ConsoleIo::Write(int stream, std::span<const uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size() + 1);
  bool& held = heldCr_[stream];
  for (uint8_t b : bytes) {
    char c = char(b);
    if (held) {
      held = false;
      if (c == kLf) {
        out += kLf;
        continue;
      }
      out += kCr;
    }
    if (c == kCr)
      held = true;
    else
      out += c;
  }
  Emit(stream, out);
}

void ConsoleIo::Flush() {
  for (int stream : {kOutput, kError}) {
    if (!heldCr_[stream]) continue;
    heldCr_[stream] = false;
    Emit(stream, std::string(1, kCr));
  }
}

uint16_t ConsoleIo::Read(std::span<uint8_t> data) {
  if (data.empty()) return 0;
  while (line_.empty()) {
    std::string typed;
    for (;;) {
      char c = char(machine_.keyboard().Read() & kAsciiMask);
      if (c == 0) continue;  // an extended key has no place in a line
      if (c == kCr) break;
      if (c == kBackspace) {
        if (!typed.empty()) {
          typed.pop_back();
          Emit(kOutput, std::string(kRubOut));
        }
        continue;
      }
      typed += c;
      Emit(kOutput, std::string(1, c));
    }
    Emit(kOutput, std::string(1, kLf));
    line_ = typed + std::string(kLineEnd);
  }
  size_t n = std::min(data.size(), line_.size());
  std::copy_n(line_.begin(), n, data.begin());
  line_.erase(0, n);
  return uint16_t(n);
}

}  // namespace pc
