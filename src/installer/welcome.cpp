#include "installer/welcome.h"

#include <string>

#include "dialogs/dialog_model.h"
#include "dialogs/dialog_stack.h"
#include "installer/install_data.h"
#include "installer/installer_settings.h"
#include "installer/installer_utils.h"
#include "installer/run_ends.h"

namespace {

constexpr uint8_t kLeft = 3;
constexpr uint8_t kTop = 6;
constexpr uint8_t kHeight = 10;
constexpr uint8_t kWidth = 72;
constexpr uint8_t kItemCapacity = 2;
constexpr uint16_t kTextCapacity = 6;
constexpr uint16_t kDialogFlags = 0;
constexpr uint16_t kButtonFlags = 0;

constexpr const char* kOkButton = " OK ";
constexpr const char* kCancelButton = " Cancel ";
constexpr uint8_t kOkColumn = 65;
constexpr uint8_t kCancelColumn = 50;
constexpr uint8_t kButtonRow = 7;
constexpr const char* kOkKeys = "oO\r";
constexpr const char* kCancelKeys = "cC\x1b";

constexpr const char* kTitleSuffix = " Installation & Configuration Program";
constexpr const char* kWelcomePrefix = "Welcome to the ";
constexpr const char* kInstallPrefix = "You may use this program to install ";
constexpr const char* kInstallSuffix = " for the";
constexpr const char* kFutureLine = "first time, or change its configuration in the future.";
constexpr const char* kArrowsLine = "Use the arrow keys to highlight \"Cancel\" or";
// The Enter key drawn as a left arrow, a line and a corner.
constexpr const char* kEnterLine = "\"OK,\" then press the 'Enter' key (\x11\xC4\xD9).";

constexpr int16_t kWelcomeSlot = 0;
constexpr int16_t kWelcomeRow = 2;
constexpr int16_t kInstallSlot = 1;
constexpr int16_t kInstallRow = 4;
constexpr int16_t kFutureSlot = 2;
constexpr int16_t kFutureRow = 5;
constexpr uint16_t kArrowsSlot = 3;
constexpr uint16_t kEnterSlot = 4;
constexpr uint8_t kHelpColumn = 2;
constexpr uint8_t kArrowsRow = 8;
constexpr uint8_t kEnterRow = 9;

}  // namespace

void WelcomeScreen() {
  const std::string program = GetInstallData().ProgramName;
  // The dialog keeps pointers to its texts, so they live as long as it does.
  const std::string title = program + kTitleSuffix;
  const std::string welcome = kWelcomePrefix + title + ".";
  const std::string install = kInstallPrefix + program + kInstallSuffix;

  int16_t d = kNoDialog;
  DialogCreate(&d, title.c_str(), kLeft, kTop, kHeight, kWidth, kItemCapacity,
               kInstallerDialogColour, nullptr, kTextCapacity, kDialogFlags);
  DialogAddButton(d, kOkButton, kOkColumn, kButtonRow, DialogAcceptAction, kButtonFlags);
  DialogAddButton(d, kCancelButton, kCancelColumn, kButtonRow, DialogCancelAction, kButtonFlags);
  CenterText(d, kWelcomeSlot, kWidth, kWelcomeRow, welcome.c_str());
  CenterText(d, kInstallSlot, kWidth, kInstallRow, install.c_str());
  CenterText(d, kFutureSlot, kWidth, kFutureRow, kFutureLine);
  DialogSetText(d, kArrowsSlot, kHelpColumn, kArrowsRow, kArrowsLine);
  DialogSetText(d, kEnterSlot, kHelpColumn, kEnterRow, kEnterLine);
  DialogSetItemKeys(d, kOkButton, kOkKeys, nullptr, nullptr, nullptr, nullptr);
  DialogSetItemKeys(d, kCancelButton, kCancelKeys, nullptr, nullptr, nullptr, nullptr);

  DialogOpen(d, nullptr);
  DialogRun();
  if (DialogResult(d) == kDialogCancelled) {
    RequestInstallationDisk();
    RestoreScreen();
    ExitInstaller();
  }
  DialogDestroy(d);
}
