// Editing a text box: the dialog loop enters a box when its item is chosen, hands it every key
// while its line editor runs, and calls the item's action when the box has been left. The box
// edits the caller's line buffers in place, one line at a time: it moves between lines, splits
// and joins them, pages, asks for help and leaves on its exit keys. One box is edited at a time.
#pragma once

#include <cstdint>

#include "dialogs/dialog_model.h"
#include "screen/key_codes.h"
#include "screen/line_editor.h"

// The installer's one-line prompt box: no caption, no scroll bar, Enter leaves, insert off.
constexpr uint16_t kTextBoxPromptFlags =
    kTextBoxNoCaption | kTextBoxNoScrollBar | kTextBoxEnterLeaves | kTextBoxOverwrite;
static_assert(kTextBoxPromptFlags == 0x0132);

// Starts editing the box on its current line, draws its lines in the current role and its scroll
// bar, and makes it the box being edited. A box without lines (or with a null one among them), or
// one whose geometry the editor refuses, beeps and answers the editor's kEditRefused; otherwise
// kEditGoesOn.
int16_t TextBoxEnter(TextBoxControl& control);
// Once the edit of the box being edited has ended: forgets the box and gives its dialog and item.
// False when no box was being edited.
bool TextBoxTakeLeft(int16_t* dialog, int16_t* item);
// Ends the edit in progress as accepted, wherever it is, and forgets the box without calling its
// action (when a dialog opens or closes over it).
void TextBoxEndEdit();

// The line editor's callbacks for every text box: the exit key test, the notify events and the
// completion that decides whether to go on editing.
int16_t TextBoxExitKey(KeyCode key);
int16_t TextBoxNotify(int16_t code, int16_t value);
int16_t TextBoxCompletion(EditField* field);
