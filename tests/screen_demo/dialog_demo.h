// The dialogs screen_demo lets a person try: a message box, a dialog with buttons, a scrolling
// pick list and a text box, each opened by a function key.
#pragma once

#include <string>

#include "screen/key_codes.h"

// The keys that open them, and the line that names them.
constexpr KeyCode kDemoMessageBoxKey = 191;  // F5
constexpr KeyCode kDemoButtonsKey = 192;     // F6
constexpr KeyCode kDemoPickListKey = 193;    // F7
constexpr KeyCode kDemoTextBoxKey = 194;     // F8
extern const char kDialogDemoKeys[];

bool IsDialogDemoKey(KeyCode key);
// Runs the dialog the key opens until it is closed, and says how it ended. The screen under it
// comes back; the cursor is left hidden.
std::string RunDialogDemo(KeyCode key);
