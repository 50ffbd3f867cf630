#include "host/screen_dump.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/frame_dump.h"
#include "host/text_frame.h"

namespace host {

namespace {
// Read and write for everyone the umask lets in, as a shell's redirection makes a file.
constexpr mode_t kNewFileMode = 0666;
}  // namespace

std::string DumpScreen(pc::Machine& machine) {
  return FrameText(ComposeScreen(ReadScreen(machine)));
}

std::string WriteScreenFile(pc::Machine& machine, const std::filesystem::path& file) {
  const std::string text = FrameFile(ComposeScreen(ReadScreen(machine)), ScreenFormatFor(file));
  // Plain system calls, so that the reason given is the errno of the call that failed, which a
  // stream does not promise.
  auto failure = [&file] {
    return "cannot write the screen to " + file.string() + ": " + std::strerror(errno);
  };
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kNewFileMode);
  if (fd < 0) return failure();
  for (size_t done = 0; done < text.size();) {
    const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      if (wrote == 0) errno = ENOSPC;
      std::string reason = failure();
      close(fd);
      return reason;
    }
    done += size_t(wrote);
  }
  if (close(fd) != 0) return failure();
  return {};
}

}  // namespace host
