#include "host/terminal_input.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>
#include <utility>

#include "host/wake_pipe.h"

namespace host {

namespace {
constexpr size_t kReadChunk = 4096;
constexpr int kPollForever = -1;
}  // namespace

TerminalInput::TerminalInput(int fd, std::chrono::milliseconds escDelay, const std::string& pending)
    : fd_(fd), escDelay_(escDelay) {
  early_ = decoder_.Feed(pending);
  if (decoder_.pending()) escDeadline_ = Clock::now() + escDelay_;
}

std::chrono::milliseconds TerminalInput::EscDelayFrom(const char* value) {
  if (value == nullptr || *value == '\0') return kEscDelay;
  long long ms = 0;
  for (const char* c = value; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return kEscDelay;
    ms = std::min<long long>(ms * 10 + (*c - '0'), kLongestEscDelay.count());
  }
  return std::chrono::milliseconds(ms);
}

std::vector<TerminalKey> TerminalInput::Read(std::optional<std::chrono::milliseconds> wait) {
  std::vector<TerminalKey> keys = std::exchange(early_, {});
  if (closed_) return keys;
  if (!keys.empty()) wait = std::chrono::milliseconds(0);
  if (decoder_.pending()) {
    // Rounded up, so that the wait never ends just short of the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(escDeadline_ - Clock::now());
    const auto atMost = std::max(left, std::chrono::milliseconds(0));
    wait = wait ? std::min(*wait, atMost) : atMost;
  }
  std::array<pollfd, 2> fds = {pollfd{fd_, POLLIN, 0}, pollfd{wake_pipe::Open(), POLLIN, 0}};
  const int ready =
      poll(fds.data(), fds[1].fd >= 0 ? 2 : 1, wait ? int(wait->count()) : kPollForever);
  if (ready > 0 && (fds[1].revents & POLLIN)) wake_pipe::Drain();
  const pollfd& terminal = fds[0];
  if (ready > 0 && (terminal.revents & POLLIN)) {
    std::array<char, kReadChunk> bytes;
    const ssize_t got = read(fd_, bytes.data(), bytes.size());
    if (got > 0) {
      std::vector<TerminalKey> more = decoder_.Feed(std::string_view(bytes.data(), size_t(got)));
      keys.insert(keys.end(), more.begin(), more.end());
      if (decoder_.pending()) escDeadline_ = Clock::now() + escDelay_;
      return keys;
    }
    if (got == 0 || (errno != EINTR && errno != EAGAIN)) closed_ = true;
  } else if (ready > 0 && (terminal.revents & (POLLHUP | POLLERR | POLLNVAL))) {
    closed_ = true;
  }
  if (decoder_.pending() && Clock::now() >= escDeadline_) {
    std::vector<TerminalKey> more = decoder_.Timeout();
    keys.insert(keys.end(), more.begin(), more.end());
  }
  return keys;
}

}  // namespace host
