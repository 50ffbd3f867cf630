#include "pc/dos/handle_table.h"

#include "pc/dos/console_io.h"

namespace pc {

namespace {

std::unique_ptr<OpenFile> Device(OpenKind kind, int consoleStream) {
  auto file = std::make_unique<OpenFile>();
  file->kind = kind;
  file->consoleStream = consoleStream;
  return file;
}

}  // namespace

bool HandleTable::HasFree() const {
  for (const auto& slot : slots_)
    if (!slot) return true;
  return false;
}

DosResult<uint16_t> HandleTable::Add(std::unique_ptr<OpenFile> file) {
  for (uint16_t h = 0; h < kHandles; ++h) {
    if (slots_[h]) continue;
    slots_[h] = std::move(file);
    return h;
  }
  return DosError::TooManyOpenFiles;
}

OpenFile* HandleTable::Get(uint16_t handle) {
  return handle < kHandles ? slots_[handle].get() : nullptr;
}

std::unique_ptr<OpenFile> HandleTable::Remove(uint16_t handle) {
  if (handle >= kHandles) return nullptr;
  return std::move(slots_[handle]);
}

std::array<std::unique_ptr<OpenFile>, HandleTable::kHandles> HandleTable::Reset() {
  std::array<std::unique_ptr<OpenFile>, kHandles> open = std::move(slots_);
  // The console is CON, opened for reading and writing: output through handle 0 reaches the
  // screen as well.
  slots_[kStdin] = Device(OpenKind::Console, ConsoleIo::kOutput);
  slots_[kStdout] = Device(OpenKind::Console, ConsoleIo::kOutput);
  slots_[kStderr] = Device(OpenKind::Console, ConsoleIo::kError);
  slots_[kAux] = Device(OpenKind::Aux, 0);
  slots_[kPrinter] = Device(OpenKind::Printer, 0);
  return open;
}

}  // namespace pc
