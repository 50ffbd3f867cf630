// What the installer flow's tests add to the installer machine: typing text as a user would and
// reading screen rows back with the box characters drawn as such.
#pragma once

#include <string>
#include <string_view>

#include "dialogs/dialog_fixture.h"
#include "installer_machine.h"
#include "support/screen_text.h"

namespace flowtest {

using dialogtest::CharKey;
using installertest::InstallerMachine;

inline void Type(InstallerMachine& m, std::string_view text) {
  for (char c : text) m.Press({CharKey(c)});
}

// The installer's screen as testsupport::ScreenRows and ScreenColumns read it.
inline std::string ScreenText(const InstallerMachine& m, int first, int last) {
  return testsupport::ScreenRows(m, first, last);
}
inline std::string ScreenText(const InstallerMachine& m, int row, int first, int last) {
  return testsupport::ScreenColumns(m, row, first, last);
}

}  // namespace flowtest
