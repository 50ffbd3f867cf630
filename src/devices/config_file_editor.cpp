#include "devices/config_file_editor.h"

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "crt/format.h"
#include "devices/config_file_editor_lines.h"
#include "dialogs/message_box.h"
#include "dosutil/paths.h"
#include "installer/install_data.h"
#include "installer/installer_settings.h"
#include "installer/run_ends.h"

namespace {

constexpr const char* kWrongHeader = "Non .ini file or incorrect version:";
constexpr const char* kExpectedHeader = "Expected: %s";
constexpr const char* kReadHeader = "Read:     %s";

constexpr const char* kUpdatingLines[] = {"Updating Configuration File", nullptr};

constexpr const char* kIniReadOnly = "Error: The attribute of the initialization file";
constexpr const char* kReplaceRenameFailed =
    "Internal Error: Unable to rename temporary file in ReplaceAddIniLine.";
constexpr const char* kRemoveRenameFailed =
    "Internal Error: Unable to rename temporary file in FOpenForSectionAdd()";

constexpr const char* kAddedSection = "\n[%s]\n%s\n";

constexpr char kLineEnd = '\n';
constexpr char kSectionOpen = '[';
constexpr char kSectionClose = ']';

bool EqualNoCase(const std::string& a, const char* b) {
  const size_t length = std::strlen(b);
  if (a.size() != length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// The section name of a header line: the text between "[" and the first "]" (or the line end).
std::string SectionNameOf(const char* line) {
  std::string name(line[0] == kSectionOpen ? line + 1 : line);
  const size_t close = name.find(kSectionClose);
  if (close != std::string::npos) return name.substr(0, close);
  // A header without "]" names everything up to its line end.
  if (!name.empty() && name.back() == kLineEnd) name.pop_back();
  return name;
}

// Where ReplaceAddIniLine stands in the file: the section not met yet, inside it with the key not
// met yet, or finished.
enum class EntryState { Before, Inside, Done };

// A line as a fatal message shows it: without its line end, which would break the three lines.
std::string_view WithoutLineEnd(const char* text) {
  std::string_view view(text);
  if (!view.empty() && view.back() == kLineEnd) view.remove_suffix(1);
  return view;
}

void WriteEntry(LineWriter* writer, const char* newLine) {
  writer->Line(std::string(newLine) + "\n");
}

int16_t RewriteEntry(const char* path, const char* key, const char* section, const char* newLine) {
  const InstallData& data = GetInstallData();
  Rewrite rewrite;
  const int16_t opened = OpenRewrite(path, data.DestDrive, data.DestDir, &rewrite);
  if (opened != kEditDone) return opened;

  IniLineReader reader(rewrite.in, kIniLineLength);
  LineWriter writer(rewrite.out);
  EntryState state = EntryState::Before;
  while (reader.Next()) {
    if (reader.isFirst()) CheckRewriteHeader(&rewrite, reader.firstPiece());
    if (reader.IsBlank()) continue;
    if (reader.IsSection(nullptr)) {
      if (state == EntryState::Inside) {
        WriteEntry(&writer, newLine);
        state = EntryState::Done;
      }
      if (state == EntryState::Before && reader.IsSection(section)) state = EntryState::Inside;
      writer.Line("\n");
      writer.Line(reader.line());
    } else if (state == EntryState::Inside && reader.HasKey(key)) {
      WriteEntry(&writer, newLine);
      state = EntryState::Done;
    } else {
      writer.Line(reader.line());
    }
  }
  if (state == EntryState::Inside) WriteEntry(&writer, newLine);
  if (state == EntryState::Before) writer.Line(crt::Format(kAddedSection, section, newLine));
  return FinishRewriteOrFail(&rewrite, kIniReadOnly, path, kReplaceRenameFailed);
}

}  // namespace

int16_t IsSectionLine(const char* line, const char* name) {
  if (line[0] != kSectionOpen) return 0;
  if (!name) return 1;
  return EqualNoCase(SectionNameOf(line), name) ? 1 : 0;
}

void CheckIniHeader(const char* line, const char* header) {
  if (std::strcmp(line, header) == 0) return;
  FatalError(kWrongHeader, crt::Format(kExpectedHeader, WithoutLineEnd(header)),
             crt::Format(kReadHeader, WithoutLineEnd(line)));
}

int16_t ReplaceAddIniLine(const char* path, const char* key, const char* section,
                          const char* newLine) {
  MessageWindowOpen(kUpdatingLines, kInstallerDialogColour, kTitlePleaseWait);
  const int16_t result = RewriteEntry(path, key, section, newLine);
  MessageWindowClose();
  return result;
}

int16_t FOpenForSectionAdd(const char* drive, const char* dir, const char* file,
                           const char* section) {
  char path[kMaxPath];
  MakePath(path, drive, dir, file, nullptr);
  const InstallData& data = GetInstallData();
  Rewrite rewrite;
  const int16_t opened = OpenRewrite(path, data.DestDrive, data.DestDir, &rewrite);
  if (opened != kEditDone) return opened;

  IniLineReader reader(rewrite.in, kIniLineLength);
  LineWriter writer(rewrite.out);
  bool skipping = false;  // inside the section being removed
  while (reader.Next()) {
    if (reader.isFirst()) CheckRewriteHeader(&rewrite, reader.firstPiece());
    if (reader.IsSection(nullptr)) skipping = reader.IsSection(section);
    if (!skipping) writer.Line(reader.line());
  }
  return FinishRewriteOrFail(&rewrite, kIniReadOnly, path, kRemoveRenameFailed);
}
