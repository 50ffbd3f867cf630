#include "selftest/self_test.h"

#include <cctype>
#include <string>

#include "copying/copy_task_names.h"
#include "crt/clock.h"
#include "crt/format.h"
#include "crt/streams.h"
#include "dosutil/paths.h"
#include "installer/install_data.h"
#include "installer/installer_settings.h"
#include "installer/installer_utils.h"
#include "installer/run_ends.h"
#include "screen/cursor.h"
#include "selftest/self_test_log.h"

namespace {

constexpr const char* kIntroLines[] = {"This is the Installation Self-Test Utility",
                                       "It is intended for use by Vorlan employees only,",
                                       "and verifies that the installation diskettes are",
                                       "complete, consistent, and ready for distribution.",
                                       nullptr};
constexpr const char* kLogNameLine = "All errors will be logged to the file:";

constexpr const char* kLogMode = "w";
constexpr char kDriveColon = ':';
constexpr const char* kRootDir = "\\";
constexpr const char* kCannotOpenLine1 = "Unable to open error logging file:";
constexpr const char* kCannotWriteLine1 = "Unable to write error logging file:";

constexpr const char* kHeaderFormat = "Test of %s.  Performed at %s, %s\n\n";
constexpr const char* kTimeFormat = "%02d:%02d:%02d";
constexpr const char* kDateFormat = "%02d/%02d/%02d";
constexpr int kCenturyYears = 100;

constexpr const char* kWarningLine = "WARNING!";
constexpr const char* kOneErrorLine = "One error was detected.";
constexpr const char* kErrorsFormat = "%d errors were detected.";
constexpr const char* kErrorsVerdictLine = "DISKS NOT SUITABLE FOR DISTRIBUTION";
constexpr const char* kOneWarningLine = "One warning was generated.";
constexpr const char* kWarningsFormat = "%d warnings were generated.";
constexpr const char* kWarningsVerdictLine = "DISKS MAY NOT BE SUITABLE FOR DISTRIBUTION";
constexpr const char* kCheckLogLine = "Check the error log file:";
constexpr const char* kForDetailsLine = "for details.";
constexpr const char* kCleanLines[] = {"No errors or warnings were generated.",
                                       "However, test installations should still be performed,",
                                       "since install.exe cannot detect all possible errors.",
                                       nullptr};

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// The drive letter of a path, upper case: the one it names, else the current drive's.
char DriveLetterOf(const char* path) {
  if (path[0] != '\0' && path[1] == kDriveColon)
    return char(std::toupper(static_cast<unsigned char>(path[0])));
  return char('A' + CurrentDrive());
}

// The log's path as a walk of its drive's root directory would list it, in lower case: its drive,
// a backslash and its name cut to 8.3 as DOS cuts it. Empty when the log lies in a subdirectory.
std::string LogPathInRoot(const char* logFileName) {
  const char letter = DriveLetterOf(logFileName);
  std::string rest = logFileName;
  if (rest.size() >= 2 && rest[1] == kDriveColon) rest.erase(0, 2);
  size_t last = rest.size();
  while (last > 0 && !IsSeparator(rest[last - 1])) --last;
  if (last > 1) return "";  // a directory in front of the name
  if (last == 0) {
    // In the current directory of its drive, which must be the root.
    char current[kMaxDir];
    if (GetCurrentDir(current, letter - 'A' + 1) != 0 || current[0] != '\0') return "";
  }
  char name[kMaxFileName];
  char ext[kMaxExt];
  SplitPath(rest.c_str() + last, nullptr, nullptr, name, ext);
  const char drive[] = {letter, kDriveColon, '\0'};
  char path[kMaxPath];
  MakePath(path, drive, kRootDir, name, ext[0] ? ext : nullptr);
  return LowerCaseName(path);
}

void WriteHeader(crt::File* log) {
  crt::DosTime time;
  crt::GetTime(&time);
  crt::DosDate date;
  crt::GetDate(&date);
  const std::string clock = crt::Format(kTimeFormat, time.hour, time.minute, time.second);
  const std::string day = crt::Format(kDateFormat, date.month, date.day, date.year % kCenturyYears);
  crt::FPrintf(log, kHeaderFormat, kDataFileName, clock, day);
}

// The outcome the final box reports: errors first, then warnings, else a clean bill.
void ShowOutcome(const char* logFileName) {
  const SelfTestState& state = TestState();
  if (state.errors == 0 && state.warnings == 0) {
    ShowInfo(kCleanLines);
    return;
  }
  const bool errors = state.errors != 0;
  const int16_t count = errors ? state.errors : state.warnings;
  const std::string countLine = count == 1
                                    ? (errors ? kOneErrorLine : kOneWarningLine)
                                    : crt::Format(errors ? kErrorsFormat : kWarningsFormat, count);
  const char* const lines[] = {
      kWarningLine,  countLine.c_str(), errors ? kErrorsVerdictLine : kWarningsVerdictLine,
      kCheckLogLine, logFileName,       kForDetailsLine,
      nullptr};
  ShowInfo(lines);
}

}  // namespace

void RunSelfTest(const char* logFileName) {
  const char* name = logFileName && logFileName[0] ? logFileName : kDefaultLogFileName;
  SelfTestState& state = TestState();
  state = SelfTestState{};
  CursorOff();
  if (!AskOkCancel(kIntroLines)) return;
  const char* const logLines[] = {kLogNameLine, name, nullptr};
  if (!AskOkCancel(logLines)) return;

  // Every diskette of the set is asked for in the source drive: a log there would lose its lines
  // to the first change of diskette, so the test does not start, and nothing is made.
  const InstallData& data = GetInstallData();
  if (data.Diskettes.size() > 1 && DriveLetterOf(name) == DriveLetterOf(data.SourceDrive))
    FatalError(kCannotWriteLine1, name, "");
  state.log = crt::FOpen(name, kLogMode);
  if (state.log == nullptr) FatalError(kCannotOpenLine1, name, "");
  state.logPath = LogPathInRoot(name);
  WriteHeader(state.log);
  CheckDiskettes();
  CheckDriverFiles();
  CheckOptionalFilesUsed();
  // The box sends the user to the log, so the log must be complete before the box says so.
  if (crt::FFlush(state.log) != 0 || crt::FError(state.log))
    FatalError(kCannotWriteLine1, name, "");
  ShowOutcome(name);
  crt::File* log = state.log;
  state.log = nullptr;
  crt::FClose(log);
}
