// The installer's question for a typed value: centred explanation lines, one labelled field and a
// help line, in a dialog that a validator may keep open until the value is right.
#pragma once

#include <cstdint>

// A validator's answers. Any other value is handed to the dialog as the field action's result,
// which keeps the dialog open when it is not negative.
constexpr int16_t kValidatorRefuse = 0;  // editing goes on in the field
constexpr int16_t kValidatorAccept = 1;
constexpr int16_t kValidatorCancel = 2;

// Checks the field's text (and may rewrite it) when the user leaves the field with Enter.
using TextValidator = int16_t (*)(char* text);

// Asks for a value of at most width characters in buffer, which holds width + 1 and is edited in
// place; lines are a list ended by null. validator may be null. Returns buffer, or null when the
// user left (Esc, or a validator's cancel); buffer then holds what was typed, unchecked.
char* TextPrompt(const char* title, const char* const* lines, int16_t width, const char* label,
                 char* buffer, TextValidator validator);
