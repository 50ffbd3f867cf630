#include "host/terminal_input.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace host {

namespace {
constexpr size_t kReadChunk = 4096;
}  // namespace

std::vector<TerminalKey> TerminalInput::Read(std::chrono::milliseconds wait) {
  std::vector<TerminalKey> keys;
  if (closed_) return keys;
  if (decoder_.pending()) {
    // Rounded up, so that the wait never ends just short of the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(escDeadline_ - Clock::now());
    wait = std::clamp(left, std::chrono::milliseconds(0), wait);
  }
  pollfd terminal{fd_, POLLIN, 0};
  const int ready = poll(&terminal, 1, int(wait.count()));
  if (ready > 0 && (terminal.revents & POLLIN)) {
    std::array<char, kReadChunk> bytes;
    const ssize_t got = read(fd_, bytes.data(), bytes.size());
    if (got > 0) {
      keys = decoder_.Feed(std::string_view(bytes.data(), size_t(got)));
      if (decoder_.pending()) escDeadline_ = Clock::now() + kEscDelay;
      return keys;
    }
    if (got == 0 || (errno != EINTR && errno != EAGAIN)) closed_ = true;
  } else if (ready > 0 && (terminal.revents & (POLLHUP | POLLERR | POLLNVAL))) {
    closed_ = true;
  }
  if (decoder_.pending() && Clock::now() >= escDeadline_) keys = decoder_.Timeout();
  return keys;
}

}  // namespace host
