#include "host/key_script.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "host/bios_keys.h"
#include "host/code_page_437.h"
#include "host/utf8.h"

namespace host {

namespace {

constexpr char kOpen = '{';
constexpr char kClose = '}';
constexpr uint8_t kFirstHighCode = 0x80;

struct NamedKey {
  std::string_view name;
  uint16_t word;
};
constexpr NamedKey kNamedKeys[] = {
    {"Enter", keys::kEnter},
    {"Esc", keys::kEsc},
    {"Tab", keys::kTab},
    {"Shift-Tab", keys::kShiftTab},
    {"Backspace", keys::kBackspace},
    {"Up", keys::kUp},
    {"Down", keys::kDown},
    {"Left", keys::kLeft},
    {"Right", keys::kRight},
    {"Home", keys::kHome},
    {"End", keys::kEnd},
    {"PgUp", keys::kPgUp},
    {"PgDn", keys::kPgDn},
    {"Ins", keys::kIns},
    {"Del", keys::kDel},
    {"Ctrl-Left", keys::kCtrlLeft},
    {"Ctrl-Right", keys::kCtrlRight},
    {"Ctrl-Home", keys::kCtrlHome},
    {"Ctrl-End", keys::kCtrlEnd},
    {"Ctrl-PgUp", keys::kCtrlPgUp},
    {"Ctrl-PgDn", keys::kCtrlPgDn},
};
constexpr std::string_view kFunctionPrefix = "F";
constexpr std::string_view kCtrlPrefix = "Ctrl-";
constexpr std::string_view kDiskWord = "disk";
constexpr std::string_view kNoneWord = "none";
constexpr std::string_view kScreenWord = "screen";
constexpr std::string_view kPollWord = "poll";
// More media than any drive is given; the command line checks the drive's real count.
constexpr uint32_t kMaxMediumNumber = 255;

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(uint8_t(x)) == std::toupper(uint8_t(y));
         });
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  for (size_t i = 0; i < s.size();) {
    if (IsSpace(s[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < s.size() && !IsSpace(s[end])) ++end;
    words.push_back(s.substr(i, end - i));
    i = end;
  }
  return words;
}

// A decimal number from 1 to max, digits only.
std::optional<uint32_t> ParseCount(std::string_view s, uint32_t max) {
  if (s.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + uint64_t(c - '0');
    if (value > max) return std::nullopt;
  }
  if (value == 0) return std::nullopt;
  return uint32_t(value);
}

std::optional<uint16_t> KeyByName(std::string_view name) {
  for (const NamedKey& k : kNamedKeys)
    if (EqualsIgnoreCase(k.name, name)) return k.word;
  if (name.size() > kFunctionPrefix.size() &&
      EqualsIgnoreCase(name.substr(0, kFunctionPrefix.size()), kFunctionPrefix)) {
    if (auto n = ParseCount(name.substr(kFunctionPrefix.size()), keys::kFunctionKeys))
      return keys::FunctionKeyWord(int(*n), 0);
  }
  if (name.size() == kCtrlPrefix.size() + 1 &&
      EqualsIgnoreCase(name.substr(0, kCtrlPrefix.size()), kCtrlPrefix))
    return keys::CtrlLetterKeyWord(name.back());
  return std::nullopt;
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  std::vector<ScriptItem> Run() {
    while (pos_ < text_.size()) {
      const int line = line_, column = column_;
      const uint8_t c = uint8_t(text_[pos_]);
      if (c == kOpen) {
        Token(line, column);
      } else if (c == '\n' || c == '\r') {
        Advance(1);
      } else if (c == '\t') {
        items_.push_back(ScriptKey{keys::kTab});
        Advance(1);
      } else if (c < kFirstHighCode) {
        auto word = keys::CharacterKeyWord(c);
        if (!word) throw KeyScriptError("a control character; name keys in braces", line, column);
        items_.push_back(ScriptKey{*word});
        Advance(1);
      } else {
        NonAscii(line, column);
      }
    }
    return std::move(items_);
  }

 private:
  void Advance(size_t bytes) {
    for (; bytes > 0 && pos_ < text_.size(); --bytes, ++pos_) {
      const uint8_t b = uint8_t(text_[pos_]);
      if (b == '\n') {
        ++line_;
        column_ = 1;
      } else if ((b & 0xC0) != 0x80) {
        ++column_;  // columns count characters, not bytes
      }
    }
  }

  void Token(int line, int column) {
    if (pos_ + 1 < text_.size() && text_[pos_ + 1] == kOpen) {
      items_.push_back(ScriptKey{*keys::CharacterKeyWord(kOpen)});
      Advance(2);
      return;
    }
    const size_t close = text_.find_first_of("{}\n", pos_ + 1);
    if (close == std::string_view::npos || text_[close] != kClose)
      throw KeyScriptError("a '{' without its '}' (a brace itself is \"{{\")", line, column);
    const std::string_view token = text_.substr(pos_, close + 1 - pos_);
    items_.push_back(ParseToken(token.substr(1, token.size() - 2), token, line, column));
    Advance(token.size());
  }

  static ScriptItem ParseToken(std::string_view inner, std::string_view token, int line,
                               int column) {
    const std::vector<std::string_view> words = Words(inner);
    const std::string quoted = "\"" + std::string(token) + "\"";
    if (words.size() == 1) {
      if (auto word = KeyByName(words[0])) return ScriptKey{*word};
    }
    if (!words.empty() && EqualsIgnoreCase(words[0], kDiskWord)) {
      std::optional<ScriptDisk> disk;
      if (words.size() == 3 && words[1].size() == 1 && std::isalpha(uint8_t(words[1][0]))) {
        const char drive = char(std::toupper(uint8_t(words[1][0])));
        if (EqualsIgnoreCase(words[2], kNoneWord)) {
          disk = ScriptDisk{drive, -1};
        } else if (auto n = ParseCount(words[2], kMaxMediumNumber)) {
          disk = ScriptDisk{drive, int(*n) - 1};
        }
      }
      if (!disk)
        throw KeyScriptError(
            quoted + " needs a drive letter and a medium number (1, 2, ...) or none", line, column);
      return *disk;
    }
    if (!words.empty() && EqualsIgnoreCase(words[0], kScreenWord)) {
      const std::string_view file = Trim(Trim(inner).substr(kScreenWord.size()));
      if (file.empty()) throw KeyScriptError(quoted + " needs a file name", line, column);
      return ScriptScreen{std::filesystem::path(std::string(file))};
    }
    if (!words.empty() && EqualsIgnoreCase(words[0], kPollWord)) {
      std::optional<uint32_t> n;
      if (words.size() == 2) n = ParseCount(words[1], kMaxScriptPolls);
      if (!n)
        throw KeyScriptError(
            quoted + " needs a number of polls from 1 to " + std::to_string(kMaxScriptPolls), line,
            column);
      return ScriptPoll{*n};
    }
    throw KeyScriptError("unknown key or action " + quoted, line, column);
  }

  void NonAscii(int line, int column) {
    Utf8Decoder decoder;
    size_t used = 0;
    std::optional<char32_t> c;
    while (!c && pos_ + used < text_.size()) {
      Utf8Decoder::Step step = decoder.Feed(uint8_t(text_[pos_ + used]));
      if (!step.reprocess) ++used;
      c = step.codePoint;
    }
    if (!c || *c == Utf8Decoder::kReplacement)
      throw KeyScriptError("not valid UTF-8", line, column);
    std::optional<uint8_t> code = UnicodeToCp437(*c);
    if (!code || *code < kFirstHighCode)
      throw KeyScriptError("a character with no key in code page 437", line, column);
    items_.push_back(ScriptKey{*keys::CharacterKeyWord(*code)});
    Advance(used);
  }

  std::string_view text_;
  size_t pos_ = 0;
  int line_ = 1;
  int column_ = 1;
  std::vector<ScriptItem> items_;
};

}  // namespace

KeyScriptError::KeyScriptError(const std::string& what, int line, int column)
    : std::runtime_error("line " + std::to_string(line) + ", column " + std::to_string(column) +
                         ": " + what),
      line_(line),
      column_(column) {}

std::vector<ScriptItem> ParseKeyScript(std::string_view text) {
  return Parser(text).Run();
}

}  // namespace host
