#include "host/screen_dump.h"

#include <cerrno>
#include <cstring>
#include <fstream>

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
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (out) out.write(text.data(), std::streamsize(text.size()));
  if (out) out.close();
  if (!out) return "cannot write the screen to " + file.string() + ": " + std::strerror(errno);
  return {};
}

}  // namespace host
