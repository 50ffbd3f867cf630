#include "crt/module_state.h"

#include "pc/machine.h"

namespace crt {

uint64_t CurrentBootGeneration() {
  const pc::Machine* machine = pc::Machine::Current();
  return machine ? machine->bootGeneration() : 0;
}

}  // namespace crt
