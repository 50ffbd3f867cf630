#include "crt/streams.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "crt/error_numbers.h"
#include "crt/handles.h"
#include "crt/module_state.h"

namespace crt {

namespace {

constexpr size_t kStreamBufferBytes = 512;
constexpr int kCtrlZ = 0x1A;
constexpr int kCr = '\r';
constexpr int kLf = '\n';

enum class Direction { None, Reading, Writing };

}  // namespace

// The buffer holds the file's own bytes: unread input in [start, end) while reading, output not
// yet written in [0, end) while writing. Translation happens between the buffer and the caller,
// so the handle's position minus the unread bytes is always the stream's position.
struct File {
  int handle = -1;
  bool text = true;
  bool readable = false;
  bool writable = false;
  bool append = false;
  bool unbuffered = false;
  bool eof = false;
  bool error = false;
  Direction direction = Direction::None;
  uint8_t buffer[kStreamBufferBytes];
  size_t start = 0;
  size_t end = 0;
};

namespace {

File ConsoleStream(int handle) {
  File f;
  f.handle = handle;
  f.writable = true;
  f.unbuffered = true;
  return f;
}

struct StreamTable {
  File out = ConsoleStream(kStdoutHandle);
  File err = ConsoleStream(kStderrHandle);
  std::vector<std::unique_ptr<File>> opened;
};

StreamTable& Streams() {
  return ModuleState<StreamTable>();
}

// Writes the buffered output. Appending streams write at the end of the file, wherever their
// position is.
int FlushOutput(File* f) {
  if (f->direction != Direction::Writing || f->end == 0) return 0;
  const size_t pending = f->end;
  f->end = 0;
  if (f->append && Seek(f->handle, 0, kSEEK_END) < 0) {
    f->error = true;
    return kEOF;
  }
  if (WriteUntranslated(f->handle, f->buffer, unsigned(pending)) != int(pending)) {
    f->error = true;
    return kEOF;
  }
  return 0;
}

// Gives back the unread input, moving the handle to the stream's position.
void DropInput(File* f) {
  if (f->direction == Direction::Reading && f->end > f->start)
    Seek(f->handle, -int32_t(f->end - f->start), kSEEK_CUR);
  f->start = f->end = 0;
}

bool StartReading(File* f) {
  if (!f->readable) {
    f->error = true;
    SetErrno(kEBADF);
    return false;
  }
  if (f->direction == Direction::Writing) {
    if (FlushOutput(f) != 0) return false;
    f->start = f->end = 0;
  }
  f->direction = Direction::Reading;
  return true;
}

bool StartWriting(File* f) {
  if (!f->writable) {
    f->error = true;
    SetErrno(kEBADF);
    return false;
  }
  if (f->direction == Direction::Reading) DropInput(f);
  f->direction = Direction::Writing;
  return true;
}

int PeekRaw(File* f) {
  if (f->start == f->end) {
    f->start = f->end = 0;
    const int got = ReadUntranslated(f->handle, f->buffer, kStreamBufferBytes);
    if (got < 0) f->error = true;
    if (got <= 0) return kEOF;
    f->end = size_t(got);
  }
  return f->buffer[f->start];
}

// The next character, translated; the stream is reading.
int GetChar(File* f) {
  const int c = PeekRaw(f);
  if (c == kEOF || (f->text && c == kCtrlZ)) {
    // A Ctrl-Z is left in place, so the file keeps ending there.
    f->eof = true;
    return kEOF;
  }
  ++f->start;
  if (f->text && c == kCr && PeekRaw(f) == kLf) {
    ++f->start;
    return kLf;
  }
  return c;
}

bool PutRaw(File* f, uint8_t byte) {
  // A flush that leaves the buffer full (a stream not in writing state) refuses the byte rather
  // than writing past the buffer.
  if (f->end >= kStreamBufferBytes && (FlushOutput(f) != 0 || f->end >= kStreamBufferBytes))
    return false;
  f->buffer[f->end++] = byte;
  return true;
}

// The next character; the stream is writing.
bool PutChar(File* f, uint8_t c) {
  if (f->text && c == kLf && !PutRaw(f, kCr)) return false;
  return PutRaw(f, c);
}

int FinishWrite(File* f) {
  return f->unbuffered ? FlushOutput(f) : 0;
}

bool ParseMode(const char* mode, int& flags, bool& readable, bool& writable) {
  switch (mode[0]) {
    case 'r':
      flags = kO_RDONLY;
      readable = true;
      break;
    case 'w':
      flags = kO_WRONLY | kO_CREAT | kO_TRUNC;
      writable = true;
      break;
    case 'a':
      flags = kO_WRONLY | kO_CREAT | kO_APPEND;
      writable = true;
      break;
    default:
      return false;
  }
  bool text = false;
  bool binary = false;
  for (const char* p = mode + 1; *p != '\0'; ++p) {
    if (*p == '+' && !(readable && writable)) {
      flags = (flags & ~kO_ACCMODE) | kO_RDWR;
      readable = writable = true;
    } else if (*p == 't' && !text && !binary) {
      text = true;
    } else if (*p == 'b' && !text && !binary) {
      binary = true;
    } else {
      return false;
    }
  }
  flags |= binary ? kO_BINARY : kO_TEXT;
  return true;
}

}  // namespace

File* Stdout() {
  return &Streams().out;
}
File* Stderr() {
  return &Streams().err;
}

File* FOpen(const char* path, const char* mode) {
  int flags = 0;
  bool readable = false;
  bool writable = false;
  if (!ParseMode(mode, flags, readable, writable)) {
    FailWithErrno(kEINVAL);
    return nullptr;
  }
  // The handle itself is opened in text mode where the stream is, so that Open drops the Ctrl-Z
  // at the end of a text file opened for appending; the stream then reads and writes it
  // untranslated and translates on its own.
  const int handle = Open(path, flags);
  if (handle < 0) return nullptr;
  auto f = std::make_unique<File>();
  f->handle = handle;
  f->text = flags & kO_TEXT;
  f->readable = readable;
  f->writable = writable;
  f->append = flags & kO_APPEND;
  Streams().opened.push_back(std::move(f));
  return Streams().opened.back().get();
}

int FClose(File* stream) {
  const int flushed = FlushOutput(stream);
  const int closed = Close(stream->handle);
  auto& opened = Streams().opened;
  auto it = std::find_if(opened.begin(), opened.end(),
                         [stream](const std::unique_ptr<File>& f) { return f.get() == stream; });
  if (it != opened.end()) {
    opened.erase(it);
  } else {
    // A console stream stays an object; its handle is gone.
    stream->handle = -1;
    stream->writable = false;
  }
  return flushed == 0 && closed == 0 ? 0 : kEOF;
}

int FFlush(File* stream) {
  if (stream) return FlushOutput(stream);
  int result = 0;
  StreamTable& table = Streams();
  for (File* f : {&table.out, &table.err})
    if (FlushOutput(f) != 0) result = kEOF;
  for (auto& f : table.opened)
    if (FlushOutput(f.get()) != 0) result = kEOF;
  return result;
}

int FGetc(File* stream) {
  // Most characters are already buffered and need no translation: they are taken at once.
  if (stream->direction == Direction::Reading && stream->start < stream->end) {
    const uint8_t c = stream->buffer[stream->start];
    if (!stream->text || (c != kCr && c != kCtrlZ)) {
      ++stream->start;
      return c;
    }
  }
  return StartReading(stream) ? GetChar(stream) : kEOF;
}

int FPutc(int c, File* stream) {
  if (!StartWriting(stream) || !PutChar(stream, uint8_t(c)) || FinishWrite(stream) != 0)
    return kEOF;
  return uint8_t(c);
}

char* FGets(char* buffer, int size, File* stream) {
  if (size <= 0 || !StartReading(stream)) return nullptr;
  int length = 0;
  while (length < size - 1) {
    const int c = GetChar(stream);
    if (c == kEOF) break;
    buffer[length++] = char(c);
    if (c == kLf) break;
  }
  if (length == 0 || stream->error) return nullptr;
  buffer[length] = '\0';
  return buffer;
}

int FPuts(const char* text, File* stream) {
  const size_t length = std::strlen(text);
  return FWrite(text, 1, length, stream) == length ? 0 : kEOF;
}

size_t FRead(void* buffer, size_t size, size_t count, File* stream) {
  if (size == 0 || count == 0 || !StartReading(stream)) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  const size_t total = size * count;
  size_t done = 0;
  while (done < total) {
    const int c = GetChar(stream);
    if (c == kEOF) break;
    out[done++] = uint8_t(c);
  }
  return done / size;
}

size_t FWrite(const void* buffer, size_t size, size_t count, File* stream) {
  if (size == 0 || count == 0 || !StartWriting(stream)) return 0;
  const auto* in = static_cast<const uint8_t*>(buffer);
  const size_t total = size * count;
  size_t done = 0;
  while (done < total && PutChar(stream, in[done])) ++done;
  if (FinishWrite(stream) != 0) return 0;
  return done / size;
}

int FSeek(File* stream, int32_t offset, int whence) {
  if (FlushOutput(stream) != 0) return -1;
  if (whence == kSEEK_CUR && stream->direction == Direction::Reading)
    offset -= int32_t(stream->end - stream->start);
  stream->start = stream->end = 0;
  stream->direction = Direction::None;
  if (Seek(stream->handle, offset, whence) < 0) return -1;
  stream->eof = false;
  return 0;
}

int32_t FTell(File* stream) {
  if (FlushOutput(stream) != 0) return -1;
  const int32_t position = Seek(stream->handle, 0, kSEEK_CUR);
  if (position < 0 || stream->direction != Direction::Reading) return position;
  return position - int32_t(stream->end - stream->start);
}

int FEof(File* stream) {
  return stream->eof ? 1 : 0;
}
int FError(File* stream) {
  return stream->error ? 1 : 0;
}
void ClearErr(File* stream) {
  stream->eof = stream->error = false;
}
int FileNo(File* stream) {
  return stream->handle;
}

int FPrintfList(File* stream, const char* format, std::span<const FormatArg> args) {
  const std::string text = FormatList(format, args);
  if (FWrite(text.data(), 1, text.size(), stream) != text.size()) return -1;
  return int(text.size());
}

void CloseAllStreams() {
  StreamTable& table = Streams();
  FlushOutput(&table.out);
  FlushOutput(&table.err);
  while (!table.opened.empty()) FClose(table.opened.back().get());
}

}  // namespace crt
