#include "host/script_player.h"

#include <gtest/gtest.h>

namespace host {
namespace {

// Records what the player does, one line per action.
class Recorder : public ScriptActions {
 public:
  void PressKey(uint16_t word) override { log.push_back("key " + std::to_string(word)); }
  void ChangeDisk(char drive, int medium) override {
    log.push_back("disk " + std::string(1, drive) + " " + std::to_string(medium));
  }
  void SaveScreen(const std::filesystem::path& file) override {
    log.push_back("screen " + file.string());
  }
  std::vector<std::string> log;
};

// Feeds a run of polls, 'b' busy and 'i' idle, and returns the index of each poll that released
// something.
std::vector<int> Play(ScriptPlayer& player, Recorder& recorder, const std::string& polls) {
  std::vector<int> releases;
  for (size_t i = 0; i < polls.size(); ++i) {
    const size_t before = recorder.log.size();
    player.OnEmptyPoll(polls[i] == 'i');
    if (recorder.log.size() > before) releases.push_back(int(i));
    EXPECT_LE(recorder.log.size(), before + 1) << "more than one item on poll " << i;
  }
  return releases;
}

TEST(ScriptPlayer, ReleasesOneItemPerIdlePollAndNothingWhileBusy) {
  Recorder recorder;
  ScriptPlayer player({ScriptKey{1}, ScriptDisk{'A', 1}, ScriptScreen{"s.txt"}, ScriptKey{2}},
                      recorder);
  EXPECT_EQ(Play(player, recorder, "bbbbbbbb"), std::vector<int>{});
  EXPECT_EQ(Play(player, recorder, "ibbibi"), (std::vector<int>{0, 3, 5}));
  EXPECT_FALSE(player.finished());
  EXPECT_EQ(Play(player, recorder, "bi"), std::vector<int>{1});
  EXPECT_TRUE(player.finished());
  EXPECT_EQ(Play(player, recorder, "ii"), std::vector<int>{});
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"key 1", "disk A 1", "screen s.txt", "key 2"}));
}

TEST(ScriptPlayer, PollCountReleasesTheNextItemBusyOrNot) {
  struct Case {
    std::vector<ScriptItem> script;
    std::string polls;
    std::vector<int> releases;
  } cases[] = {
      // {Enter} waits for idle; Esc follows five polls later in the middle of busy work.
      {{ScriptKey{1}, ScriptPoll{5}, ScriptKey{2}}, "bbibbbbbbb", {2, 7}},
      // An idle poll during the count does not release early.
      {{ScriptKey{1}, ScriptPoll{3}, ScriptKey{2}}, "iiiii", {0, 3}},
      // A script that opens with a count starts at the first poll.
      {{ScriptPoll{2}, ScriptKey{1}}, "bbbb", {1}},
      // Counts in a row add up.
      {{ScriptPoll{3}, ScriptPoll{2}, ScriptKey{1}}, "bbbbbbb", {4}},
      // After the counted item, the next one waits for idle again.
      {{ScriptPoll{1}, ScriptKey{1}, ScriptKey{2}}, "bbbbi", {0, 4}},
  };
  for (const Case& c : cases) {
    Recorder recorder;
    ScriptPlayer player(c.script, recorder);
    EXPECT_EQ(Play(player, recorder, c.polls), c.releases) << c.polls;
    EXPECT_TRUE(player.finished()) << c.polls;
  }
}

TEST(ScriptPlayer, TrailingCountKeepsThePlayerBusyUntilItRunsOut) {
  Recorder recorder;
  ScriptPlayer player({ScriptPoll{2}}, recorder);
  EXPECT_FALSE(player.finished());
  player.OnEmptyPoll(true);
  EXPECT_FALSE(player.finished());
  player.OnEmptyPoll(true);
  EXPECT_TRUE(player.finished());
  EXPECT_TRUE(recorder.log.empty());
}

}  // namespace
}  // namespace host
