// Where a run's keys come from and where its screen and console output go: the headless runner's
// plain streams, or a terminal.
#pragma once

#include <string_view>

namespace pc {
class Machine;
}

namespace host {

class Frontend {
 public:
  virtual ~Frontend() = default;

  // The machine is booted and the program is about to start.
  virtual void Begin(pc::Machine&) {}
  // Every empty keyboard poll, while the key script plays and after: a terminal shows the screen
  // here.
  virtual void Poll(pc::Machine&) {}
  // No key may reach the program now, the key script's neither: the user cannot see the screen.
  virtual bool InputHeld() const { return false; }
  // The program polled an empty keyboard and the key script has nothing more to give. Pushes
  // keys into the machine's keyboard, or throws pc::KeyboardExhausted when none will ever come.
  // idle and waiting are as the machine judges them (see pc::HostHooks).
  virtual void NeedKeys(pc::Machine& machine, bool idle, bool waiting) = 0;
  // Bytes the program wrote to console handle 1 or 2, in code page 437, with the host's line ends.
  virtual void ConsoleWrite(int handle, std::string_view bytes) = 0;
  // A message of the host itself, such as a screen file it could not write.
  virtual void HostMessage(std::string_view text) = 0;
  // The program has ended, whichever way; the machine is still there.
  virtual void End(pc::Machine&) {}
};

}  // namespace host
