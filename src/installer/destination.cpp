// The destination questions: a loop that starts again at the source drive whenever a later
// question is left with Esc, until the user confirms all three answers.
#include <cctype>
#include <string>

#include "crt/format.h"
#include "installer/data_file_reader_text.h"
#include "installer/destination.h"
#include "installer/install_data.h"
#include "installer/installer_utils.h"
#include "installer/run_ends.h"
#include "installer/text_prompt.h"

namespace {

constexpr int16_t kDriveFieldWidth = 2;
constexpr char kDriveColon = ':';

constexpr const char* kSourceTitle = "Source Drive";
constexpr const char* kSourceLabel = "Source Drive: ";
constexpr const char* const kSourceLines[] = {
    "During installation, files will be copied", "from a source drive to a destination drive.",
    "Which drive should be used as the source drive?", nullptr};

constexpr const char* kDestDriveTitle = "Destination Drive";
constexpr const char* kDestDriveLabel = "Destination Drive: ";
constexpr const char* const kDestDriveLines[] = {"To which drive should the files be copied?",
                                                 nullptr};

constexpr const char* kDestDirTitle = "Destination Directory";
constexpr const char* kDestDirLabel = "Directory: ";
constexpr const char* kDestDirLine1 =
    "The files will be copied to a directory on the destination disk.";
constexpr const char* kDestDirLine2Format = "In what directory do you wish to install %s?";
constexpr const char* kDestDirLine4 = "Press 'Enter' to accept the suggested directory, or use the";
constexpr const char* kDestDirLine5 =
    "'Delete' key to delete it, and type in a new directory name.";

constexpr const char* kConfirmSourceFormat = "Source Drive: %s";
constexpr const char* kConfirmDestDriveFormat = "Destination Drive: %s";
constexpr const char* kConfirmDestDirFormat = "Destination Directory: %s";
constexpr const char* kConfirmLine5 = "Press 'Enter' if this is correct, or press 'Esc' to";
constexpr const char* kConfirmLine6 = "reenter the information.";

// A drive field as the rest of the run uses it: the letter in upper case and its colon. The
// field has been accepted by ValidateDrive, so its first character is a drive letter.
void NormalizeDrive(char* drive) {
  drive[0] = char(std::toupper(static_cast<unsigned char>(drive[0])));
  drive[1] = kDriveColon;
  drive[2] = '\0';
}

[[noreturn]] void LeaveAtOnce() {
  RequestInstallationDisk();
  RestoreScreen();
  ExitInstaller();
}

bool AskDestinationDirectory(InstallData& data) {
  const std::string line2 = crt::Format(kDestDirLine2Format, data.ProgramName);
  const char* const lines[] = {kDestDirLine1, line2.c_str(), "",
                               kDestDirLine4, kDestDirLine5, nullptr};
  return TextPrompt(kDestDirTitle, lines, kDestDirFieldWidth, kDestDirLabel, data.DestDir,
                    ValidateDirectory) != nullptr;
}

bool Confirmed(const InstallData& data) {
  const std::string source = crt::Format(kConfirmSourceFormat, data.SourceDrive);
  const std::string drive = crt::Format(kConfirmDestDriveFormat, data.DestDrive);
  const std::string dir = crt::Format(kConfirmDestDirFormat, data.DestDir);
  const char* const lines[] = {source.c_str(), drive.c_str(), dir.c_str(), "",
                               kConfirmLine5,  kConfirmLine6, nullptr};
  return AskOkCancel(lines) != 0;
}

}  // namespace

void AskSourceAndDestination() {
  InstallData& data = GetInstallData();
  for (;;) {
    // Esc keeps what was typed in the field, which no validator has seen: leaving from here, the
    // installation disk is asked for in the drive the field held before (a typed "zz" is no
    // drive to ask for it in).
    const std::string source = data.SourceDrive;
    if (!TextPrompt(kSourceTitle, kSourceLines, kDriveFieldWidth, kSourceLabel, data.SourceDrive,
                    ValidateDrive)) {
      CopyBounded(data.SourceDrive, source);
      LeaveAtOnce();
    }
    NormalizeDrive(data.SourceDrive);
    if (!TextPrompt(kDestDriveTitle, kDestDriveLines, kDriveFieldWidth, kDestDriveLabel,
                    data.DestDrive, ValidateDrive))
      continue;
    NormalizeDrive(data.DestDrive);
    if (!AskDestinationDirectory(data) || !Confirmed(data)) continue;
    data.CompletionFileEnabled = 1;
    return;
  }
}
