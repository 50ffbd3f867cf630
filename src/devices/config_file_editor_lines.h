// The line handling the text file editors share: a reader that hands out a text file in pieces of
// a bounded length and knows which pieces continue a line, a writer that never lets two lines run
// together, and the "tempfile" rewrite of a file.
#pragma once

#include <string>

#include "crt/streams.h"
#include "devices/config_file_editor.h"

// Reads a text stream line by line, each line in pieces of at most pieceLength characters (at
// most kIniLineLength) as a line buffer of that size would. The pieces of a line stay together;
// only its first piece is looked at to tell what kind of line it is.
class IniLineReader {
 public:
  IniLineReader(crt::File* file, int pieceLength);

  // Reads the next line; false at the end of the file or on a read error (see FError).
  bool Next();

  // The whole line, its line end included when it has one.
  const std::string& line() const { return line_; }
  const char* firstPiece() const { return firstPiece_; }
  // The first line of the file.
  bool isFirst() const { return lines_ == 1; }
  // A line of only its line end.
  bool IsBlank() const;
  // A section header line (of that section when name is given).
  bool IsSection(const char* name) const;
  // A line that starts with key, compared without regard to case.
  bool HasKey(const char* key) const;

 private:
  crt::File* file_;
  int pieceLength_;
  char firstPiece_[kIniLineBytes] = "";
  std::string line_;
  long lines_ = 0;
};

// Writes lines to a text stream. A line always starts on a line of its own: when the last line
// written has no line end (the last line of a file without one), the line end is supplied first.
class LineWriter {
 public:
  explicit LineWriter(crt::File* file, bool atLineStart = true)
      : file_(file), atLineStart_(atLineStart) {}

  void Line(const std::string& text);
  // Ends the line written last if it has no line end yet.
  void EndLine();

 private:
  crt::File* file_;
  bool atLineStart_;
};

// A file being rewritten: the original open for reading (none when the new content does not come
// from it line by line), the new content going to "tempfile".
struct Rewrite {
  crt::File* in = nullptr;
  crt::File* out = nullptr;
  std::string targetPath;
  std::string tempPath;
};

// Opens target for reading (kEditTargetMissing when it cannot be) and "tempfile" in tempDrive +
// tempDir for writing (kEditFileError, the target closed again). kEditDone with both open.
int16_t OpenRewrite(const char* target, const char* tempDrive, const char* tempDir,
                    Rewrite* rewrite);
// Opens "tempfile" in tempDrive + tempDir for the whole new content of target, which need not
// exist: empty, or with keepContent holding target's bytes as they stand, open for appending (a
// Ctrl-Z that ends them goes, as appending to target itself would drop it). kEditDone, or
// kEditFileError with nothing left behind.
int16_t OpenNewCopy(const char* target, const char* tempDrive, const char* tempDir,
                    bool keepContent, Rewrite* rewrite);
// Closes the files and removes "tempfile"; the target stays as it was.
void AbandonRewrite(Rewrite* rewrite);

// Checks the first piece read from a configuration file being rewritten against the header; a
// wrong header removes "tempfile" and ends the program through CheckIniHeader.
void CheckRewriteHeader(Rewrite* rewrite, const char* firstPiece);

enum class RewriteEnd { Replaced, ReadFailed, WriteFailed, DeleteFailed, RenameFailed };
// Closes the files, deletes the target (when there is one) and gives "tempfile" its name. When
// reading the target or writing "tempfile" failed (a full disk), "tempfile" is removed and the
// target stays as it was.
// A target on another drive is given "tempfile"'s content by a copy. When the delete fails, or
// the rename and that copy, "tempfile" keeps the complete new content. The caller reports every
// failure.
RewriteEnd FinishRewrite(Rewrite* rewrite);

// FinishRewrite as the editors report it: kEditDone, or kEditFileError when the new copy could not
// be written (the target is then unchanged). A target that cannot be deleted ends the program
// with readOnlyLine1 and path ("... is read-only and the file must be modified."), a failed
// rename with renameFailed.
int16_t FinishRewriteOrFail(Rewrite* rewrite, const char* readOnlyLine1, const char* path,
                            const char* renameFailed);
