// File names and volume labels as the installation compares them: letter case ignored (ASCII
// letters only, as DOS does), and a section suffix of a configuration file name set aside.
#pragma once

#include <string>
#include <string_view>

// A distribution file name may name one section of a configuration file: "name[section]"
// replaces the section, "name<section>" adds to it. The file itself is the part before either.
constexpr const char* kSectionSuffixMarks = "[<";

inline char LowerCaseLetter(char c) {
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

inline std::string LowerCaseName(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerCaseLetter(c);
  return lower;
}

inline bool SameName(std::string_view a, std::string_view b) {
  return LowerCaseName(a) == LowerCaseName(b);
}

inline std::string_view WithoutSectionSuffix(std::string_view name) {
  return name.substr(0, name.find_first_of(kSectionSuffixMarks));
}
