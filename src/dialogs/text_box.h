// Text boxes: the dialog item for typed input. A framed box shows lines of the caller's buffers and
// edits them in place, one line at a time, with the line editor. Moving between lines, splitting
// and joining them, paging and the help key are handled here; the dialog's modal loop hands the
// keys over while a box is being edited and calls the item's action when the user leaves it.
//
// The lines stay the caller's: an array of lineCount pointers, each to a writable buffer of at
// least lineLength + 1 bytes. The control record is a DOS memory block owned by the dialog item.
// One text box is edited at a time.
#pragma once

#include <cstdint>

#include "pc/regs.h"
#include "screen/line_editor.h"

// Item flags of a text box.
constexpr uint16_t kTextBoxNoCaption = 0x0002;    // the frame carries no caption
constexpr uint16_t kTextBoxNoScrollBar = 0x0010;  // no scroll bar on the right frame line
constexpr uint16_t kTextBoxEnterLeaves = 0x0020;  // Enter leaves the box instead of splitting
constexpr uint16_t kTextBoxEscNotExit = 0x0040;   // Esc goes to the editor, which cancels the line
constexpr uint16_t kTextBoxOverwrite = 0x0100;    // the editor starts with the insert switch off
constexpr uint16_t kTextBoxClampCursor = 0x0800;  // a new line clamps the cursor to its length
// The installer's one-line prompt box.
constexpr uint16_t kTextBoxPromptFlags =
    kTextBoxNoCaption | kTextBoxNoScrollBar | kTextBoxEnterLeaves | kTextBoxOverwrite;
static_assert(kTextBoxPromptFlags == 0x0132);

// Tab moves the cursor to the next multiple of this column.
constexpr uint16_t kTextBoxTabStep = 5;

struct TextBoxControl {
  int16_t textLeft, textTop;  // first text column and row, inside the frame
  int16_t textRight;          // last text column
  int16_t rowLimit;           // the bottom frame row; text rows end just above it
  int16_t visible;            // text rows
  char* const* lines;
  int16_t lineCount, lineLength;
  int16_t current;  // the line being edited
  int16_t top;      // the first visible line
  EditField field;  // the line editor's record for the current line; its owner is this control
  uint8_t colour;
  uint16_t flags;
  uint8_t itemIndex;
  int16_t dialog;
};

// The control in a block made by the text box's item, or null for a null block.
TextBoxControl* TextBoxControlAt(pc::FarPtr control);
// Releases the control's block. The box must not be the one being edited.
void TextBoxControlFree(pc::FarPtr control);

// 1 while this box is the one being edited.
int16_t TextBoxIsEditing(const TextBoxControl& control);
// The visible lines, in role 1 of the box's colour set while it is being edited, else role 0.
void TextBoxDrawContents(const TextBoxControl& control);
