#include "host/wake_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace host::wake_pipe {

namespace {

constexpr int kReadEnd = 0, kWriteEnd = 1;
constexpr int kDrainChunk = 64;

// The process's one pipe; it lives as long as the process.
int ends[2] = {-1, -1};
volatile sig_atomic_t writeEnd = -1;

}  // namespace

int Open() {
  if (ends[kReadEnd] >= 0) return ends[kReadEnd];
  // Both ends never block: a full pipe already wakes the sleeper, and draining stops when empty.
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    ends[kReadEnd] = ends[kWriteEnd] = -1;
    return -1;
  }
  writeEnd = ends[kWriteEnd];
  return ends[kReadEnd];
}

void Wake() {
  const int fd = writeEnd;
  if (fd < 0) return;
  const int savedErrno = errno;
  const char byte = 0;
  [[maybe_unused]] const ssize_t written = write(fd, &byte, 1);
  errno = savedErrno;
}

void Drain() {
  if (ends[kReadEnd] < 0) return;
  char bytes[kDrainChunk];
  while (read(ends[kReadEnd], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace host::wake_pipe
