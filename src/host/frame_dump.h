// A frame as a file a user keeps or sends: plain text, text with the terminal's colour
// sequences, or a web page. --screen and {screen FILE} write them, chosen by the file's
// extension.
#pragma once

#include <filesystem>
#include <string>

#include "host/text_frame.h"

namespace host {

// Every row as UTF-8 text ended by '\n'.
std::string FrameText(const TextFrame& frame);

// The same with SGR sequences giving each cell's look in the PC's exact colours (24-bit), blink,
// and the monochrome adapter's intense, underline and reverse; every line ends in the default
// look, so the text can be pasted into a report and shown with cat.
std::string FrameAnsi(const TextFrame& frame);

// A self-contained HTML page: the cells in the PC's 16 colours, blinking cells blinking (with
// blinking off, bit 7 is already a bright background in the frame), the cursor marked in its
// shape where it is shown.
std::string FrameHtml(const TextFrame& frame);

enum class ScreenFormat { Text, Ansi, Html };
// By the file's extension, in any case: ".ans" and ".html" (or ".htm"); text for any other.
ScreenFormat ScreenFormatFor(const std::filesystem::path& file);
std::string FrameFile(const TextFrame& frame, ScreenFormat format);

}  // namespace host
