// Section transfers from distribution files into destination files, and the choice between a
// whole-file copy and a section transfer that the names of the installation data file make.

#include <cstring>
#include <optional>
#include <string>

#include "copying/file_copier.h"
#include "crt/file_ops.h"
#include "crt/format.h"
#include "crt/handles.h"
#include "crt/streams.h"
#include "devices/config_file_editor.h"
#include "devices/config_file_editor_lines.h"
#include "dosutil/paths.h"
#include "installer/run_ends.h"

namespace {

constexpr const char* kDataFileError = "Error in installation data file:";
constexpr const char* kSectionMissing = "Section '%s' missing from file: %s";
constexpr const char* kDestReadOnly = "Error: The attribute of the file";
constexpr const char* kRenameFailed =
    "Internal Error: Unable to rename temporary file in SectionCopy.";
constexpr const char* kAddedHeader = "[%s]\n";

constexpr char kReplaceOpen = '[';
constexpr char kReplaceClose = ']';
constexpr char kAddOpen = '<';
constexpr char kAddClose = '>';

// Moves the reader of the source file to its first line to transfer: behind the header of
// section, or the start of the file without one. A missing section is an error of the
// installation data file.
void SeekSourceSection(IniLineReader* reader, crt::File* source, const char* srcFile,
                       const char* section) {
  if (!section) return;
  while (reader->Next())
    if (reader->IsSection(section)) return;
  crt::FClose(source);
  FatalError(kDataFileError, crt::Format(kSectionMissing, section, srcFile), "");
}

// Writes the source lines (up to the next section header) to writer; blank lines only when
// keepBlank is set. Returns with the reader on the header that ended them, or at the end.
void TransferSourceLines(IniLineReader* reader, LineWriter* writer, bool keepBlank) {
  while (reader->Next()) {
    if (reader->IsSection(nullptr)) return;
    if (reader->IsBlank() && !keepBlank) continue;
    writer->Line(reader->line());
  }
}

// Appending must not run the first new line into a last line that lacks its line end. A Ctrl-Z
// at the end reads as the end of the file, as appending drops it.
bool EndsWithoutLineEnd(const char* path) {
  crt::File* file = crt::FOpen(path, "r");
  if (!file) return false;
  bool unended = false;
  if (crt::FSeek(file, -1, crt::kSEEK_END) == 0) {
    const int last = crt::FGetc(file);
    unended = last != crt::kEOF && last != '\n';
  }
  crt::FClose(file);
  return unended;
}

// The destination gets its new content whole or not at all: it is written as "tempfile" (in add
// mode after a copy of the old bytes) and takes the destination's place only when complete, so a
// full disk never leaves a destination cut short or emptied.
int16_t CopyAsWholeFile(crt::File* source, IniLineReader* reader, const char* destDrive,
                        const char* destDir, const char* destPath, uint8_t addMode) {
  // A read-only destination cannot be opened for writing: a file error, as it always was.
  Rewrite rewrite;
  if ((crt::Access(destPath, crt::kF_OK) == 0 && crt::Access(destPath, crt::kW_OK) != 0) ||
      OpenNewCopy(destPath, destDrive, destDir, addMode != 0, &rewrite) != kEditDone) {
    crt::FClose(source);
    return kEditFileError;
  }
  LineWriter writer(rewrite.out, !(addMode && EndsWithoutLineEnd(destPath)));
  TransferSourceLines(reader, &writer, true);
  const bool sourceFailed = crt::FError(source);
  crt::FClose(source);
  if (sourceFailed) {
    AbandonRewrite(&rewrite);
    return kEditFileError;
  }
  return FinishRewriteOrFail(&rewrite, kDestReadOnly, destPath, kRenameFailed);
}

int16_t CopyIntoSection(crt::File* source, IniLineReader* sourceReader, const char* destDrive,
                        const char* destDir, const char* destPath, const char* destSection,
                        uint8_t addMode) {
  Rewrite rewrite;
  if (OpenRewrite(destPath, destDrive, destDir, &rewrite) != kEditDone) {
    crt::FClose(source);
    return kEditFileError;
  }
  IniLineReader reader(rewrite.in, kIniLineLength);
  LineWriter writer(rewrite.out);

  bool found = false;
  while (!found && reader.Next()) {
    found = reader.IsSection(destSection);
    writer.Line(reader.line());
  }
  if (!found) writer.Line(crt::Format(kAddedHeader, destSection));

  TransferSourceLines(sourceReader, &writer, false);
  const bool sourceFailed = crt::FError(source);
  crt::FClose(source);

  if (found && !addMode) {
    // The old lines of the section go; the next header comes after one blank line.
    bool nextHeader = false;
    while (!nextHeader && reader.Next()) nextHeader = reader.IsSection(nullptr);
    if (nextHeader) {
      writer.Line("\n");
      writer.Line(reader.line());
    }
  }
  while (reader.Next()) writer.Line(reader.line());

  if (sourceFailed) {
    AbandonRewrite(&rewrite);
    return kEditFileError;
  }
  return FinishRewriteOrFail(&rewrite, kDestReadOnly, destPath, kRenameFailed);
}

// A name of the installation data file: the file name and, after "[" or "<", its section.
struct SectionName {
  std::string file;
  std::optional<std::string> section;
  bool addMode = false;
};

SectionName ParseSectionName(const char* name) {
  SectionName parsed;
  parsed.file = name;
  size_t cut = parsed.file.find(kReplaceOpen);
  if (cut == std::string::npos) {
    cut = parsed.file.find(kAddOpen);
    parsed.addMode = cut != std::string::npos;
  }
  if (cut == std::string::npos) return parsed;
  std::string section = parsed.file.substr(cut + 1);
  parsed.file.resize(cut);
  for (char close : {kReplaceClose, kAddClose}) {
    const size_t last = section.rfind(close);
    if (last != std::string::npos) section.erase(last, 1);
  }
  parsed.section = section;
  return parsed;
}

const char* SectionOrNull(const SectionName& name) {
  return name.section ? name.section->c_str() : nullptr;
}

}  // namespace

int16_t SectionCopy(const char* srcDrive, const char* srcFile, const char* srcSection,
                    const char* destDrive, const char* destDir, const char* destFile,
                    const char* destSection, uint8_t addMode) {
  char sourcePath[kMaxPath];
  MakePath(sourcePath, srcDrive, "\\", srcFile, nullptr);
  crt::File* source = crt::FOpen(sourcePath, "r");
  if (!source) return kSectionSourceMissing;
  IniLineReader sourceReader(source, kIniLineLength);
  SeekSourceSection(&sourceReader, source, srcFile, srcSection);

  char destPath[kMaxPath];
  MakePath(destPath, destDrive, destDir, destFile, nullptr);
  if (!destSection)
    return CopyAsWholeFile(source, &sourceReader, destDrive, destDir, destPath, addMode);
  return CopyIntoSection(source, &sourceReader, destDrive, destDir, destPath, destSection, addMode);
}

int16_t CopyFileOrSection(const char* srcDrive, const char* srcName, const char* destDrive,
                          const char* destDir, const char* destName, uint8_t keepOpen) {
  const SectionName source = ParseSectionName(srcName);
  const SectionName dest = ParseSectionName(destName);
  if (!source.section && !dest.section)
    return InstFileCopy(srcDrive, srcName, destDrive, destDir, destName, keepOpen);
  return SectionCopy(srcDrive, source.file.c_str(), SectionOrNull(source), destDrive, destDir,
                     dest.file.c_str(), SectionOrNull(dest), source.addMode || dest.addMode);
}
