#include "devices/config_sys.h"

#include <cctype>
#include <cstring>
#include <string>

#include "copying/file_copier.h"
#include "crt/format.h"
#include "crt/handles.h"
#include "devices/config_file_editor_lines.h"
#include "dosutil/paths.h"
#include "installer/install_data.h"
#include "installer/installer_utils.h"
#include "installer/run_ends.h"

namespace {

constexpr const char* kBootRoot = "\\";
constexpr const char* kBootConfigFromRoot = "\\config.sys";
constexpr const char* kGssDrivers[] = {"gsscgi.sys", "gssvdi.sys", "vdi.sys"};
// The stub's path is joined by MakePath: a destination in the root ("\\") must not give the boot
// file a doubled backslash.
constexpr const char* kStubLine = "DEVICE=%s\n";

constexpr const char* kReadError = "Disk error encountered while reading";
constexpr const char* kTempError = "Disk error encountered creating temporary file";
constexpr const char* kDeleteError = "Error: Unable to delete previous file";
constexpr const char* kDeleteError3 = "in ModConfigSys";
constexpr const char* kRenameError = "Error: Unable to rename temporary file to";
constexpr const char* kRenameError3 = "in ModConfigSys()";
constexpr const char* kBackupError = "Disk error encountered creating backup file";
constexpr const char* kBackupError3 = "config.sys has not been modified.";

constexpr const char* kQuestion1 = "In order for %s to run properly, changes must be";
constexpr const char* kQuestionRest[] = {"made to your config.sys file.",
                                         "The install program can make these changes for you now,",
                                         "if you wish, or you may make the changes yourself later",
                                         "(see your manual for details).",
                                         "",
                                         "Press 'Enter' to have the install program to modify your",
                                         "config.sys file.",
                                         "Press 'Esc' if you wish to make the changes yourself."};
constexpr const char* kModified1 = "Your config.sys file has been modified";
constexpr const char* kModified2 = "successfully.";
constexpr const char* kModified3 = "The original file has been copied to \"%s\"";
constexpr const char* kModified4 = "in the \"%s\"";
constexpr const char* kModified5 = "directory.";
constexpr const char* kSample1 = "Sample file \"%s\" has";
constexpr const char* kSample2 = "been created in the \"%s\" directory to assist";
constexpr const char* kSample3 = "you in making changes to your";
constexpr const char* kSample4 = "config.sys file.";

std::string LowerCase(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool LoadsGssDriver(const std::string& lowerLine) {
  for (const char* driver : kGssDrivers)
    if (lowerLine.find(driver) != std::string::npos) return true;
  return false;
}

std::string BootConfigPath() {
  char path[kMaxPath];
  MakePath(path, kBootDrive, kBootRoot, kBootConfigName, nullptr);
  return path;
}

constexpr unsigned kComparePiece = 512;

// Whether the two files hold the same bytes; false when either cannot be read.
bool SameBytes(const char* pathA, const char* pathB) {
  const int a = crt::Open(pathA, crt::kO_RDONLY | crt::kO_BINARY);
  const int b = a < 0 ? -1 : crt::Open(pathB, crt::kO_RDONLY | crt::kO_BINARY);
  bool same = a >= 0 && b >= 0;
  char pieceA[kComparePiece];
  char pieceB[kComparePiece];
  while (same) {
    const int n = crt::ReadUntranslated(a, pieceA, kComparePiece);
    const int m = crt::ReadUntranslated(b, pieceB, kComparePiece);
    same = n == m && n >= 0 && std::memcmp(pieceA, pieceB, size_t(n)) == 0;
    if (n == 0) break;
  }
  if (a >= 0) crt::Close(a);
  if (b >= 0) crt::Close(b);
  return same;
}

// The boot CONFIG.SYS is the user's way to start the computer: it is rewritten only while its
// backup in config.old is complete, which a full disk may have prevented.
void EnsureBootConfigBackedUp() {
  const InstallData& data = GetInstallData();
  char backupPath[kMaxPath];
  MakePath(backupPath, data.DestDrive, data.DestDir, kConfigBackupName, nullptr);
  if (!SameBytes(BootConfigPath().c_str(), backupPath))
    FatalError(kBackupError, backupPath, kBackupError3);
}

void Ask() {
  const InstallData& data = GetInstallData();
  const std::string first = crt::Format(kQuestion1, data.ProgramName);
  const char* lines[] = {first.c_str(),    kQuestionRest[0], kQuestionRest[1], kQuestionRest[2],
                         kQuestionRest[3], kQuestionRest[4], kQuestionRest[5], kQuestionRest[6],
                         kQuestionRest[7], nullptr};
  if (AskOkCancel(lines)) {
    EnsureBootConfigBackedUp();
    ModConfigSys(kBootDrive, kBootRoot, kBootConfigName);
    BackupConfigSys(kConfigSampleName);
    const std::string copied = crt::Format(kModified3, kConfigBackupName);
    const std::string where = crt::Format(kModified4, data.DestDir);
    const char* info[] = {kModified1,    kModified2, copied.c_str(),
                          where.c_str(), kModified5, nullptr};
    ShowInfo(info);
    return;
  }
  if (FileFound(BootConfigPath().c_str())) {
    InstFileCopy(kBootDrive, kBootConfigFromRoot, data.DestDrive, data.DestDir, kConfigSampleName,
                 data.HardDiskDestination);
    ModConfigSys(data.DestDrive, data.DestDir, kConfigSampleName);
  }
  const std::string sample = crt::Format(kSample1, kConfigSampleName);
  const std::string where = crt::Format(kSample2, data.DestDir);
  const char* info[] = {sample.c_str(), where.c_str(), kSample3, kSample4, nullptr};
  ShowInfo(info);
}

}  // namespace

int16_t ConfigSysStep() {
  InstallData& data = GetInstallData();
  if (data.ConfigSysHandled) return 0;
  // Not needed now: it stays unhandled, so the next graphics driver installation looks again.
  if (ConfigSysCheck() == 1) return 0;
  BackupConfigSys(kConfigBackupName);
  Ask();
  data.ConfigSysHandled = 1;
  return 0;
}

int16_t ConfigSysCheck() {
  const InstallData& data = GetInstallData();
  char samplePath[kMaxPath];
  MakePath(samplePath, data.DestDrive, data.DestDir, kConfigSampleName, nullptr);
  if (FileFound(samplePath)) return 1;
  const std::string bootPath = BootConfigPath();
  if (!FileFound(bootPath.c_str())) return 1;
  crt::File* file = crt::FOpen(bootPath.c_str(), "r");
  if (!file) FatalError(kReadError, bootPath, "");

  // Whole lines are searched, so that a name never escapes by straddling two pieces.
  IniLineReader reader(file, kConfigSysPieceLength);
  int16_t result = 1;
  while (result == 1 && reader.Next())
    if (LoadsGssDriver(LowerCase(reader.line()))) result = 0;
  crt::FClose(file);
  return result;
}

void ModConfigSys(const char* drive, const char* dir, const char* file) {
  InstallData& data = GetInstallData();
  char path[kMaxPath];
  MakePath(path, drive, dir, file, nullptr);
  Rewrite rewrite;
  const int16_t opened = OpenRewrite(path, drive, dir, &rewrite);
  if (opened == kEditTargetMissing) FatalError(kReadError, path, "");
  if (opened != kEditDone) FatalError(kTempError, rewrite.tempPath, "");

  IniLineReader reader(rewrite.in, kConfigSysPieceLength);
  LineWriter writer(rewrite.out);
  bool driverFound = false;
  while (reader.Next()) {
    const std::string line = LowerCase(reader.line());
    if (LoadsGssDriver(line))
      driverFound = true;
    else
      writer.Line(line);
  }
  writer.EndLine();
  if (driverFound) {
    char stubPath[kMaxPath];
    MakePath(stubPath, data.DestDrive, data.DestDir, kCgiStubName, nullptr);
    writer.Line(crt::Format(kStubLine, stubPath));
  }

  switch (FinishRewrite(&rewrite)) {
    case RewriteEnd::Replaced:
      break;
    case RewriteEnd::ReadFailed:
      FatalError(kReadError, path, "");
    case RewriteEnd::WriteFailed:
      FatalError(kTempError, rewrite.tempPath, "");
    case RewriteEnd::DeleteFailed:
      FatalError(kDeleteError, path, kDeleteError3);
    case RewriteEnd::RenameFailed:
      FatalError(kRenameError, path, kRenameError3);
  }
  data.ConfigSysModified = 1;
}

void BackupConfigSys(const char* name) {
  const InstallData& data = GetInstallData();
  // The copy's result is not used: a backup that cannot be made is not worth stopping for.
  if (FileFound(BootConfigPath().c_str()))
    InstFileCopy(kBootDrive, kBootConfigFromRoot, data.DestDrive, data.DestDir, name,
                 data.HardDiskDestination);
}
