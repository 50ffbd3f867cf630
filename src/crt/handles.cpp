#include "crt/handles.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "crt/error_numbers.h"
#include "crt/far_memory.h"
#include "crt/module_state.h"
#include "crt/program_data.h"
#include "pc/interface/dos_errors.h"
#include "pc/interface/dos_functions.h"
#include "pc/interface/file_attributes.h"

namespace crt {

namespace {

constexpr uint8_t kCtrlZ = 0x1A;
constexpr uint8_t kCr = '\r';
constexpr uint8_t kLf = '\n';

// DOS's access codes in AL of function 3Dh.
constexpr uint8_t kAccessRead = 0;
constexpr uint8_t kAccessWrite = 1;
constexpr uint8_t kAccessReadWrite = 2;

// Handles past this are DOS's business alone: binary, never appended to.
constexpr int kTrackedHandles = 256;
constexpr int kFirstProgramHandle = 5;

struct HandleMode {
  bool open = false;  // given out by Open
  bool text = false;
  bool append = false;
  bool writeOnly = false;  // opened for writing only but held read-write by DOS
};

struct HandleTable {
  std::array<HandleMode, kTrackedHandles> modes{};
  HandleTable() {
    for (int h : {kStdinHandle, kStdoutHandle, kStderrHandle}) modes[h].text = true;
  }
};

HandleMode* ModeOf(int handle) {
  if (handle < 0 || handle >= kTrackedHandles) return nullptr;
  return &ModuleState<HandleTable>().modes[handle];
}

bool IsText(int handle) {
  const HandleMode* mode = ModeOf(handle);
  return mode && mode->text;
}

int DosOpen(pc::FarPtr path, uint8_t access) {
  pc::Regs r;
  r.setAh(pc::kDosOpen);
  r.setAl(access);
  r.ds = path.seg;
  r.dx = path.off;
  return CallDos(r) ? r.ax : -1;
}

int DosCreate(pc::FarPtr path, uint16_t attributes) {
  pc::Regs r;
  r.setAh(pc::kDosCreate);
  r.cx = attributes;
  r.ds = path.seg;
  r.dx = path.off;
  return CallDos(r) ? r.ax : -1;
}

int DosClose(int handle) {
  pc::Regs r;
  r.setAh(pc::kDosClose);
  r.bx = uint16_t(handle);
  return CallDos(r) ? 0 : -1;
}

// One DOS read or write of count bytes at buffer.
int DosTransfer(uint8_t function, int handle, pc::FarPtr buffer, uint16_t count) {
  pc::Regs r;
  r.setAh(function);
  r.bx = uint16_t(handle);
  r.cx = count;
  r.ds = buffer.seg;
  r.dx = buffer.off;
  return CallDos(r) ? r.ax : -1;
}

// The last byte of a text file opened for appending may be the Ctrl-Z that ends the file; it is
// cut off (a write of no bytes truncates), so appended text is not hidden behind it. The handle
// is left at the start of the file, where DOS opened it.
void DropTrailingCtrlZ(int handle) {
  const int32_t size = Seek(handle, 0, kSEEK_END);
  const pc::FarPtr buffer = TransferBuffer();
  if (size >= 1 && Seek(handle, size - 1, kSEEK_SET) >= 0 &&
      DosTransfer(pc::kDosRead, handle, buffer, 1) == 1 && PeekByte(buffer) == kCtrlZ &&
      Seek(handle, size - 1, kSEEK_SET) >= 0)
    DosTransfer(pc::kDosWrite, handle, buffer, 0);
  Seek(handle, 0, kSEEK_SET);
}

// Whether DOS knows the name; when it does not, its error is recorded.
bool Exists(pc::FarPtr path) {
  pc::Regs r;
  r.setAh(pc::kDosAttributes);
  r.setAl(pc::kDosGetSubfunction);
  r.ds = path.seg;
  r.dx = path.off;
  return CallDos(r);
}

int ReadRaw(int handle, uint8_t* out, unsigned count) {
  const pc::FarPtr buffer = TransferBuffer();
  unsigned done = 0;
  while (done < count) {
    const uint16_t ask = uint16_t(std::min<unsigned>(count - done, kTransferBytes));
    const int got = DosTransfer(pc::kDosRead, handle, buffer, ask);
    if (got < 0) return done ? int(done) : -1;
    CopyFromFar(out + done, buffer, size_t(got));
    done += unsigned(got);
    if (got < ask) break;
  }
  return int(done);
}

// Reads raw bytes and hands out at most count translated ones. Output never outruns the raw
// input, so a full raw chunk always fits.
int ReadText(int handle, uint8_t* out, unsigned count) {
  const pc::FarPtr buffer = TransferBuffer();
  uint8_t raw[kTransferBytes];
  unsigned done = 0;
  while (done < count) {
    const uint16_t ask = uint16_t(std::min<unsigned>(count - done, kTransferBytes));
    const int got = DosTransfer(pc::kDosRead, handle, buffer, ask);
    if (got < 0) return done ? int(done) : -1;
    CopyFromFar(raw, buffer, size_t(got));
    for (int i = 0; i < got; ++i) {
      const uint8_t b = raw[i];
      if (b == kCtrlZ) {
        // Stay in front of the Ctrl-Z, so that every later read ends there too.
        Seek(handle, i - got, kSEEK_CUR);
        return int(done);
      }
      if (b != kCr) {
        out[done++] = b;
      } else if (i + 1 < got) {
        if (raw[i + 1] == kLf) ++i;
        out[done++] = raw[i];
      } else {
        // A CR at the end of the chunk: its partner, if any, is the next byte of the file.
        const int next = DosTransfer(pc::kDosRead, handle, buffer, 1);
        if (next == 1 && PeekByte(buffer) == kLf) {
          out[done++] = kLf;
        } else {
          out[done++] = kCr;
          if (next == 1) Seek(handle, -1, kSEEK_CUR);
        }
      }
    }
    if (got < ask) break;
  }
  return int(done);
}

int WriteRaw(int handle, const uint8_t* in, unsigned count) {
  const pc::FarPtr buffer = TransferBuffer();
  unsigned done = 0;
  while (done < count) {
    const uint16_t piece = uint16_t(std::min<unsigned>(count - done, kTransferBytes));
    CopyToFar(buffer, in + done, piece);
    const int wrote = DosTransfer(pc::kDosWrite, handle, buffer, piece);
    if (wrote < 0) return done ? int(done) : -1;
    done += unsigned(wrote);
    if (wrote < piece) break;
  }
  return int(done);
}

int WriteText(int handle, const uint8_t* in, unsigned count) {
  const pc::FarPtr buffer = TransferBuffer();
  uint8_t raw[kTransferBytes];
  unsigned done = 0;
  while (done < count) {
    // Fill a chunk; a "\n" takes two raw bytes, so stop one short of the end.
    uint16_t length = 0;
    unsigned taken = 0;
    while (done + taken < count && length + 2 <= kTransferBytes) {
      const uint8_t b = in[done + taken++];
      if (b == kLf) raw[length++] = kCr;
      raw[length++] = b;
    }
    CopyToFar(buffer, raw, length);
    const int wrote = DosTransfer(pc::kDosWrite, handle, buffer, length);
    if (wrote < 0) return done ? int(done) : -1;
    if (wrote == length) {
      done += taken;
      continue;
    }
    // A full disk: count the characters that reached it whole.
    for (int at = 0;;) {
      const int size = in[done] == kLf ? 2 : 1;
      if (at + size > wrote) break;
      at += size;
      ++done;
    }
    break;
  }
  return int(done);
}

}  // namespace

int Open(const char* path, int flags, int pmode) {
  const int access = flags & kO_ACCMODE;
  if (access == kO_ACCMODE || ((flags & kO_TEXT) && (flags & kO_BINARY)))
    return FailWithErrno(kEINVAL);
  const pc::FarPtr name = PathToFar(path);
  if (name.IsNull()) return FailWithDosError(uint16_t(pc::DosError::PathNotFound));

  const bool text = !(flags & kO_BINARY);
  const bool append = flags & kO_APPEND;
  // DOS has no write-only files, so a text file opened for appending is opened read-write: the
  // Ctrl-Z at its end must be read before it can be dropped.
  const bool heldReadWrite = text && append && access == kO_WRONLY;
  const uint8_t dosAccess = access == kO_RDONLY                     ? kAccessRead
                            : access == kO_WRONLY && !heldReadWrite ? kAccessWrite
                                                                    : kAccessReadWrite;
  const uint16_t attributes = (pmode & kS_IWRITE) ? 0 : pc::kAttrReadOnly;

  // Probes that fail on the way to a successful open leave no error behind.
  const int savedErrno = Errno();
  const uint16_t savedDosErrno = DosErrno();
  int handle = -1;
  if ((flags & kO_CREAT) && (flags & kO_EXCL)) {
    if (Exists(name)) return FailWithDosError(uint16_t(pc::DosError::FileExists));
    handle = DosCreate(name, attributes);
  } else if (flags & kO_TRUNC) {
    if ((flags & kO_CREAT) || Exists(name)) handle = DosCreate(name, attributes);
  } else {
    handle = DosOpen(name, dosAccess);
    if (handle < 0 && (flags & kO_CREAT) && DosErrno() == uint16_t(pc::DosError::FileNotFound))
      handle = DosCreate(name, attributes);
  }
  if (handle < 0) return -1;

  if (HandleMode* mode = ModeOf(handle)) *mode = HandleMode{true, text, append, heldReadWrite};
  if (text && append && access != kO_RDONLY) DropTrailingCtrlZ(handle);
  SetErrno(savedErrno);
  SetDosErrno(savedDosErrno);
  return handle;
}

int Create(const char* path, int pmode) {
  return Open(path, kO_WRONLY | kO_CREAT | kO_TRUNC, pmode);
}

int Close(int handle) {
  if (DosClose(handle) < 0) return -1;
  if (HandleMode* mode = ModeOf(handle)) *mode = HandleMode{};
  return 0;
}

int Read(int handle, void* buffer, unsigned count) {
  if (const HandleMode* mode = ModeOf(handle); mode && mode->writeOnly)
    return FailWithErrno(kEBADF);
  auto* out = static_cast<uint8_t*>(buffer);
  return IsText(handle) ? ReadText(handle, out, count) : ReadRaw(handle, out, count);
}

int Write(int handle, const void* buffer, unsigned count) {
  if (count == 0) return 0;
  if (const HandleMode* mode = ModeOf(handle); mode && mode->append)
    if (Seek(handle, 0, kSEEK_END) < 0) return -1;
  const auto* in = static_cast<const uint8_t*>(buffer);
  const int wrote = IsText(handle) ? WriteText(handle, in, count) : WriteRaw(handle, in, count);
  if (wrote == 0) return FailWithErrno(kENOSPC);
  return wrote;
}

int ReadUntranslated(int handle, void* buffer, unsigned count) {
  return ReadRaw(handle, static_cast<uint8_t*>(buffer), count);
}

int WriteUntranslated(int handle, const void* buffer, unsigned count) {
  return WriteRaw(handle, static_cast<const uint8_t*>(buffer), count);
}

int ReadFar(int handle, pc::FarPtr buffer, uint16_t count) {
  return DosTransfer(pc::kDosRead, handle, buffer, count);
}

int WriteFar(int handle, pc::FarPtr buffer, uint16_t count) {
  return DosTransfer(pc::kDosWrite, handle, buffer, count);
}

int32_t Seek(int handle, int32_t offset, int whence) {
  if (whence != kSEEK_SET && whence != kSEEK_CUR && whence != kSEEK_END)
    return FailWithErrno(kEINVAL);
  pc::Regs r;
  r.setAh(pc::kDosSeek);
  r.setAl(uint8_t(whence));
  r.bx = uint16_t(handle);
  r.cx = uint16_t(uint32_t(offset) >> 16);
  r.dx = uint16_t(offset);
  if (!CallDos(r)) return -1;
  return int32_t((uint32_t(r.dx) << 16) | r.ax);
}

int SetMode(int handle, int mode) {
  HandleMode* entry = ModeOf(handle);
  if (!entry || (mode != kO_TEXT && mode != kO_BINARY)) return FailWithErrno(kEINVAL);
  const int previous = entry->text ? kO_TEXT : kO_BINARY;
  entry->text = mode == kO_TEXT;
  return previous;
}

int DosGetFileTime(int handle, uint16_t* date, uint16_t* time) {
  pc::Regs r;
  r.setAh(pc::kDosFileTime);
  r.setAl(pc::kDosGetSubfunction);
  r.bx = uint16_t(handle);
  if (!CallDos(r)) return -1;
  *date = r.dx;
  *time = r.cx;
  return 0;
}

int DosSetFileTime(int handle, uint16_t date, uint16_t time) {
  pc::Regs r;
  r.setAh(pc::kDosFileTime);
  r.setAl(pc::kDosSetSubfunction);
  r.bx = uint16_t(handle);
  r.cx = time;
  r.dx = date;
  return CallDos(r) ? 0 : -1;
}

void CloseAllHandles() {
  for (int handle = kFirstProgramHandle; handle < kTrackedHandles; ++handle)
    if (ModeOf(handle)->open) Close(handle);
}

}  // namespace crt
