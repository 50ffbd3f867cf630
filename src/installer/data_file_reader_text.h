// The small text routines the data file reader is built from, shared with the rest of the
// installer: trimming, bounded copies, a tokenizer that keeps one position per context, and the
// comma-separated fields of a list entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// NextToken keeps a position for each of these contexts, so texts can be tokenized in turns.
constexpr int kTokenContexts = 3;

// Removes trailing blanks, tabs, newlines, vertical tabs, form feeds and carriage returns in
// place; returns text.
char* TrimRight(char* text);
// Copies at most n characters of source and always terminates dest, which holds n + 1.
char* CopyBounded(char* dest, std::string_view source, size_t n);
// The same for a character array, whose size gives the bound.
template <size_t N>
char* CopyBounded(char (&dest)[N], std::string_view source) {
  return CopyBounded(dest, source, N - 1);
}

// The next token of text (or, when text is null, of the text the context was last given), or null
// when the text is used up. Works in place: the delimiter ending a token becomes a terminator.
// Blanks before a token are skipped but delimiters are not, so two delimiters in a row give an
// empty token. A token may be enclosed in double quotes to hold delimiters; the text between its
// closing quote and the next delimiter is dropped. A context outside 0 .. kTokenContexts - 1 has
// no position and gives null.
char* NextToken(char* text, const char* delimiters, int context);

// Splits a list entry into fields.size() fields at "," (and newline), in context 0: each field
// without its trailing white space and cut to its maxLengths entry, which its buffer holds with
// the terminator; a missing field is empty. line is changed in place.
void SplitFields(char* line, std::span<char* const> fields, std::span<const int> maxLengths);
