// The host's own drawing on a frame: text laid out by display width, the status line, the media
// picker over the screen, the notice of a terminal that is too small: the pieces ComposeFrame puts
// together.
#pragma once

#include <string>
#include <string_view>

#include "host/text_frame.h"

namespace host {

// text from (row, col) in attribute (a host attribute: colours as on a colour adapter, bit 7
// never blink), cut to width columns and padded with blanks to them. A wide character takes
// two cells; one that would cross the end is left out. Returns the columns the text took.
int PutText(TextFrame& frame, int row, int col, std::u32string_view text, int width,
            uint8_t attribute, Charset charset);

void PutStatusLine(TextFrame& frame, int row, const HostLayer& host, Charset charset);
void PutHiddenStatusHint(TextFrame& frame, Charset charset);
void PutPicker(TextFrame& frame, const DrivePicker& picker, Charset charset);
// The notice, word-wrapped to the frame's width, from its top row down.
void PutNotice(TextFrame& frame, std::string_view text, Charset charset);

}  // namespace host
