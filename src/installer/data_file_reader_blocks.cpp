// The blocks of the data file: file lists of a diskette, device lists and message texts.
#include <array>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "crt/format.h"
#include "crt/streams.h"
#include "installer/data_file_reader.h"
#include "installer/data_file_reader_state.h"
#include "installer/data_file_reader_text.h"
#include "installer/install_data.h"
#include "installer/run_ends.h"

namespace {

constexpr const char* kBlockStart = "{";
// A message holds at most kMessageWidth characters; one more ends the reading.
constexpr size_t kMessageLimit = size_t(kMessageWidth) + 1;
constexpr size_t kMessageShown = 60;
constexpr const char* kCutMark = "...";

// The third field of both entry kinds is accepted and not used.
constexpr int kUnusedFieldWidth = 32;
constexpr std::array<int, 3> kFileEntryWidths = {kFileNameWidth, kFileNameWidth, kUnusedFieldWidth};
constexpr std::array<int, 5> kDeviceEntryWidths = {
    kDeviceFilesWidth, kDeviceFilesWidth, kUnusedFieldWidth, kDriverTypeWidth, kDeviceNameWidth};

constexpr const char* kExpectedBlockStartLine2 = "Expected: '{', Read: ";
constexpr const char* kMessageErrorFormat = "Error in installation data file, line number %d";
constexpr const char* kMessageTooLongLine3 = "Message too long.";
constexpr const char* kMessageEndLine2 = "Unexpected end of file while reading message.";
constexpr const char* kFileNameMemoryLine2 = "Unable to malloc filename space";
constexpr const char* kDestNameMemoryLine2 = "Unable to malloc destination filename space";
constexpr const char* kMessageMemoryLine2 = "Unable to malloc message space";
constexpr const char* kDeviceMemoryLine1 = "Out of memory while reading installation data file.";
constexpr const char* kDeviceMemoryLine2 = "(Pointing devices)";

// An entry line the count has seen; should the file have changed under the reader, its end is
// reported like any other unexpected end.
char* EntryLine(crt::File* file) {
  char* line = ReadLogicalLine(file);
  if (line == nullptr)
    FatalError(crt::Format(kBlockSyntaxFormat, Reader().LineNumber), kUnexpectedEndLine, "");
  return line;
}

template <class T>
std::vector<T> MakeList(int16_t count) {
  std::vector<T> list;
  try {
    list.reserve(size_t(count));
  } catch (const std::bad_alloc&) {
    FatalListStorage();
  }
  return list;
}

// The first kMessageShown characters of text followed by "...".
std::string CutText(const std::string& text) {
  return text.substr(0, kMessageShown) + kCutMark;
}

}  // namespace

void ExpectBlockStart(crt::File* file) {
  const char* line = ReadLogicalLine(file);
  if (line == nullptr || std::strcmp(line, kBlockStart) != 0) {
    FatalError(crt::Format(kBlockSyntaxFormat, Reader().LineNumber), kExpectedBlockStartLine2,
               line ? line : "");
  }
}

void ReadFileListBlock(crt::File* file, bool required) {
  const int16_t count = CountBlockEntries(file);
  std::vector<FileEntry> list = MakeList<FileEntry>(count);
  for (int16_t i = 0; i < count; ++i) {
    char source[kFileNameWidth + 1];
    char dest[kFileNameWidth + 1];
    char unused[kUnusedFieldWidth + 1];
    const std::array<char*, 3> fields = {source, dest, unused};
    SplitFields(EntryLine(file), fields, kFileEntryWidths);
    FileEntry& entry = list.emplace_back();
    try {
      entry.SourceName = source;
    } catch (const std::bad_alloc&) {
      FatalError(kReaderMemoryLine1, kFileNameMemoryLine2, "");
    }
    try {
      entry.DestName = dest;
    } catch (const std::bad_alloc&) {
      FatalError(kReaderMemoryLine1, kDestNameMemoryLine2, "");
    }
  }
  ReadLogicalLine(file);
  DisketteInfo& diskette = GetInstallData().Diskettes[size_t(Reader().CurrentDiskette)];
  (required ? diskette.RequiredFiles : diskette.OptionalFiles) = std::move(list);
}

void ReadDeviceListBlock(crt::File* file, int16_t kind) {
  const int16_t count = CountBlockEntries(file);
  std::vector<DeviceEntry> list = MakeList<DeviceEntry>(count);
  for (int16_t i = 0; i < count; ++i) {
    char files[kDeviceFilesWidth + 1];
    char destFiles[kDeviceFilesWidth + 1];
    char unused[kUnusedFieldWidth + 1];
    char driverType[kDriverTypeWidth + 1];
    char deviceName[kDeviceNameWidth + 1];
    const std::array<char*, 5> fields = {files, destFiles, unused, driverType, deviceName};
    SplitFields(EntryLine(file), fields, kDeviceEntryWidths);
    LowerCaseText(driverType);
    DeviceEntry& entry = list.emplace_back();
    try {
      entry.Files = files;
      entry.DestFiles = destFiles;
      entry.DriverType = driverType;
      entry.DeviceName = deviceName;
    } catch (const std::bad_alloc&) {
      FatalError(kDeviceMemoryLine1, kDeviceMemoryLine2, "");
    }
  }
  ReadLogicalLine(file);
  GetInstallData().DeviceLists[size_t(kind)] = std::move(list);
}

void ReadMessageBlock(crt::File* file, std::string* message) {
  ReaderState& reader = Reader();
  std::string text;
  try {
    text.reserve(kMessageLimit);
  } catch (const std::bad_alloc&) {
    FatalError(kReaderMemoryLine1, kMessageMemoryLine2, "");
  }
  bool lineStart = true;
  for (;;) {
    int c = ReadDataChar(file);
    if (c == kBlockEndMark) break;
    if (c != crt::kEOF && lineStart && c == kCommentMark) {
      do c = ReadDataChar(file);
      while (c != crt::kEOF && c != '\n');
      if (c == '\n') {
        ++reader.LineNumber;
        continue;
      }
    }
    if (c == crt::kEOF) {
      FatalError(crt::Format(kMessageErrorFormat, reader.LineNumber), kMessageEndLine2,
                 text.size() > kMessageShown ? CutText(text) : text);
    }
    text += char(c);
    lineStart = c == '\n';
    if (lineStart) ++reader.LineNumber;
    if (text.size() == kMessageLimit) {
      FatalError(crt::Format(kMessageErrorFormat, reader.LineNumber), CutText(text),
                 kMessageTooLongLine3);
    }
  }
  message->swap(text);
}
