// The graphics driver list cgi.cfg in the destination directory: one "DRIVER=" line per installed
// graphics device driver, and last the line of the base driver GSSCGI.SYS, without a line end.

#include <algorithm>
#include <cctype>
#include <string>

#include "crt/format.h"
#include "crt/handles.h"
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

// Cuts the file off at the stream's position: what followed the new last line goes.
void TruncateHere(crt::File* file) {
  const int32_t end = crt::FTell(file);
  if (end < 0) return;
  const int handle = crt::FileNo(file);
  if (crt::Seek(handle, end, crt::kSEEK_SET) == end) crt::WriteFar(handle, pc::FarPtr{}, 0);
}

}  // namespace

int16_t AddCgiDriverLine(const char* files) {
  const InstallData& data = GetInstallData();
  const std::string newLine = DriverLineOf(files, data);
  char cgiPath[kMaxPath];
  MakePath(cgiPath, data.DestDrive, data.DestDir, kCgiConfigName, nullptr);
  crt::File* file = crt::FOpen(cgiPath, FileFound(cgiPath) ? "r+" : "w+");
  if (!file) return kEditFileError;

  IniLineReader reader(file, kIniLineLength);
  bool atBaseDriver = false;
  bool lastLineEnded = true;
  int32_t lineStart = 0;
  for (;;) {
    lineStart = crt::FTell(file);
    if (!reader.Next()) break;
    const std::string line = UpperCase(reader.line());
    if (line == newLine) return crt::FClose(file) == 0 ? kEditDone : kEditFileError;
    if (line.find(kCgiBaseDriver) != std::string::npos) {
      atBaseDriver = true;
      break;
    }
    lastLineEnded = line.back() == '\n';
  }
  if (atBaseDriver)
    crt::FSeek(file, lineStart, crt::kSEEK_SET);
  else
    crt::FSeek(file, 0, crt::kSEEK_END);

  LineWriter writer(file, atBaseDriver || lastLineEnded);
  writer.Line(newLine);
  writer.Line(crt::Format(kCgiBaseDriverLine, data.DestDrive, data.DestDir, kCgiBaseDriverArgs));
  // The base driver's line must stay last, also when the old list ran on behind it or was longer.
  TruncateHere(file);
  const bool failed = crt::FError(file);
  const bool closed = crt::FClose(file) == 0;
  return failed || !closed ? kEditFileError : kEditDone;
}
