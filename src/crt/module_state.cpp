#include "crt/module_state.h"

#include "pc/machine.h"

namespace crt {

uint64_t CurrentBootGeneration() {
  return pc::Machine::CurrentBootGeneration();
}

}  // namespace crt
