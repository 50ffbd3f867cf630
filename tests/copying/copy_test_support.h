// Helpers for the tests of the file copier and the file editors: the text FatalError writes, the
// DOS date and time of a file, and old host times for source files.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "crt/handles.h"
#include "installer/installer_machine.h"
#include "installer/run_ends.h"

namespace copytest {

// What FatalError writes to standard output for its three lines.
inline std::string FatalText(const std::string& line1, const std::string& line2,
                             const std::string& line3) {
  return "\n\n\n     " + line1 + "\n     " + line2 + "\n     " + line3 + "\n\n";
}

// Runs code on the installer screen, as the program does, and answers the exit status it ended
// with (installertest::kReturned when it came back).
inline int RunOnInstallerScreen(installertest::InstallerMachine& m,
                                const std::function<void()>& code) {
  return m.RunToExit([&] {
    SetUpScreen();
    code();
  });
}

// The DOS date and time words of a file of the booted machine, or {0, 0} when it cannot be opened.
inline std::pair<uint16_t, uint16_t> DosStamp(const char* path) {
  const int handle = crt::Open(path, crt::kO_RDONLY | crt::kO_BINARY);
  if (handle < 0) return {0, 0};
  uint16_t date = 0;
  uint16_t time = 0;
  crt::DosGetFileTime(handle, &date, &time);
  crt::Close(handle);
  return {date, time};
}

// Gives a host file a modification time long past, so that a copy made now cannot match it by
// chance.
inline void MakeOld(const std::filesystem::path& file) {
  using namespace std::chrono;
  const auto past = std::filesystem::file_time_type::clock::now() - hours(24 * 365 * 20) -
                    minutes(17) - seconds(42);
  std::filesystem::last_write_time(file, past);
}

// n bytes that differ from one position to the next and never repeat within a chunk.
inline std::string PatternBytes(size_t n) {
  std::string bytes(n, '\0');
  uint32_t state = 12345;
  for (char& b : bytes) {
    state = state * 1103515245u + 12345u;
    b = char(state >> 16);
  }
  return bytes;
}

}  // namespace copytest
