// Helpers for the tests of the file editors: files written and compared as DOS text, with CR LF
// line ends, in the destination directory of an installer machine.
#pragma once

#include <string>

namespace editortest {

// The product's configuration file in the default destination directory, as DOS and as the host
// see it.
constexpr const char* kIniDosPath = "C:\\ZOLT40\\ZOLT.INI";
constexpr const char* kIniHostPath = "ZOLT40/ZOLT.INI";
constexpr const char* kTempHostPath = "ZOLT40/TEMPFILE";

// text with every "\n" written as DOS text mode writes it.
inline std::string Dos(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace editortest
