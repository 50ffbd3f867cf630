#include "host/terminal_frontend.h"

#include <unistd.h>

#include <algorithm>

#include "host/code_page_437.h"
#include "host/program_identity.h"
#include "host/program_runner.h"
#include "host/status_line.h"
#include "host/terminal_restore.h"
#include "pc/dos/kernel.h"
#include "pc/keyboard.h"
#include "pc/machine.h"

namespace host {

namespace {
constexpr int kStandardError = 2;
}  // namespace

std::unique_ptr<TerminalFrontend> TerminalFrontend::Open(std::ostream& out, std::ostream& err,
                                                         std::string& failure) {
  std::unique_ptr<TerminalSession> session = TerminalSession::Open(failure);
  if (!session) return nullptr;
  return std::unique_ptr<TerminalFrontend>(new TerminalFrontend(std::move(session), out, err));
}

TerminalFrontend::TerminalFrontend(std::unique_ptr<TerminalSession> session, std::ostream& out,
                                   std::ostream& err)
    : session_(std::move(session)),
      screen_(*session_),
      input_(session_->fd()),
      out_(out),
      err_(err),
      outIsTerminal_(session_->IsThisTerminal(STDOUT_FILENO)),
      errIsTerminal_(session_->IsThisTerminal(STDERR_FILENO)) {}

void TerminalFrontend::Begin(pc::Machine& machine) {
  Present(machine);
}

void TerminalFrontend::Poll(pc::Machine& machine) {
  // Every poll looks, so a copy stops within one piece of a termination signal.
  if (const int signal = terminal_restore::PendingSignal()) throw RunStopped{signal};
  // A busy program polls between pieces of work, maybe thousands of times a second: most
  // polls cost one look at the clock.
  if (Clock::now() < nextLook_) return;
  Service(machine, std::chrono::milliseconds(0));
}

void TerminalFrontend::NeedKeys(pc::Machine& machine, bool idle, bool) {
  if (Deliver(machine) || !idle) return;
  Service(machine, kIdleWait);
  if (!Deliver(machine) && input_.closed()) throw pc::KeyboardExhausted{};
}

void TerminalFrontend::Service(pc::Machine& machine, std::chrono::milliseconds wait) {
  if (session_->TakeResize()) {
    screen_.Invalidate();
    nextFrame_ = {};
  }
  const Clock::time_point now = Clock::now();
  if (now >= nextFrame_) {
    Present(machine);
  } else {
    // A frame has just gone out; whatever the program draws next goes out when the next is due.
    wait = std::min(wait, std::chrono::ceil<std::chrono::milliseconds>(nextFrame_ - now));
  }
  bool hostKeys = false;
  for (const TerminalKey& key : input_.Read(wait))
    if (Take(machine, key)) hostKeys = true;
  // The picker answers its keys at once: it is the host's, and no frame rate holds it back.
  if (hostKeys) screen_.Present(machine, picker_ ? &*picker_ : nullptr, note_);
  nextLook_ = Clock::now() + kFrameInterval;
}

bool TerminalFrontend::Present(pc::Machine& machine) {
  if (!screen_.Present(machine, picker_ ? &*picker_ : nullptr, note_)) return false;
  nextFrame_ = Clock::now() + kFrameInterval;
  return true;
}

bool TerminalFrontend::Take(pc::Machine& machine, const TerminalKey& key) {
  if (key.hostKey) {
    if (picker_)
      ClosePicker();
    else
      picker_.emplace(DisketteDrives(machine));
    screen_.PickerChanged();
    return true;
  }
  if (!picker_) {
    typed_.push_back(key.word);
    return false;
  }
  switch (picker_->Key(key.word)) {
    case DrivePicker::Outcome::Stay:
      break;
    case DrivePicker::Outcome::Close:
      ClosePicker();
      break;
    case DrivePicker::Outcome::Choose: {
      const DrivePicker::Choice choice = picker_->chosen();
      ClosePicker();
      if (!machine.dos().InsertMedium(choice.letter, choice.medium))
        HostMessage(std::string("cannot change the medium in drive ") + choice.letter + ":");
      break;
    }
  }
  screen_.PickerChanged();
  return true;
}

void TerminalFrontend::ClosePicker() {
  picker_.reset();
  screen_.PickerChanged();
}

bool TerminalFrontend::Deliver(pc::Machine& machine) {
  if (typed_.empty()) return false;
  for (uint16_t word : typed_) machine.keyboard().Push(word);
  typed_.clear();
  return true;
}

void TerminalFrontend::ConsoleWrite(int handle, std::string_view bytes) {
  const bool toError = handle == kStandardError;
  if (toError ? errIsTerminal_ : outIsTerminal_) session_->Leave();
  std::ostream& stream = toError ? err_ : out_;
  // Flushed at once, so that standard output and error keep the order the program wrote in.
  stream << Cp437ToUtf8(bytes) << std::flush;
}

void TerminalFrontend::HostMessage(std::string_view text) {
  const std::string line = std::string(kProgramName) + ": " + std::string(text);
  if (errIsTerminal_ && session_->fullScreen()) {
    note_ = std::string(text);
    heldMessages_.push_back(line);
    return;
  }
  err_ << line << '\n' << std::flush;
}

void TerminalFrontend::End(pc::Machine&) {
  session_->Leave();
  for (const std::string& line : heldMessages_) err_ << line << '\n';
  err_ << std::flush;
  heldMessages_.clear();
  note_.clear();
}

}  // namespace host
