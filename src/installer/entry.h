// The installer program's entry: the fixed order of a run, from the installer screen through the
// self-test or the interactive installation to the end of the run.
#pragma once

#include <string_view>

// The switch that makes the program a self-test of the distribution diskettes.
constexpr std::string_view kSelfTestSwitch = "/test";

// Runs the program with its arguments (argument 0 is the program's own path, empty when DOS
// does not pass it). "/test" in any letter case as argument 1 selects the self-test, with
// argument 2, when present, as its log file; other arguments are ignored. Never returns: the run
// ends with status 0, or 1 after a fatal error.
[[noreturn]] void InstallerMain(int argc, const char* const* argv);

// InstallerMain with the arguments DOS gave the running program.
[[noreturn]] void RunInstaller();
