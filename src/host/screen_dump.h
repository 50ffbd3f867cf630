// The text screen as UTF-8 text: 25 lines of 80 characters, each ended by '\n', code page 437
// shown as Unicode. Golden tests compare it with a literal block; --screen writes it to a file,
// or the same screen with its colours.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace pc {
class Machine;
}

namespace host {

// The page the machine's display shows; a machine without video shows a blank screen.
std::string DumpScreen(pc::Machine& machine);

// Writes the screen to a host file, replacing it: as DumpScreen gives it, or with its colours
// (".ans", ".html"; see frame_dump.h). Returns an empty string, or what went wrong.
std::string WriteScreenFile(pc::Machine& machine, const std::filesystem::path& file);

}  // namespace host
