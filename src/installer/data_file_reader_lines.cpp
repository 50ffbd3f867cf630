// Logical lines of the data file, and the look-ahead counts taken before a list is stored.
#include <cctype>
#include <cstring>

#include "crt/format.h"
#include "crt/handles.h"
#include "crt/module_state.h"
#include "crt/streams.h"
#include "installer/data_file_reader.h"
#include "installer/data_file_reader_state.h"
#include "installer/run_ends.h"

namespace {

// One physical line can fill the buffer but for its terminator.
constexpr size_t kLineCapacity = kLogicalLineBuffer - 1;
constexpr char kContinuationMark = '\\';
constexpr const char* kDisketteNameKey = "diskette name";
constexpr const char* kTrailingSpace = " \t\n\v\f\r";

constexpr const char* kTooLongFormat = "Installation data file line too long at line number %d";
constexpr const char* kTooLongLine2 = "Line begins:";
constexpr const char* kTooLongLine3Format = "%.65s...";

bool IsTrailingSpace(char c) {
  return c != '\0' && std::strchr(kTrailingSpace, c) != nullptr;
}

// Appends one physical line (without its line end) to the buffer at *length. The part that does
// not fit is skipped; *overflow is set when anything but white space had to be skipped. False at
// the end of the file, with nothing read.
bool ReadPhysicalLine(crt::File* file, char* buffer, size_t* length, bool* overflow) {
  int c = ReadDataChar(file);
  if (c == crt::kEOF) return false;
  for (; c != crt::kEOF && c != '\n'; c = ReadDataChar(file)) {
    if (*length < kLineCapacity) {
      buffer[(*length)++] = char(c);
    } else if (!IsTrailingSpace(char(c))) {
      *overflow = true;
    }
  }
  buffer[*length] = '\0';
  return true;
}

// Runs count over the logical lines from the current position and puts the position and the line
// count back afterwards.
template <class Count>
int32_t LookAhead(crt::File* file, Count count) {
  ReaderState& reader = Reader();
  const int32_t position = crt::FTell(file);
  const int16_t lineNumber = reader.LineNumber;
  const int32_t result = count();
  crt::FSeek(file, position, crt::kSEEK_SET);
  reader.LineNumber = lineNumber;
  return result;
}

}  // namespace

ReaderState& Reader() {
  return crt::ModuleState<ReaderState>();
}

char* ReadLogicalLine(crt::File* file) {
  ReaderState& reader = Reader();
  char* line = reader.line;
  size_t length = 0;
  bool overflow = false;
  line[0] = '\0';
  for (;;) {
    const size_t partStart = length;
    if (!ReadPhysicalLine(file, line, &length, &overflow)) {
      // A continued last line still counts: only an empty buffer means the file is used up.
      if (length == 0) return nullptr;
      break;
    }
    ++reader.LineNumber;
    while (length > partStart && IsTrailingSpace(line[length - 1])) --length;
    line[length] = '\0';
    if (!overflow && line[0] != kCommentMark && length > partStart &&
        line[length - 1] == kContinuationMark) {
      line[--length] = '\0';
      continue;
    }
    // A comment is skipped whatever its length.
    if (length == 0 || line[0] == kCommentMark) {
      length = 0;
      overflow = false;
      line[0] = '\0';
      continue;
    }
    break;
  }
  if (overflow || length > size_t(kMaxLogicalLine)) {
    FatalError(crt::Format(kTooLongFormat, reader.LineNumber), kTooLongLine2,
               crt::Format(kTooLongLine3Format, line));
  }
  while (std::isspace(static_cast<unsigned char>(*line))) ++line;
  return line;
}

int16_t CountDiskettes(crt::File* file) {
  const size_t keyLength = std::strlen(kDisketteNameKey);
  const int32_t count = LookAhead(file, [&] {
    int32_t diskettes = 0;
    for (const char* line = ReadLogicalLine(file); line != nullptr; line = ReadLogicalLine(file)) {
      if (std::strlen(line) < keyLength) continue;
      bool matches = true;
      for (size_t i = 0; i < keyLength && matches; ++i)
        matches = std::tolower(static_cast<unsigned char>(line[i])) == kDisketteNameKey[i];
      if (matches && ++diskettes > kMaxListEntries) FatalInitStorage();
    }
    return diskettes;
  });
  return int16_t(count);
}

int16_t CountBlockEntries(crt::File* file) {
  const int32_t count = LookAhead(file, [&] {
    int32_t entries = 0;
    for (;;) {
      const char* line = ReadLogicalLine(file);
      if (line == nullptr)
        FatalError(crt::Format(kBlockSyntaxFormat, Reader().LineNumber), kUnexpectedEndLine, "");
      if (line[0] == kBlockEndMark) return entries;
      if (++entries > kMaxListEntries) FatalListStorage();
    }
  });
  return int16_t(count);
}
