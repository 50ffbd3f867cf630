#include "host/script_player.h"

#include <type_traits>
#include <utility>

namespace host {

ScriptPlayer::ScriptPlayer(std::vector<ScriptItem> items, ScriptActions& actions)
    : items_(std::move(items)), actions_(actions) {
  // A script that opens with {poll N} counts from the program's first poll.
  StartPollCount();
}

bool ScriptPlayer::StartPollCount() {
  if (next_ >= items_.size()) return false;
  const auto* poll = std::get_if<ScriptPoll>(&items_[next_]);
  if (!poll) return false;
  pollsLeft_ = poll->polls;
  ++next_;
  return true;
}

void ScriptPlayer::OnEmptyPoll(bool idle) {
  if (pollsLeft_) {
    if (--*pollsLeft_ > 0) return;
    pollsLeft_.reset();
    // The count is up: the next item goes out now, busy or not, unless it is another count.
    if (StartPollCount()) return;
    ReleaseNext();
    return;
  }
  if (idle) ReleaseNext();
}

void ScriptPlayer::ReleaseNext() {
  if (next_ >= items_.size()) return;
  const ScriptItem& item = items_[next_++];
  std::visit(
      [this](const auto& i) {
        using T = std::decay_t<decltype(i)>;
        if constexpr (std::is_same_v<T, ScriptKey>)
          actions_.PressKey(i.word);
        else if constexpr (std::is_same_v<T, ScriptDisk>)
          actions_.ChangeDisk(i.drive, i.medium);
        else if constexpr (std::is_same_v<T, ScriptScreen>)
          actions_.SaveScreen(i.file);
      },
      item);
  // A {poll N} right after an item counts the polls after the one that released the item.
  StartPollCount();
}

}  // namespace host
