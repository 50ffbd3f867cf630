#include "pc/dos/dos_names.h"

#include <algorithm>

namespace pc {

namespace {

constexpr std::string_view kDeviceNames[] = {"CON",  "NUL",  "AUX",  "PRN",  "COM1", "COM2",
                                             "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
constexpr std::string_view kNullDevice = "NUL";
// Characters DOS refuses in a name, besides control characters, blanks and the dot.
constexpr std::string_view kForbiddenCharacters = "\"*+,/:;<=>?[\\]|";
constexpr char kDeleteCharacter = 0x7F;

char UpperChar(char c) {
  return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// Names stay within printable ASCII: a host name is a byte string in the host's encoding, and a
// byte above 7Fh would reach the host as something other than what the program wrote.
constexpr bool IsNameByte(unsigned char u) {
  if (u <= ' ' || u >= static_cast<unsigned char>(kDeleteCharacter)) return false;
  return u != '.' && kForbiddenCharacters.find(char(u)) == std::string_view::npos;
}

// Every name of every lookup is checked character by character: a table answers at once.
constexpr std::array<bool, 256> kNameBytes = [] {
  std::array<bool, 256> table{};
  for (size_t u = 0; u < table.size(); ++u) table[u] = IsNameByte(static_cast<unsigned char>(u));
  return table;
}();

bool IsNameChar(char c) {
  return kNameBytes[static_cast<unsigned char>(c)];
}

bool IsFieldValid(std::string_view field, size_t maxLength, bool wildcards) {
  size_t counted = 0;
  for (char c : field) {
    if (wildcards && c == '*') return counted <= maxLength;
    if (!(IsNameChar(c) || (wildcards && c == '?'))) return false;
    ++counted;
  }
  return counted >= 1 && counted <= maxLength;
}

bool IsValid(std::string_view name, bool wildcards) {
  if (name.empty()) return false;
  size_t dot = name.find('.');
  if (dot == std::string_view::npos) return IsFieldValid(name, kDosBaseLength, wildcards);
  std::string_view base = name.substr(0, dot);
  std::string_view ext = name.substr(dot + 1);
  if (ext.find('.') != std::string_view::npos) return false;
  // "NAME." is NAME with an empty extension, as DOS reads it.
  return IsFieldValid(base, kDosBaseLength, wildcards) &&
         (ext.empty() || IsFieldValid(ext, kDosExtensionLength, wildcards));
}

std::string_view BaseOf(std::string_view name) {
  return name.substr(0, name.find('.'));
}

// Whether text is word in any letter case; word is upper case.
bool SameUpper(std::string_view text, std::string_view word) {
  return text.size() == word.size() && std::equal(text.begin(), text.end(), word.begin(),
                                                  [](char t, char w) { return UpperChar(t) == w; });
}

void FillField(std::string_view text, char* field, size_t length) {
  std::fill(field, field + length, ' ');
  for (size_t i = 0; i < text.size() && i < length; ++i) {
    if (text[i] == '*') {
      std::fill(field + i, field + length, '?');
      return;
    }
    field[i] = UpperChar(text[i]);
  }
}

}  // namespace

std::string DosUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperChar(c);
  return out;
}

bool IsValidDosName(std::string_view name) {
  return IsValid(name, false);
}
bool IsValidDosPattern(std::string_view pattern) {
  return IsValid(pattern, true);
}

bool IsDeviceName(std::string_view name) {
  const std::string_view base = BaseOf(name);
  return std::any_of(std::begin(kDeviceNames), std::end(kDeviceNames),
                     [base](std::string_view device) { return SameUpper(base, device); });
}

bool IsNullDeviceName(std::string_view name) {
  return SameUpper(BaseOf(name), kNullDevice);
}

std::optional<std::string> DosNameOfHostName(std::string_view hostName) {
  // A trailing dot would make two host names ("A." and "A") one DOS name.
  if (!IsValidDosName(hostName) || hostName.back() == '.' || IsDeviceName(hostName))
    return std::nullopt;
  return DosUpper(hostName);
}

FcbName ToFcbName(std::string_view name) {
  FcbName fcb;
  if (name == "." || name == "..") {
    fcb.fill(' ');
    std::copy(name.begin(), name.end(), fcb.begin());
    return fcb;
  }
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  FillField(base, fcb.data(), kDosBaseLength);
  FillField(ext, fcb.data() + kDosBaseLength, kDosExtensionLength);
  return fcb;
}

std::string FromFcbName(const FcbName& fcb) {
  auto trimmed = [](const char* begin, const char* end) {
    while (end > begin && end[-1] == ' ') --end;
    return std::string_view(begin, size_t(end - begin));
  };
  const std::string_view base = trimmed(fcb.data(), fcb.data() + kDosBaseLength);
  const std::string_view ext = trimmed(fcb.data() + kDosBaseLength, fcb.data() + kFcbNameLength);
  std::string name(base);
  if (!ext.empty()) {
    name += '.';
    name += ext;
  }
  return name;
}

bool FcbMatch(const FcbName& pattern, const FcbName& name) {
  for (size_t i = 0; i < kFcbNameLength; ++i)
    if (pattern[i] != '?' && UpperChar(pattern[i]) != UpperChar(name[i])) return false;
  return true;
}

std::string JoinDosPath(const DosPath& path) {
  std::string out;
  for (const std::string& part : path) {
    if (!out.empty()) out += '\\';
    out += part;
  }
  return out;
}

}  // namespace pc
