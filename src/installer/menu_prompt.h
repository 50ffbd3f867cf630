// The installer's question for a choice from a list: centred header lines above a list of items
// and two help lines, in a dialog that ends when the user chooses an item or leaves with Esc.
#pragma once

#include <cstdint>

// What MenuPrompt answers when the user left with Esc.
constexpr int16_t kMenuLeft = -1;
// Rows a menu shows at once; a longer list scrolls.
constexpr int16_t kMenuVisibleRows = 11;

// Shows items (a list ended by null) under headers (the same), with item initial highlighted.
// enabled, when given, holds one flag per item: an item whose flag is 0 can neither be
// highlighted nor chosen. Returns the chosen item's index, or kMenuLeft.
int16_t MenuPrompt(const char* title, const char* const* headers, const char* const* items,
                   int16_t initial, const uint8_t* enabled);
