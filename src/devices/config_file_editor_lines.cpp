#include "devices/config_file_editor_lines.h"

#include <cctype>
#include <cstring>

#include "crt/file_ops.h"
#include "crt/handles.h"
#include "dosutil/paths.h"
#include "installer/run_ends.h"

namespace {

constexpr char kLineEnd = '\n';
constexpr const char* kReadOnlyLine3 = "is read-only and the file must be modified.";

bool EndsWithLineEnd(const char* text) {
  const size_t length = std::strlen(text);
  return length > 0 && text[length - 1] == kLineEnd;
}

}  // namespace

IniLineReader::IniLineReader(crt::File* file, int pieceLength)
    : file_(file), pieceLength_(pieceLength < kIniLineLength ? pieceLength : kIniLineLength) {}

bool IniLineReader::Next() {
  line_.clear();
  if (!crt::FGets(firstPiece_, pieceLength_ + 1, file_)) {
    firstPiece_[0] = '\0';
    return false;
  }
  ++lines_;
  line_ = firstPiece_;
  // Only the piece read last can end the line: looking at the whole line after each piece would
  // make one long line cost the square of its length.
  char piece[kIniLineBytes];
  for (bool ended = EndsWithLineEnd(firstPiece_);
       !ended && crt::FGets(piece, pieceLength_ + 1, file_);) {
    line_ += piece;
    ended = EndsWithLineEnd(piece);
  }
  return true;
}

bool IniLineReader::IsBlank() const {
  return line_.size() == 1 && line_[0] == kLineEnd;
}

bool IniLineReader::IsSection(const char* name) const {
  return IsSectionLine(firstPiece_, name);
}

bool IniLineReader::HasKey(const char* key) const {
  for (size_t i = 0; key[i] != '\0'; ++i) {
    if (firstPiece_[i] == '\0' || std::tolower(static_cast<unsigned char>(firstPiece_[i])) !=
                                      std::tolower(static_cast<unsigned char>(key[i])))
      return false;
  }
  return true;
}

void LineWriter::Line(const std::string& text) {
  EndLine();
  if (text.empty()) return;
  crt::FPuts(text.c_str(), file_);
  atLineStart_ = text.back() == kLineEnd;
}

void LineWriter::EndLine() {
  if (atLineStart_) return;
  crt::FPuts("\n", file_);
  atLineStart_ = true;
}

int16_t OpenRewrite(const char* target, const char* tempDrive, const char* tempDir,
                    Rewrite* rewrite) {
  char tempPath[kMaxPath];
  MakePath(tempPath, tempDrive, tempDir, kTempFileName, nullptr);
  rewrite->targetPath = target;
  rewrite->tempPath = tempPath;
  rewrite->in = crt::FOpen(target, "r");
  if (!rewrite->in) return kEditTargetMissing;
  rewrite->out = crt::FOpen(tempPath, "w");
  if (!rewrite->out) {
    crt::FClose(rewrite->in);
    rewrite->in = nullptr;
    return kEditFileError;
  }
  return kEditDone;
}

namespace {

constexpr unsigned kCopyPiece = 512;

// Copies the bytes of the file from into a new file to, as they stand; false when that fails
// (a full disk).
bool CopyBytes(const char* from, const char* to) {
  const int in = crt::Open(from, crt::kO_RDONLY | crt::kO_BINARY);
  if (in < 0) return false;
  const int out = crt::Open(to, crt::kO_WRONLY | crt::kO_CREAT | crt::kO_TRUNC | crt::kO_BINARY);
  bool copied = out >= 0;
  char piece[kCopyPiece];
  for (int n; copied && (n = crt::ReadUntranslated(in, piece, kCopyPiece)) != 0;)
    copied = n > 0 && crt::WriteUntranslated(out, piece, unsigned(n)) == n;
  crt::Close(in);
  if (out >= 0 && crt::Close(out) != 0) copied = false;
  return copied;
}

bool Exists(const std::string& path) {
  return crt::Access(path.c_str(), crt::kF_OK) == 0;
}

}  // namespace

