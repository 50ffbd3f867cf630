#include "host/screen_dump.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/code_page_437.h"
#include "host/utf8.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "pc/video/bios_data.h"
#include "pc/video/video.h"

namespace host {

namespace {
constexpr uint32_t kCellBytes = 2;  // character, then attribute
constexpr uint8_t kBlank = ' ';
// Read and write for everyone the umask lets in, as a shell's redirection makes a file.
constexpr mode_t kNewFileMode = 0666;
}  // namespace

std::string DumpTextPage(const pc::Memory& memory, uint32_t textBase) {
  std::string out;
  out.reserve(pc::kTextRows * (pc::kTextColumns * 3 + 1));
  for (uint32_t row = 0; row < pc::kTextRows; ++row) {
    for (uint32_t col = 0; col < pc::kTextColumns; ++col) {
      const uint32_t cell = textBase + (row * pc::kTextColumns + col) * kCellBytes;
      AppendUtf8(out, Cp437Glyph(memory.Read8(cell)));
    }
    out += '\n';
  }
  return out;
}

std::string DumpScreen(pc::Machine& machine) {
  const pc::DisplayState display = machine.video().Display();
  if (display.present) return DumpTextPage(machine.memory(), display.textBase);
  const std::string blankLine = std::string(pc::kTextColumns, char(kBlank)) + '\n';
  std::string out;
  for (uint32_t row = 0; row < pc::kTextRows; ++row) out += blankLine;
  return out;
}

std::string WriteScreenFile(pc::Machine& machine, const std::filesystem::path& file) {
  const std::string text = DumpScreen(machine);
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
      const std::string reason = failure();
      close(fd);
      return reason;
    }
    done += size_t(wrote);
  }
  if (close(fd) != 0) return failure();
  return {};
}

}  // namespace host
