// Arbitrary text as a key script. The parser either gives items a run can play or throws
// KeyScriptError naming a place inside the text; any other exception escapes and is a finding.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "fuzz_check.h"
#include "host/key_script.h"

namespace {

using namespace host;

// Media numbers are 1-based in a script and at most this many.
constexpr int kMaxMedium = 255;

struct ItemCheck {
  void operator()(const ScriptKey& key) const {
    fuzz::Require(key.word != 0, "a key has a BIOS key word");
  }
  void operator()(const ScriptDisk& disk) const {
    fuzz::Require(disk.drive >= 'A' && disk.drive <= 'Z', "a disk action names a drive letter");
    fuzz::Require(disk.medium >= -1 && disk.medium < kMaxMedium, "a medium index in range");
  }
  void operator()(const ScriptScreen& screen) const {
    fuzz::Require(!screen.file.empty(), "a screen action names a file");
  }
  void operator()(const ScriptPoll& poll) const {
    fuzz::Require(poll.polls >= 1 && poll.polls <= kMaxScriptPolls, "a poll count in range");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const std::vector<ScriptItem> items = ParseKeyScript(text);
    fuzz::Require(items.size() <= text.size(), "no byte of a script gives more than one item");
    for (const ScriptItem& item : items) std::visit(ItemCheck{}, item);
  } catch (const KeyScriptError& error) {
    const auto lines = std::count(text.begin(), text.end(), '\n') + 1;
    fuzz::Require(error.line() >= 1 && error.line() <= lines, "an error's line is in the text");
    fuzz::Require(error.column() >= 1 && size_t(error.column()) <= text.size() + 1,
                  "an error's column is in its line");
  }
  return 0;
}
