#include "host/palette_replies.h"

#include <cctype>

namespace host {

namespace {

constexpr char kEsc = '\x1B';
constexpr char kBell = '\x07';
constexpr std::string_view kStringTerminator = "\x1B\\";
constexpr std::string_view kColourIntroducer = "\x1B]4;";
constexpr std::string_view kResetIntroducer = "\x1B]104";
constexpr std::string_view kDeviceAttributesRequest = "\x1B[c";
constexpr std::string_view kDeviceAttributesAnswer = "\x1B[?";
constexpr char kDeviceAttributesFinal = 'c';
// A colour is given back only as a short run of the characters colour values are written in, so
// that nothing a terminal sent can make the host send it a sequence of its choice.
constexpr size_t kLongestColour = 48;

bool IsColourText(std::string_view text) {
  if (text.empty() || text.size() > kLongestColour) return false;
  for (char c : text)
    if (!std::isalnum(uint8_t(c)) && c != ':' && c != '/' && c != '#' && c != '.') return false;
  return true;
}

// "4;19;rgb:..." from an OSC 4 reply: entry and colour.
void TakeColour(std::string_view body, PaletteReplies& replies) {
  const size_t semicolon = body.find(';');
  if (semicolon == std::string_view::npos || semicolon == 0) return;
  int entry = 0;
  for (char c : body.substr(0, semicolon)) {
    if (!std::isdigit(uint8_t(c)) || entry > 255) return;
    entry = entry * 10 + (c - '0');
  }
  const std::string_view colour = body.substr(semicolon + 1);
  if (IsColourText(colour)) replies.colours[entry] = std::string(colour);
}

}  // namespace

std::string PaletteQuery(std::span<const int> entries) {
  std::string query;
  for (int entry : entries)
    query += std::string(kColourIntroducer) + std::to_string(entry) + ";?" + kBell;
  return query + std::string(kDeviceAttributesRequest);
}

PaletteReplies ReadPaletteReplies(std::string_view bytes, bool final) {
  PaletteReplies replies;
  size_t at = 0;
  while (at < bytes.size()) {
    const std::string_view rest = bytes.substr(at);
    if (rest.starts_with(kColourIntroducer)) {
      const size_t bell = rest.find(kBell);
      const size_t st = rest.find(kStringTerminator);
      const size_t end = std::min(bell, st);
      if (end == std::string_view::npos) break;  // not all there yet
      TakeColour(rest.substr(kColourIntroducer.size(), end - kColourIntroducer.size()), replies);
      at += end + (end == bell ? 1 : kStringTerminator.size());
      continue;
    }
    if (rest.starts_with(kDeviceAttributesAnswer)) {
      const size_t end = rest.find(kDeviceAttributesFinal);
      if (end == std::string_view::npos) break;
      replies.complete = true;
      at += end + 1;
      continue;
    }
    // The start of a reply, cut short by the end of what has been read so far.
    if (!final && rest.front() == kEsc &&
        (kColourIntroducer.starts_with(rest) || kDeviceAttributesAnswer.starts_with(rest)))
      break;
    replies.other += rest.front();
    ++at;
  }
  if (final) replies.other += std::string(bytes.substr(at));
  return replies;
}

std::string PaletteRestore(std::span<const int> entries, const std::map<int, std::string>& saved,
                           std::string_view reset) {
  std::string restore, unsaved;
  for (int entry : entries) {
    const auto colour = saved.find(entry);
    if (colour != saved.end())
      restore +=
          std::string(kColourIntroducer) + std::to_string(entry) + ";" + colour->second + kBell;
    else
      unsaved += ";" + std::to_string(entry);
  }
  if (unsaved.empty() || reset.empty()) return restore;
  if (reset.starts_with(kResetIntroducer)) {
    // The reset's own ending (BEL or ST) after the list of entries.
    const std::string_view ending = reset.substr(kResetIntroducer.size());
    const bool listed = !ending.empty() && ending.front() == ';';
    if (!listed) return restore + std::string(kResetIntroducer) + unsaved + std::string(ending);
  }
  return restore + std::string(reset);
}

}  // namespace host
