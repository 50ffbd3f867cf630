// The one text box being edited, shared by the files that implement text boxes.
#pragma once

#include <cstdint>

#include "dialogs/dialog_model.h"
#include "screen/key_codes.h"

// The keys that end a line edit and come to the completion as its end code. The Esc slot holds
// Enter instead for a box whose Esc goes to the editor (which then cancels the line).
constexpr int kExitKeyCount = 10;
constexpr int kExitKeyEscSlot = 4;

// End codes the notify handler leaves for the completion when the cursor ran off the line; the
// editor itself only reports that the edit was ended.
constexpr int16_t kNoPendingEnd = -1;
constexpr int16_t kEndBeforeStart = 255;
constexpr int16_t kEndPastEnd = 254;

struct TextBoxModule {
  TextBoxControl* active = nullptr;  // null while no box is being edited
  int16_t pendingEnd = kNoPendingEnd;
  bool blankSeen = false;  // the running word motion has passed a blank
  uint8_t exitKeys[kExitKeyCount + 1] = {uint8_t(kKeyUp),
                                         uint8_t(kKeyDown),
                                         uint8_t(kKeyCtrlPgUp),
                                         uint8_t(kKeyCtrlPgDn),
                                         uint8_t(kKeyEsc),
                                         uint8_t(kKeyLineFeed),
                                         uint8_t(kKeyEnter),
                                         uint8_t(kKeyPgUp),
                                         uint8_t(kKeyPgDn),
                                         uint8_t(kKeyF1),
                                         0};
};

TextBoxModule& TextBoxes();

// Points the editor's record at the current line and its row in the box.
void PointFieldAtCurrentLine(TextBoxControl& control);
// The scroll bar on the box's right frame line.
void DrawTextBoxScrollBar(const TextBoxControl& control);
