#include "host/headless_frontend.h"

#include "host/code_page_437.h"
#include "host/program_identity.h"
#include "host/program_runner.h"
#include "host/terminal_restore.h"
#include "pc/machine.h"

namespace host {

namespace {
constexpr int kStandardError = 2;
}  // namespace

void HeadlessFrontend::Poll(pc::Machine&) {
  if (const int signal = terminal_restore::PendingSignal()) throw RunStopped{signal};
}

void HeadlessFrontend::NeedKeys(pc::Machine&, bool idle, bool) {
  if (idle) throw pc::KeyboardExhausted{};
}

void HeadlessFrontend::ConsoleWrite(int handle, std::string_view bytes) {
  std::ostream& stream = handle == kStandardError ? err_ : out_;
  // Flushed at once, so that standard output and error keep the order the program wrote in.
  stream << Cp437ToUtf8(bytes) << std::flush;
}

void HeadlessFrontend::HostMessage(std::string_view text) {
  err_ << kProgramName << ": " << text << '\n' << std::flush;
}

}  // namespace host
