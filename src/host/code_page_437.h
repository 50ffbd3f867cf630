// Code page 437, the character set of the PC's text screen, as Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// The Unicode character of each of the 256 codes, the control range shown as the glyphs the PC
// draws for it (01h is a smiling face, 7Fh a house). The mapping is one to one: code 0 maps to
// U+0000 and FFh to the no-break space.
char32_t Cp437ToUnicode(uint8_t code);

// What a screen cell shows: the same as Cp437ToUnicode except that code 0, which the PC draws
// as a blank, is a space.
char32_t Cp437Glyph(uint8_t code);

// The code for a character typed or written in Unicode, where code page 437 has it. Besides the
// exact inverse of Cp437ToUnicode, a few look-alikes that keyboards produce are accepted (Greek
// small beta for the sharp s at E1h, the micro sign's Greek twin, the ohm sign).
std::optional<uint8_t> UnicodeToCp437(char32_t codePoint);

// UTF-8 text as code page 437 bytes, for text the host hands to the virtual DOS (environment,
// arguments). nullopt when the text is not valid UTF-8 or has a character the code page lacks.
// ASCII passes through unchanged, control characters included.
std::optional<std::string> Utf8ToCp437(std::string_view text);

// Text the virtual DOS writes, in code page 437, as UTF-8 for the host. Codes below 80h are
// ASCII and pass unchanged, so tabs and line ends stay what they are.
std::string Cp437ToUtf8(std::string_view text);

}  // namespace host
