// How the host names itself in messages and in --version.
#pragma once

namespace host {

constexpr const char* kProgramName = "instmenu";

}  // namespace host
