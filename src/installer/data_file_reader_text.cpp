#include "installer/data_file_reader_text.h"

#include <cstring>

#include "crt/module_state.h"

namespace {

constexpr const char* kTrailingSpace = " \t\n\v\f\r";
constexpr const char* kFieldDelimiters = ",\n";

struct TokenState {
  char* saved[kTokenContexts] = {};
};

TokenState& Tokens() {
  return crt::ModuleState<TokenState>();
}

}  // namespace

char* TrimRight(char* text) {
  size_t length = std::strlen(text);
  while (length > 0 && std::strchr(kTrailingSpace, text[length - 1]) != nullptr) --length;
  text[length] = '\0';
  return text;
}

char* CopyBounded(char* dest, std::string_view source, size_t n) {
  const size_t length = source.size() < n ? source.size() : n;
  source.copy(dest, length);
  dest[length] = '\0';
  return dest;
}

char* NextToken(char* text, const char* delimiters, int context) {
  if (context < 0 || context >= kTokenContexts) return nullptr;
  char*& saved = Tokens().saved[context];
  char* p = text ? text : saved;
  if (p == nullptr) return nullptr;
  while (*p == ' ') ++p;
  if (*p == '\0') {
    saved = p;
    return nullptr;
  }
  char* token = p;
  char* scan = p;
  if (*p == '"') {
    token = p + 1;
    char* closing = std::strchr(token, '"');
    if (closing != nullptr) {
      *closing = '\0';
      scan = closing + 1;
    } else {
      scan = token;
    }
  }
  char* delimiter = scan + std::strcspn(scan, delimiters);
  if (*delimiter != '\0') {
    *delimiter = '\0';
    ++delimiter;
  }
  saved = delimiter;
  return token;
}

void SplitFields(char* line, std::span<char* const> fields, std::span<const int> maxLengths) {
  for (size_t i = 0; i < fields.size(); ++i) {
    char* token = NextToken(i == 0 ? line : nullptr, kFieldDelimiters, 0);
    const size_t limit = i < maxLengths.size() ? size_t(maxLengths[i]) : 0;
    CopyBounded(fields[i], token ? std::string_view(TrimRight(token)) : std::string_view(), limit);
  }
}
