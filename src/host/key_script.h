// Key scripts: the keys and actions a run is given before (or instead of) the keyboard.
//
// Plain characters stand for themselves; braces name other keys ({Enter}, {Ctrl-Left}, {F1}) and
// actions ({disk A 2}, {disk A none}, {screen FILE}, {poll N}); "{{" is a brace. Line breaks only
// lay a script out: Enter is {Enter}.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace host {

struct ScriptKey {
  uint16_t word;  // BIOS key word
  bool operator==(const ScriptKey&) const = default;
};

struct ScriptDisk {
  char drive;  // upper-case letter
  int medium;  // index into the drive's media, -1 to empty the drive
  bool operator==(const ScriptDisk&) const = default;
};

struct ScriptScreen {
  std::filesystem::path file;
  bool operator==(const ScriptScreen&) const = default;
};

// The next item goes out after this many more empty keyboard polls, busy or not.
struct ScriptPoll {
  uint32_t polls;
  bool operator==(const ScriptPoll&) const = default;
};

using ScriptItem = std::variant<ScriptKey, ScriptDisk, ScriptScreen, ScriptPoll>;

// A script that cannot be read; what() names the fault and where it is.
class KeyScriptError : public std::runtime_error {
 public:
  KeyScriptError(const std::string& what, int line, int column);
  int line() const { return line_; }
  int column() const { return column_; }

 private:
  int line_;
  int column_;
};

// Throws KeyScriptError for an unknown or malformed token, an unclosed brace, a control
// character, invalid UTF-8 or a character code page 437 does not have. Takes time in proportion
// to the text's length, whatever it holds.
std::vector<ScriptItem> ParseKeyScript(std::string_view text);

// The limit of {poll N}: about an hour of polling, and far from overflow.
constexpr uint32_t kMaxScriptPolls = 1'000'000'000;

// The longest script the host takes, inline or from a file: far more than any run types, and
// small enough that its items, about fifty bytes for each key, come to some fifty megabytes.
constexpr size_t kMaxKeyScriptBytes = 1024 * 1024;

}  // namespace host
