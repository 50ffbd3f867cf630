// Per-machine state of a module: every booted machine starts with a fresh instance.
#pragma once

#include <cstdint>
#include <memory>

namespace crt {

// The boot count of the current machine; 0 when none has been booted. Read at every module's
// every call, so it is a variable the machine keeps current, not a function.
extern const uint64_t& currentBootGeneration;

inline uint64_t CurrentBootGeneration() {
  return currentBootGeneration;
}

// The one instance of T that belongs to the current machine. T is value-initialised the first time
// it is asked for on a machine and re-created whenever another machine has been booted since, so
// nothing a module remembers (open streams, the last error, a saved vector) leaks from one machine
// into the next. A reference stays valid until the next call made on behalf of another machine.
template <class T>
T& ModuleState() {
  static uint64_t generation = 0;
  static std::unique_ptr<T> state;
  const uint64_t current = CurrentBootGeneration();
  if (!state || generation != current) {
    state = std::make_unique<T>();
    generation = current;
  }
  return *state;
}

}  // namespace crt
