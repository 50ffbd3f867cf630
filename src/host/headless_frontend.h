// A run without terminal: keys only from the key script, output to plain streams.
#pragma once

#include <ostream>

#include "host/frontend.h"

namespace host {

class HeadlessFrontend : public Frontend {
 public:
  // out and err stand for the host's standard output and error.
  HeadlessFrontend(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

  // Throws RunStopped once a termination signal has come.
  void Poll(pc::Machine& machine) override;
  // With the script used up, a program that sits waiting will never get a key: the run ends.
  // A program that is still busy (polling between pieces of work) goes on.
  void NeedKeys(pc::Machine& machine, bool idle, bool waiting) override;
  void ConsoleWrite(int handle, std::string_view bytes) override;
  void HostMessage(std::string_view text) override;

 private:
  std::ostream& out_;
  std::ostream& err_;
};

}  // namespace host
