// The running program: its end, its environment and its command line, as DOS hands them over in
// the program segment prefix.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace crt {

// Flushes and closes every stream, closes every handle Open gave out and ends the program through
// DOS with status. The end unwinds to whoever started the program (pc::ProgramExit).
[[noreturn]] void Exit(int status);

// The DOS version, major * 100 + minor (3.30 is 330).
int DosVersionNumber();

// The program's environment strings ("NAME=value"), in the order DOS keeps them.
std::vector<std::string> Environment();

// Argument zero: the program's full path, which DOS 3 and later put behind the environment. DOS 2
// does not pass it; the result is then empty.
std::string ProgramPath();

// Argument zero, then the words of the command tail, split at blanks and tabs.
std::vector<std::string> Arguments();

}  // namespace crt
