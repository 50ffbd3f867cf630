// The BIOS keyboard queue and int 16h.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

namespace pc {

class Machine;

class Keyboard {
 public:
  explicit Keyboard(Machine& machine) : machine_(machine) {}

  // Key words: scan code high, ASCII low; an extended key has ASCII 0.
  void Push(uint16_t keyWord) { queue_.push_back(keyWord); }
  bool empty() const { return queue_.empty(); }
  size_t size() const { return queue_.size(); }

  // int 16h 01h: the next key word without taking it; tells the host when there is none.
  std::optional<uint16_t> Peek();
  // int 16h 00h: takes the next key word, waiting (through the host) until there is one.
  uint16_t Read();

  void HandleInt16(struct Regs& regs);

  // Polls that found the queue empty with no other machine activity since the previous poll.
  int quietPolls() const { return quietPolls_; }
  // This many quiet polls in a row mean the program is waiting for a key.
  static constexpr int kIdlePolls = 3;

 private:
  void NoteEmptyPoll(bool waiting);

  Machine& machine_;
  std::deque<uint16_t> queue_;
  uint64_t lastActivity_ = ~uint64_t(0);
  int quietPolls_ = 0;
};

}  // namespace pc
