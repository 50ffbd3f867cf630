// What the parts of the self-test share while it runs: the two counts, the log file and the
// diskette whose root directory is being walked.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

#include "crt/format.h"
#include "crt/streams.h"

struct SelfTestState {
  int16_t errors = 0;
  int16_t warnings = 0;
  crt::File* log = nullptr;                // null before the log is made
  int16_t diskette = 0;                    // for the per-file callback of the directory walk
  std::unordered_set<std::string> listed;  // that diskette's listed files, as the walk checks them
  // The log's own path as the walk of a root directory lists it, in lower case; empty when the
  // log lies in no root directory. The log is no file of the set.
  std::string logPath;
};

SelfTestState& TestState();

// One log line: the formatted text goes to the log (when it is open) and the count grows.
template <class... Args>
void LogError(const char* format, const Args&... args) {
  SelfTestState& state = TestState();
  if (state.log) crt::FPrintf(state.log, format, args...);
  ++state.errors;
}

template <class... Args>
void LogWarning(const char* format, const Args&... args) {
  SelfTestState& state = TestState();
  if (state.log) crt::FPrintf(state.log, format, args...);
  ++state.warnings;
}
