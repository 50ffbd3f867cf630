#include "host/host_main.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "host/command_line.h"
#include "host/drive_holds.h"
#include "host/exit_status.h"
#include "host/headless_frontend.h"
#include "host/program_identity.h"
#include "host/terminal_frontend.h"
#include "host/terminal_restore.h"
#include "pc/dos/dos_datetime.h"

namespace host {

int HostMain(int argc, const char* const* argv, const ProgramEntry& entry) {
  const char* vscreen = std::getenv("VSCREEN");
  ParsedCommandLine parsed =
      ParseCommandLine(argc, argv, vscreen ? std::optional<std::string>(vscreen) : std::nullopt);
  std::cout << parsed.output << std::flush;
  std::cerr << parsed.error << std::flush;
  if (!parsed.options) return parsed.exitStatus;
  HostOptions& options = *parsed.options;
  pc::ReadTimeZoneOnce();
  // A limit on file sizes is a full disk to DOS (a short write), not the end of the process.
  signal(SIGXFSZ, SIG_IGN);
  // Before anything is drawn: a drive another run holds ends this one at once, unchanged.
  std::optional<HeldDrives> held = HoldWritableDrives(options.machine, std::cerr);
  if (!held) return kExitUsage;

  if (options.headless) {
    // No terminal to give back, but INT, TERM and HUP still stop the run at its next poll, so
    // that no file is left half written; the signal then ends the process.
    terminal_restore::Install(-1, termios{});
    HeadlessFrontend frontend(std::cout, std::cerr);
    const int status = RunProgram(options, entry, frontend);
    terminal_restore::Uninstall();
    return status;
  }
  std::string failure;
  std::unique_ptr<TerminalFrontend> terminal =
      TerminalFrontend::Open(std::cout, std::cerr, options.sound, failure);
  if (!terminal) {
    std::cerr << kProgramName << ": " << failure << '\n' << std::flush;
    return kExitUsage;
  }
  // Tones and the program's busy waits take the time they took on the PC.
  options.machine.realTimeClock = true;
  return RunProgram(options, entry, *terminal);
}

}  // namespace host
