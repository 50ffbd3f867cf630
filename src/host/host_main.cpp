#include "host/host_main.h"

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "host/command_line.h"
#include "host/exit_status.h"
#include "host/headless_frontend.h"
#include "host/program_identity.h"
#include "host/terminal_frontend.h"

namespace host {

int HostMain(int argc, const char* const* argv, const ProgramEntry& entry) {
  const char* vscreen = std::getenv("VSCREEN");
  ParsedCommandLine parsed =
      ParseCommandLine(argc, argv, vscreen ? std::optional<std::string>(vscreen) : std::nullopt);
  std::cout << parsed.output << std::flush;
  std::cerr << parsed.error << std::flush;
  if (!parsed.options) return parsed.exitStatus;
  HostOptions& options = *parsed.options;

  if (options.headless) {
    HeadlessFrontend frontend(std::cout, std::cerr);
    return RunProgram(options, entry, frontend);
  }
  std::string failure;
  std::unique_ptr<TerminalFrontend> terminal =
      TerminalFrontend::Open(std::cout, std::cerr, failure);
  if (!terminal) {
    std::cerr << kProgramName << ": " << failure << '\n' << std::flush;
    return kExitUsage;
  }
  // Tones and the program's busy waits take the time they took on the PC.
  options.machine.realTimeClock = true;
  return RunProgram(options, entry, *terminal);
}

}  // namespace host
