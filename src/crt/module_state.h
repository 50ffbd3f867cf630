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

namespace detail {

// The instance of a module's state and the boot it belongs to; constant-initialised, so that no
// guard is checked on the way to them.
template <class T>
struct ModuleSlot {
  static inline uint64_t generation = 0;
  static inline std::unique_ptr<T> state;
};

template <class T>
[[gnu::noinline]] T& FreshModuleState() {
  ModuleSlot<T>::state = std::make_unique<T>();
  ModuleSlot<T>::generation = CurrentBootGeneration();
  return *ModuleSlot<T>::state;
}

}  // namespace detail

// The one instance of T that belongs to the current machine. T is value-initialised the first time
// it is asked for on a machine and re-created whenever another machine has been booted since, so
// nothing a module remembers (open streams, the last error, a saved vector) leaks from one machine
// into the next. A reference stays valid until the next call made on behalf of another machine.
template <class T>
T& ModuleState() {
  // Asked for at nearly every call of a module: the common case is a few instructions in place.
  if (detail::ModuleSlot<T>::state && detail::ModuleSlot<T>::generation == CurrentBootGeneration())
      [[likely]]
    return *detail::ModuleSlot<T>::state;
  return detail::FreshModuleState<T>();
}

}  // namespace crt
