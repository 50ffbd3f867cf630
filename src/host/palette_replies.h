// Asking the terminal for the colours of the palette entries the host is about to change, so that
// the user's own colours can be given back at the end, and giving them back. Terminals that take
// palette changes in xterm's form (OSC 4) mostly answer with the colour; the request for the
// primary device attributes after the questions is answered by every terminal, so its answer
// marks the end of the replies.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>

namespace host {

// The questions for the colours of entries, then the device attributes request.
std::string PaletteQuery(std::span<const int> entries);

struct PaletteReplies {
  // Each entry the terminal answered for, with its colour as the terminal gave it
  // ("rgb:0000/0000/aaaa").
  std::map<int, std::string> colours;
  bool complete = false;  // the device attributes' answer came: no more replies will follow
  std::string other;      // bytes that belong to no reply (keys typed meanwhile), in order
};

// Sorts bytes read from the terminal since the query. A reply begun and not ended stays out of
// other unless final: the bytes are all there will be.
PaletteReplies ReadPaletteReplies(std::string_view bytes, bool final);

// What gives entries back: each saved colour is set again; the others are reset with reset (the
// terminal's own sequence for resetting its palette), narrowed to those entries where it is
// xterm's OSC 104, which takes a list of entries.
std::string PaletteRestore(std::span<const int> entries, const std::map<int, std::string>& saved,
                           std::string_view reset);

}  // namespace host
