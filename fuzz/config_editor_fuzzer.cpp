// The configuration file editors on an arbitrary configuration file in the destination directory
// (and an arbitrary source file on the installation disk for a section transfer), with section
// names, key and new line taken from the input as a data file would give them.
//
// An input starts with a selector byte: its value modulo 3 picks ReplaceAddIniLine,
// FOpenForSectionAdd or SectionCopy, and for SectionCopy bit 2 the add mode, bit 3 a missing
// source section and bit 4 a missing destination section. Then four lines (LF-ended): the
// section, the key, the new line and the source section; then two bytes, the length of the
// configuration file (little-endian, cut to what is left), the configuration file, and as the
// rest the source file.
//
// Every fault must end in the program's own fatal error or a result code. After a completed edit
// no "tempfile" is left, a new line is in the file, and the source file is never changed.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "devices/config_file_editor.h"
#include "installer/data_file_reader.h"
#include "installer_sandbox.h"

namespace {

// The default destination directory, as DOS and as the host name it.
const char* const kDestination = "ZOLT40";
const char* const kDestDir = "\\ZOLT40";
const char* const kIniPath = "C:\\ZOLT40\\ZOLT.INI";
const char* const kIniHostName = "ZOLT40/ZOLT.INI";
const char* const kTempHostName = "ZOLT40/TEMPFILE";
const char* const kSourceHostName = "SOURCE.INI";
constexpr int kOperations = 3;
constexpr uint8_t kAddModeBit = 0x04;
constexpr uint8_t kNoSourceSectionBit = 0x08;
constexpr uint8_t kNoDestSectionBit = 0x10;

// The next LF-ended field, cut at a NUL (it becomes a C string) and to a data file line.
std::string Field(std::string_view& input) {
  const size_t end = std::min(input.find('\n'), input.size());
  std::string field(input.substr(0, end));
  input.remove_prefix(std::min(end + 1, input.size()));
  field.resize(std::min({field.find('\0'), field.size(), size_t(kMaxLogicalLine)}));
  return field;
}

// A line the editor writes as it is given: printable, so the text mode cannot change it.
bool Plain(const std::string& line) {
  return !line.empty() &&
         std::all_of(line.begin(), line.end(), [](char c) { return c >= ' ' && c < 0x7F; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.empty()) return 0;
  const uint8_t selector = uint8_t(input[0]);
  input.remove_prefix(1);
  const std::string section = Field(input);
  const std::string key = Field(input);
  const std::string newLine = Field(input);
  const std::string sourceSection = Field(input);
  size_t iniLength = 0;
  for (int i = 0; i < 2 && !input.empty(); ++i) {
    iniLength |= size_t(uint8_t(input[0])) << (8 * i);
    input.remove_prefix(1);
  }
  iniLength = std::min(iniLength, input.size());
  const std::string ini(input.substr(0, iniLength));
  const std::string source(input.substr(iniLength));

  fuzz::InstallerSandbox& sandbox = fuzz::TheSandbox();
  sandbox.Reset({kDestination});
  fuzz::WriteHostFile(sandbox.c() / kIniHostName, ini);
  fuzz::WriteHostFile(sandbox.a() / kSourceHostName, source);
  sandbox.Boot();
  const int operation = selector % kOperations;
  int16_t result = -1;
  sandbox.Run([&] {
    switch (operation) {
      case 0:
        result = ReplaceAddIniLine(kIniPath, key.c_str(), section.c_str(), newLine.c_str());
        break;
      case 1:
        result = FOpenForSectionAdd("C:", kDestDir, "zolt.ini", section.c_str());
        break;
      default:
        result = SectionCopy(
            "A:", "source.ini", selector & kNoSourceSectionBit ? nullptr : sourceSection.c_str(),
            "C:", kDestDir, "zolt.ini", selector & kNoDestSectionBit ? nullptr : section.c_str(),
            selector & kAddModeBit ? 1 : 0);
        break;
    }
  });
  if (result == kEditDone) {
    fuzz::Require(!std::filesystem::exists(sandbox.c() / kTempHostName),
                  "a completed edit leaves no tempfile");
    if (operation == 0 && Plain(newLine))
      fuzz::Require(
          fuzz::ReadHostFile(sandbox.c() / kIniHostName).find(newLine) != std::string::npos,
          "a completed entry edit has the new line in the file");
  }
  fuzz::Require(fuzz::ReadHostFile(sandbox.a() / kSourceHostName) == source,
                "the source file is never changed");
  sandbox.Check();
  return 0;
}
