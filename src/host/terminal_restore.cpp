#include "host/terminal_restore.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "host/wake_pipe.h"

namespace host::terminal_restore {

namespace {

// Signals that end the process; the terminal is restored before they do.
constexpr std::array kTerminationSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// Of those, the ones that ask the run to stop in order. QUIT asks for a core dump of the
// process as it stands and is never held back.
constexpr std::array kOrderlySignals = {SIGINT, SIGTERM, SIGHUP};
// Signals of a program fault. One the processor raised comes again when the handler returns,
// and then meets the action it had before (the default, or a sanitizer's report).
constexpr std::array kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kSignals = kTerminationSignals.size() + kCrashSignals.size();

struct HandledSignal {
  int number = 0;
  bool crash = false;
  bool taken = false;  // we replaced its action (never one the process was told to ignore)
  struct sigaction previous {};
};

struct State {
  int fd = -1;
  termios shellModes{};
  char leave[kMaxLeaveSequence] = {};
  size_t leaveLength = 0;
  volatile sig_atomic_t fullScreen = 0;
  volatile sig_atomic_t pending = 0;
  bool installed = false;
  bool atexitRegistered = false;
  std::terminate_handler previousTerminate = nullptr;
  std::array<HandledSignal, kSignals> signals{};
};

State state;

void WriteAll(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, bytes, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes += written;
    length -= size_t(written);
  }
}

HandledSignal* Find(int number) {
  for (HandledSignal& s : state.signals)
    if (s.taken && s.number == number) return &s;
  return nullptr;
}

bool IsOrderly(int number) {
  for (int orderly : kOrderlySignals)
    if (orderly == number) return true;
  return false;
}

void OnSignal(int number, siginfo_t* info, void*) {
  if (state.pending == 0 && IsOrderly(number)) {
    state.pending = number;
    // A run asleep waiting for a key stops now, not at the next key.
    wake_pipe::Wake();
    return;
  }
  const int savedErrno = errno;
  RestoreNow();
  if (HandledSignal* s = Find(number)) {
    sigaction(number, &s->previous, nullptr);
    // The signal is blocked while its handler runs: raised again, it is delivered with the
    // previous action as soon as the handler returns.
    const bool processorFault = s->crash && info != nullptr && info->si_code > 0;
    if (!processorFault) raise(number);
  }
  errno = savedErrno;
}

void OnTerminate() {
  RestoreNow();
  if (state.previousTerminate)
    state.previousTerminate();
  else
    std::abort();
}

void OnExit() {
  RestoreNow();
}

void Take(HandledSignal& s, const sigset_t& blocked) {
  struct sigaction current {};
  if (sigaction(s.number, nullptr, &current) != 0) return;
  // A signal the process was told to ignore (nohup, a background job) stays ignored.
  if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_sigaction = OnSignal;
  action.sa_mask = blocked;
  action.sa_flags = SA_SIGINFO;
  if (sigaction(s.number, &action, &s.previous) == 0) s.taken = true;
}

}  // namespace

void Install(int fd, const termios& shellModes) {
  if (state.installed) Uninstall();
  wake_pipe::Open();
  state.fd = fd;
  state.shellModes = shellModes;
  state.fullScreen = 0;
  state.pending = 0;
  state.leaveLength = 0;

  size_t i = 0;
  for (int number : kTerminationSignals) state.signals[i++] = HandledSignal{number, false};
  for (int number : kCrashSignals) state.signals[i++] = HandledSignal{number, true};
  // While one signal restores the terminal, the others wait.
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const HandledSignal& s : state.signals) sigaddset(&blocked, s.number);
  for (HandledSignal& s : state.signals) Take(s, blocked);

  state.previousTerminate = std::set_terminate(OnTerminate);
  if (!state.atexitRegistered) state.atexitRegistered = std::atexit(OnExit) == 0;
  state.installed = true;
}

void Uninstall() {
  if (!state.installed) return;
  RestoreNow();
  for (HandledSignal& s : state.signals) {
    if (s.taken) sigaction(s.number, &s.previous, nullptr);
    s.taken = false;
  }
  std::set_terminate(state.previousTerminate);
  state.previousTerminate = nullptr;
  state.installed = false;
  state.fd = -1;
  const int pending = state.pending;
  state.pending = 0;
  if (pending != 0) raise(pending);
}

int PendingSignal() {
  return state.pending;
}

void SetLeaveSequence(std::string_view bytes) {
  const size_t length = std::min(bytes.size(), kMaxLeaveSequence);
  // The handlers may read the buffer at any moment: it is never valid for more than it holds.
  state.leaveLength = 0;
  std::memcpy(state.leave, bytes.data(), length);
  state.leaveLength = length;
}

void SetFullScreen(bool on) {
  state.fullScreen = on ? 1 : 0;
}

void RestoreNow() {
  if (!state.fullScreen || state.fd < 0) return;
  state.fullScreen = 0;
  WriteAll(state.fd, state.leave, state.leaveLength);
  tcsetattr(state.fd, TCSADRAIN, &state.shellModes);
}

}  // namespace host::terminal_restore
