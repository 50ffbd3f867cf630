// The current machine stays a live one however machines and bindings end. Run under ASan, a
// dangling current machine shows as a use-after-free where Current() is dereferenced.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

#include "pc/machine.h"

namespace pc {
namespace {

// The machine Current() names, dereferenced so that a freed one cannot pass unnoticed.
Machine* LiveCurrent() {
  Machine* current = Machine::Current();
  if (current) {
    EXPECT_NE(current->bootGeneration(), 0u);
  }
  return current;
}

TEST(CurrentMachine, DroppedInAnyOrderFallsBackToTheLatestLiveMachine) {
  std::array<int, 3> order = {0, 1, 2};
  do {
    Machine* before = Machine::Current();
    std::vector<std::unique_ptr<Machine>> machines;
    for (int i = 0; i < 3; ++i) machines.push_back(std::make_unique<Machine>(MachineConfig{}));
    for (int dropped : order) {
      machines[dropped].reset();
      Machine* latest = before;
      for (const std::unique_ptr<Machine>& m : machines)
        if (m) latest = m.get();
      EXPECT_EQ(LiveCurrent(), latest) << "dropping " << order[0] << order[1] << order[2];
    }
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST(CurrentMachine, NestedScopesUnwindByExceptionToWhatWasBound) {
  Machine first{MachineConfig{}};
  Machine second{MachineConfig{}};
  try {
    CurrentMachineScope outer(first);
    EXPECT_EQ(LiveCurrent(), &first);
    CurrentMachineScope inner(second);
    EXPECT_EQ(LiveCurrent(), &second);
    throw std::runtime_error("unwind");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(LiveCurrent(), &second);
}

TEST(CurrentMachine, AScopeThatOutlivesItsMachineBindsNothing) {
  Machine kept{MachineConfig{}};
  auto gone = std::make_unique<Machine>(MachineConfig{});
  {
    CurrentMachineScope bound(*gone);
    CurrentMachineScope keptOnTop(kept);
    gone.reset();
    EXPECT_EQ(LiveCurrent(), &kept);
  }
  EXPECT_EQ(LiveCurrent(), &kept);
  {
    auto scope = std::make_unique<CurrentMachineScope>(kept);
    auto later = std::make_unique<Machine>(MachineConfig{});
    scope.reset();  // a binding ending below a later one leaves the later one current
    EXPECT_EQ(LiveCurrent(), later.get());
  }
  EXPECT_EQ(LiveCurrent(), &kept);
}

}  // namespace
}  // namespace pc
