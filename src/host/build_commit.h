// The git commit the program was built from, for --version.
#pragma once

namespace host {

// The abbreviated commit, "-dirty" after it when the tracked files differed from it; empty when
// the sources were not a git work tree.
extern const char* const kBuildCommit;

}  // namespace host
