// The host's command line: options for the virtual PC and the run, then the program's own
// arguments after "--".
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/key_script.h"
#include "host/tone_bell.h"
#include "pc/config.h"

namespace host {

struct HostOptions {
  pc::MachineConfig machine;
  std::vector<ScriptItem> script;
  bool headless = false;
  std::optional<std::filesystem::path> screenFile;  // where the last screen goes
  SoundMode sound = SoundMode::Bell;                // in a terminal
};

struct ParsedCommandLine {
  std::optional<HostOptions> options;  // set when the program is to run
  int exitStatus = 0;                  // otherwise the host ends with this status
  std::string output;                  // text for standard output (help, version)
  std::string error;                   // text for standard error (a usage error)
};

// hostVscreen: VSCREEN of the host's environment, which the virtual DOS inherits when set.
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv,
                                   const std::optional<std::string>& hostVscreen);

}  // namespace host
