// What the installer flow's tests add to the installer machine: typing text as a user would and
// reading screen rows back with the box characters drawn as such.
#pragma once

#include <string>
#include <string_view>

#include "dialogs/dialog_fixture.h"
#include "installer_machine.h"

namespace flowtest {

using dialogtest::CharKey;
using installertest::InstallerMachine;

inline void Type(InstallerMachine& m, std::string_view text) {
  for (char c : text) m.Press({CharKey(c)});
}

// Rows first..last as UTF-8, blanks at their ends dropped, each ended by "\n".
inline std::string ScreenText(const InstallerMachine& m, int first, int last) {
  std::string text;
  for (int row = first; row <= last; ++row) {
    std::string line;
    for (int col = 0; col < installertest::kColumns; ++col)
      line += dialogtest::DialogMachine::Glyph(m.Char(row, col));
    line.erase(line.find_last_not_of(' ') + 1);
    text += line + "\n";
  }
  return text;
}

// Columns first..last of one row, nothing dropped.
inline std::string ScreenText(const InstallerMachine& m, int row, int first, int last) {
  std::string text;
  for (int col = first; col <= last; ++col)
    text += dialogtest::DialogMachine::Glyph(m.Char(row, col));
  return text;
}

}  // namespace flowtest
