// The graphics driver list cgi.cfg in the destination directory: one "DRIVER=" line per installed
// graphics device driver, and last the line of the base driver GSSCGI.SYS, without a line end.

#include <algorithm>
#include <cctype>
#include <string>

#include "crt/file_ops.h"
#include "crt/format.h"
#include "crt/streams.h"
#include "devices/config_file_editor.h"
#include "devices/config_file_editor_lines.h"
#include "dosutil/paths.h"
#include "installer/install_data.h"
#include "installer/installer_utils.h"

namespace {

constexpr const char* kDriverKey = "DRIVER=";
constexpr const char* kDriverExtension = "SYS";
constexpr char kFileSeparator = '+';

std::string UpperCase(std::string text) {
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// "DRIVER=" and the path of the first driver of files in the destination directory, upper-cased,
// with its line end.
std::string DriverLineOf(const char* files, const InstallData& data) {
  std::string first(files);
  first.resize(std::min(first.find(kFileSeparator), first.size()));
  char name[kMaxFileName];
  SplitPath(first.c_str(), nullptr, nullptr, name, nullptr);
  char driverPath[kMaxPath];
  MakePath(driverPath, data.DestDrive, data.DestDir, name, kDriverExtension);
  return UpperCase(std::string(kDriverKey) + driverPath + "\n");
}

}  // namespace

int16_t AddCgiDriverLine(const char* files) {
  const InstallData& data = GetInstallData();
  const std::string newLine = DriverLineOf(files, data);
  char cgiPath[kMaxPath];
  MakePath(cgiPath, data.DestDrive, data.DestDir, kCgiConfigName, nullptr);
  // The list is written whole as "tempfile" and replaces the old one only when complete: a list
  // cut short by a full disk would lose the base driver's line and still name the new driver, so
  // no later installation would mend it. A read-only list cannot be changed: a file error.
  Rewrite rewrite;
  int16_t opened = kEditFileError;
  if (!FileFound(cgiPath))
    opened = OpenNewCopy(cgiPath, data.DestDrive, data.DestDir, false, &rewrite);
  else if (crt::Access(cgiPath, crt::kW_OK) == 0)
    opened = OpenRewrite(cgiPath, data.DestDrive, data.DestDir, &rewrite);
  if (opened != kEditDone) return kEditFileError;

  LineWriter writer(rewrite.out);
  if (rewrite.in) {
    IniLineReader reader(rewrite.in, kIniLineLength);
    while (reader.Next()) {
      const std::string line = UpperCase(reader.line());
      if (line == newLine) {
        AbandonRewrite(&rewrite);
        return kEditDone;
      }
      // Everything from the base driver's line on is replaced, so that it stays last.
      if (line.find(kCgiBaseDriver) != std::string::npos) break;
      writer.Line(reader.line());
    }
  }
  writer.Line(newLine);
  // Joined like the driver lines above it, so a destination in the root gives one backslash.
  char basePath[kMaxPath];
  MakePath(basePath, data.DestDrive, data.DestDir, kCgiBaseDriverArgs, nullptr);
  writer.Line(crt::Format(kCgiBaseDriverLine, basePath));
  return FinishRewrite(&rewrite) == RewriteEnd::Replaced ? kEditDone : kEditFileError;
}