int16_t OpenNewCopy(const char* target, const char* tempDrive, const char* tempDir,
                    bool keepContent, Rewrite* rewrite) {
  char tempPath[kMaxPath];
  MakePath(tempPath, tempDrive, tempDir, kTempFileName, nullptr);
  rewrite->targetPath = target;
  rewrite->tempPath = tempPath;
  rewrite->in = nullptr;
  const bool appending = keepContent && Exists(rewrite->targetPath);
  if (appending && !CopyBytes(target, tempPath)) {
    crt::Unlink(tempPath);
    return kEditFileError;
  }
  rewrite->out = crt::FOpen(tempPath, appending ? "a" : "w");
  if (!rewrite->out) {
    if (appending) crt::Unlink(tempPath);
    return kEditFileError;
  }
  return kEditDone;
}

void AbandonRewrite(Rewrite* rewrite) {
  if (rewrite->in) crt::FClose(rewrite->in);
  if (rewrite->out) crt::FClose(rewrite->out);
  rewrite->in = rewrite->out = nullptr;
  crt::Unlink(rewrite->tempPath.c_str());
}

void CheckRewriteHeader(Rewrite* rewrite, const char* firstPiece) {
  const std::string header = std::string(kIniHeader) + kLineEnd;
  if (header == firstPiece) return;
  AbandonRewrite(rewrite);
  CheckIniHeader(firstPiece, header.c_str());
}

namespace {

// Writes tempfile's bytes into a new target and removes tempfile; false, with the target
// removed again and tempfile kept, when that fails (a full disk).
bool CopyTempIntoTarget(const Rewrite& rewrite) {
  if (!CopyBytes(rewrite.tempPath.c_str(), rewrite.targetPath.c_str())) {
    crt::Unlink(rewrite.targetPath.c_str());
    return false;
  }
  crt::Unlink(rewrite.tempPath.c_str());
  return true;
}

}  // namespace

RewriteEnd FinishRewrite(Rewrite* rewrite) {
  // A new copy that is not complete must never replace the file.
  if (rewrite->in && crt::FError(rewrite->in)) {
    AbandonRewrite(rewrite);
    return RewriteEnd::ReadFailed;
  }
  if (crt::FFlush(rewrite->out) != 0 || crt::FError(rewrite->out)) {
    AbandonRewrite(rewrite);
    return RewriteEnd::WriteFailed;
  }
  const bool replacing = rewrite->in || Exists(rewrite->targetPath);
  if (rewrite->in) crt::FClose(rewrite->in);
  const bool closed = crt::FClose(rewrite->out) == 0;
  rewrite->in = rewrite->out = nullptr;
  if (!closed) {
    crt::Unlink(rewrite->tempPath.c_str());
    return RewriteEnd::WriteFailed;
  }
  // A target that cannot be deleted stays as it was; its new copy must not be left beside it.
  if (replacing && crt::Unlink(rewrite->targetPath.c_str()) != 0) {
    crt::Unlink(rewrite->tempPath.c_str());
    return RewriteEnd::DeleteFailed;
  }
  // DOS renames only within a drive: a target on another drive than tempfile, already deleted,
  // gets the new content by a copy.
  if (crt::Rename(rewrite->tempPath.c_str(), rewrite->targetPath.c_str()) != 0 &&
      !CopyTempIntoTarget(*rewrite))
    return RewriteEnd::RenameFailed;
  return RewriteEnd::Replaced;
}

int16_t FinishRewriteOrFail(Rewrite* rewrite, const char* readOnlyLine1, const char* path,
                            const char* renameFailed) {
  switch (FinishRewrite(rewrite)) {
    case RewriteEnd::Replaced:
      return kEditDone;
    case RewriteEnd::ReadFailed:
    case RewriteEnd::WriteFailed:
      return kEditFileError;
    case RewriteEnd::DeleteFailed:
      FatalError(readOnlyLine1, path, kReadOnlyLine3);
    case RewriteEnd::RenameFailed:
      FatalError(renameFailed, "", "");
  }
  return kEditFileError;
}
