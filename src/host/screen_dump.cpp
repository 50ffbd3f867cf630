#include "host/screen_dump.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "host/frame_dump.h"
#include "host/text_frame.h"

namespace host {

std::string DumpScreen(pc::Machine& machine) {
  return FrameText(ComposeScreen(ReadScreen(machine)));
}

std::string WriteScreenFile(pc::Machine& machine, const std::filesystem::path& file) {
  const std::string text = FrameFile(ComposeScreen(ReadScreen(machine)), ScreenFormatFor(file));
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (out) out.write(text.data(), std::streamsize(text.size()));
  if (out) out.close();
  if (!out) return "cannot write the screen to " + file.string() + ": " + std::strerror(errno);
  return {};
}

}  // namespace host
