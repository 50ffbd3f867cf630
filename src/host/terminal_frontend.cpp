#include "host/terminal_frontend.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "host/code_page_437.h"
#include "host/program_identity.h"
#include "host/program_runner.h"
#include "host/terminal_restore.h"
#include "pc/dos/kernel.h"
#include "pc/keyboard.h"
#include "pc/machine.h"

namespace host {

namespace {
constexpr int kStandardError = 2;
constexpr const char* kEscDelayVariable = "ESCDELAY";
}  // namespace

std::unique_ptr<TerminalFrontend> TerminalFrontend::Open(std::ostream& out, std::ostream& err,
                                                         SoundMode sound, std::string& failure) {
  std::unique_ptr<TerminalSession> session = TerminalSession::Open(failure);
  if (!session) return nullptr;
  return std::unique_ptr<TerminalFrontend>(
      new TerminalFrontend(std::move(session), out, err, sound));
}

TerminalFrontend::TerminalFrontend(std::unique_ptr<TerminalSession> session, std::ostream& out,
                                   std::ostream& err, SoundMode sound)
    : session_(std::move(session)),
      screen_(*session_),
      input_(session_->fd(), TerminalInput::EscDelayFrom(std::getenv(kEscDelayVariable)),
             session_->TakeEarlyInput()),
      out_(out),
      err_(err),
      errIsTerminal_(session_->IsThisTerminal(STDERR_FILENO)),
      sound_(sound) {}

void TerminalFrontend::Begin(pc::Machine&) {
  // The terminal is taken over at once, but nothing is drawn on it yet: the program's first
  // screen goes out as soon as the program waits on it, or a frame's time after the start for
  // a program that is busy first, not after a blank one the terminal would draw first.
  session_->Show();
  nextFrame_ = Clock::now() + kFrameInterval;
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
  // The first screen the program waits on goes out at once, not at the next frame's time: it is
  // what the user starts to read. Later frames keep their rate.
  if (!waitedBefore_) {
    waitedBefore_ = true;
    if (screen_.Stale(machine, HostState())) Present(machine);
  }
  Service(machine, TerminalInput::kForever);
  if (!Deliver(machine) && input_.closed()) throw pc::KeyboardExhausted{};
}

bool TerminalFrontend::InputHeld() const {
  return screen_.showingNotice();
}

void TerminalFrontend::Service(pc::Machine& machine, Wait wait) {
  if (session_->TakeResize()) {
    screen_.Invalidate();
    nextFrame_ = {};
  }
  if (sound_ == SoundMode::Bell && toneBell_.Look(machine.speaker(), Clock::now()))
    session_->Bell();
  const Clock::time_point now = Clock::now();
  if (screen_.Stale(machine, HostState())) {
    if (now >= nextFrame_) {
      Present(machine);
    } else {
      // A frame has just gone out; what the program drew since goes out when the next is due.
      const auto due = std::chrono::ceil<std::chrono::milliseconds>(nextFrame_ - now);
      wait = wait ? std::min(*wait, due) : due;
    }
  }
  bool hostKeys = false;
  for (const TerminalKey& key : input_.Read(wait))
    if (Take(machine, key)) hostKeys = true;
  // The picker answers its keys at once: it is the host's, and no frame rate holds it back.
  if (hostKeys) screen_.Present(machine, HostState());
  nextLook_ = Clock::now() + kFrameInterval;
}

bool TerminalFrontend::Present(pc::Machine& machine) {
  if (!screen_.Present(machine, HostState())) return false;
  nextFrame_ = Clock::now() + kFrameInterval;
  return true;
}

TerminalScreen::HostState TerminalFrontend::HostState() const {
  TerminalScreen::HostState host;
  host.picker = picker_ ? &*picker_ : nullptr;
  host.note = note_;
  // Without the status line, the hint stands over the screen until the user has typed a key.
  host.hiddenStatusHint = !userTyped_;
  return host;
}

bool TerminalFrontend::Take(pc::Machine& machine, const TerminalKey& key) {
  // The user cannot see the screen: a key typed now would answer a question unseen.
  if (screen_.showingNotice()) {
    Refuse();
    return false;
  }
  userTyped_ = true;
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

void TerminalFrontend::Refuse() {
  if (sound_ == SoundMode::Off) return;
  const Clock::time_point now = Clock::now();
  // A held key rings once; a burst of them (a paste) rings no more than the tones do.
  if (refused_ && now - lastRefusal_ < ToneBell::kLeastInterval) return;
  refused_ = true;
  lastRefusal_ = now;
  session_->Bell();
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
  session_->Leave();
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
