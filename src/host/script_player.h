// Plays a key script into a running program the way a patient person types: an item goes out
// only when the program sits waiting for input, so no key is lost to a busy loop that polls the
// keyboard and no disk is changed while the program works. {poll N} is the exception that lets a
// script press a key in the middle of such a loop.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "host/key_script.h"

namespace host {

// What the script's items do to the machine.
class ScriptActions {
 public:
  virtual ~ScriptActions() = default;
  virtual void PressKey(uint16_t word) = 0;
  virtual void ChangeDisk(char drive, int medium) = 0;
  virtual void SaveScreen(const std::filesystem::path& file) = 0;
};

class ScriptPlayer {
 public:
  ScriptPlayer(std::vector<ScriptItem> items, ScriptActions& actions);

  // The program polled an empty keyboard; idle as the machine judges it (a run of quiet polls,
  // or the program blocked on a key). Releases at most one item.
  void OnEmptyPoll(bool idle);

  // Every item has gone out and no {poll N} is still counting.
  bool finished() const { return next_ == items_.size() && !pollsLeft_; }

 private:
  // Starts the count of a {poll N} standing next in line; returns whether one was started.
  bool StartPollCount();
  void ReleaseNext();

  std::vector<ScriptItem> items_;
  ScriptActions& actions_;
  size_t next_ = 0;
  std::optional<uint32_t> pollsLeft_;
};

}  // namespace host
