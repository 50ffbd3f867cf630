// The text screen as UTF-8 text: 25 lines of 80 characters, each ended by '\n', code page 437
// shown as Unicode. Golden tests compare it with a literal block; --screen writes it to a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace pc {
class Machine;
class Memory;
}  // namespace pc

namespace host {

// The 80x25 page of character and attribute cells at textBase.
std::string DumpTextPage(const pc::Memory& memory, uint32_t textBase);

// The page the machine's display shows; a machine without video shows a blank screen.
std::string DumpScreen(pc::Machine& machine);

// Writes DumpScreen to a host file, replacing it. Returns an empty string, or what went wrong.
std::string WriteScreenFile(pc::Machine& machine, const std::filesystem::path& file);

}  // namespace host
