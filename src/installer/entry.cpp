#include "installer/entry.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "crt/process.h"
#include "dialogs/dialog_stack.h"
#include "dosutil/paths.h"
#include "dosutil/system_services.h"
#include "installer/completion_file.h"
#include "installer/data_file_reader.h"
#include "installer/destination.h"
#include "installer/installer_settings.h"
#include "installer/main_menu.h"
#include "installer/run_ends.h"
#include "installer/welcome.h"
#include "selftest/self_test.h"

namespace {

constexpr int kSwitchArgument = 1;
constexpr int kLogFileArgument = 2;
// Every drive is searched for the program file when DOS does not say where it came from.
constexpr int kSearchAllDrives = 1;
constexpr const char* kDefaultProgramDrive = "A:";

// F1 has no visible effect anywhere in the installer: every request counts as handled.
int16_t IgnoreHelp(const char*) {
  return 0;
}

bool IsSelfTestSwitch(std::string_view argument) {
  if (argument.size() != kSelfTestSwitch.size()) return false;
  for (size_t i = 0; i < argument.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(argument[i])) != kSelfTestSwitch[i]) return false;
  }
  return true;
}

// The drive the program was started from, upper-cased; the first diskette drive when it cannot
// be found.
void FindProgramDrive(const char* argv0, char* drive) {
  char dir[kMaxDir];
  if (FindProgramDir(kProgramFileName, argv0, drive, dir, kSearchAllDrives) != 0)
    std::strcpy(drive, kDefaultProgramDrive);
  for (char* c = drive; *c; ++c) *c = char(std::toupper(static_cast<unsigned char>(*c)));
}

}  // namespace

void InstallerMain(int argc, const char* const* argv) {
  SetHelpHandler(IgnoreHelp);
  SetUpScreen();
  HookCriticalError(1);
  char drive[kMaxDrive] = "";
  FindProgramDrive(argc > 0 ? argv[0] : "", drive);
  LoadInstallData(drive, kDataFileName);

  if (argc > kSwitchArgument && IsSelfTestSwitch(argv[kSwitchArgument])) {
    RunSelfTest(argc > kLogFileArgument ? argv[kLogFileArgument] : nullptr);
  } else {
    WelcomeScreen();
    AskSourceAndDestination();
    EnsureIniFile();
    ReadCompletionFile();
    MainMenu();
  }
  ShutDownInstaller();
}

void RunInstaller() {
  const std::vector<std::string> arguments = crt::Arguments();
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  InstallerMain(int(argv.size()), argv.data());
}
