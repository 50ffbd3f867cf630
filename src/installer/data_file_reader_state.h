// What the data file reader's parts share while one file is read: the line count, the diskette
// the file statements refer to and the logical line buffer; and the block readers.
#pragma once

#include <cstdint>
#include <string>

namespace crt {
struct File;
}

// The logical line buffer: kMaxLogicalLine characters and room to notice a longer line.
constexpr int kLogicalLineBuffer = 1024;
constexpr int16_t kNoDiskette = -1;
// Lists are counted in 16 bits: a longer one cannot be stored.
constexpr int32_t kMaxListEntries = INT16_MAX;

constexpr char kCommentMark = ';';
constexpr char kBlockEndMark = '}';

// Error texts more than one part of the reader gives.
constexpr const char* kBlockSyntaxFormat = "Syntax error in installation data file, line %d";
constexpr const char* kUnexpectedEndLine = "Unexpected end of file.";
constexpr const char* kReaderMemoryLine1 =
    "Out of memory error while reading installation data file.";

struct ReaderState {
  // Physical lines read so far: comments, empty lines, continuations and message lines included.
  int16_t LineNumber = 0;
  int16_t CurrentDiskette = kNoDiskette;
  char line[kLogicalLineBuffer] = {};
  // The file being read, as its read error names it.
  std::string path;
};

ReaderState& Reader();

// Letter case as the data file knows it: ASCII letters only.
inline char UpperCase(char c) {
  return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}
inline char LowerCase(char c) {
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
inline void UpperCaseText(char* text) {
  for (; *text; ++text) *text = UpperCase(*text);
}
inline void LowerCaseText(char* text) {
  for (; *text; ++text) *text = LowerCase(*text);
}

// The out-of-memory ends of the reader: the diskette list (made by InitGetData), and any other
// list.
[[noreturn]] void FatalInitStorage();
[[noreturn]] void FatalListStorage();

// The next character of the data file, or crt::kEOF at its end. A read that fails is fatal: taken
// for the end of the file, it would load what came before it as the whole installation.
int ReadDataChar(crt::File* file);

// The "{" line that must follow every block statement.
void ExpectBlockStart(crt::File* file);
// The list blocks, from their "{" line to their "}" line. A file list belongs to the current
// diskette, which the caller has checked exists.
void ReadFileListBlock(crt::File* file, bool required);
void ReadDeviceListBlock(crt::File* file, int16_t kind);
// A message block from its "{" line to its "}"; the text becomes *message.
void ReadMessageBlock(crt::File* file, std::string* message);
