#include "crt/module_state.h"

#include "pc/machine.h"

namespace crt {

// Bound before any code runs: no static initialiser elsewhere can see it unset.
constinit const uint64_t& currentBootGeneration = pc::Machine::CurrentBootGeneration();

}  // namespace crt
