// Dialogs: a framed window with a title, static texts, and items the user acts on (push buttons,
// pick lists and text boxes), built by placing texts and items at coordinates relative to the
// dialog's corner.
//
// Every item owns the choice of the same index in the dialog's choice group: the choice is the
// item's rectangle and carries its hot keys and neighbour links. Dialogs live in one fixed table of
// 5 slots, identified by slot number; a slot is in use while its title is set. The item and text
// records, and each text box's control record, are DOS memory blocks. Titles, names, texts, list
// entries and text box lines stay the caller's and are never copied.
//
// This is the model: building, querying, drawing and destroying a dialog, and putting a single
// dialog on the screen and taking it off again. The dialog stack and its modal loop sit on top of
// it and use the records and the show, draw and take-down operations below.
#pragma once

#include <cstdint>

#include "pc/interface/regs.h"
#include "screen/line_editor.h"

constexpr int16_t kDialogSlots = 5;
// Dialog numbers above this are refused with kDialogBadNumber; those from kDialogSlots up to it
// name no slot and are refused with kDialogNotInUse.
constexpr int16_t kDialogHighestNumber = 16;
constexpr int16_t kNoDialog = -1;
constexpr int16_t kNoItem = -1;

// Statuses.
constexpr uint16_t kDialogOk = 0;
constexpr uint16_t kDialogNoFreeSlot = 0x9001;
constexpr uint16_t kDialogNoMemory = 0x9002;
constexpr uint16_t kDialogFull = 0x9004;  // no room for another item (or beyond the text slots)
constexpr uint16_t kDialogNotInUse = 0x9006;
constexpr uint16_t kDialogNoSuchItem = 0x9008;
constexpr uint16_t kDialogNoneOpen = 0x9009;
constexpr uint16_t kDialogAlreadyOpen = 0x900C;
constexpr uint16_t kDialogItemUnavailable = 0x900D;
// A status n of the choice group, pick list or window layer comes back as this plus n.
constexpr uint16_t kDialogLayerError = 0xA000;
constexpr uint16_t kDialogBadNumber = 0xB003;

// Dialog states.
constexpr int8_t kDialogClosed = 0;
constexpr int8_t kDialogShown = 1;
constexpr int8_t kDialogOpening = 2;  // its window is being opened
constexpr int8_t kDialogClosing = -1;

// The installer's action results: negative values close a dialog.
constexpr int16_t kDialogAccepted = -1;
constexpr int16_t kDialogCancelled = -2;  // also the result of a dialog destroyed while shown

// Item kinds.
constexpr uint16_t kItemButton = 1;
constexpr uint16_t kItemList = 4;
constexpr uint16_t kItemTextBox = 5;

// List item flags: either bit makes the list view-only, without a pointer mark.
constexpr uint16_t kListItemViewOnly = 0x0300;

// Text box item flags.
constexpr uint16_t kTextBoxNoCaption = 0x0002;  // the frame shows no name
constexpr uint16_t kTextBoxNoScrollBar = 0x0010;
constexpr uint16_t kTextBoxEnterLeaves = 0x0020;  // otherwise Enter splits the line
constexpr uint16_t kTextBoxEscKeepsEditing = 0x0040;
constexpr uint16_t kTextBoxOverwrite = 0x0100;    // the editor starts with insert off
constexpr uint16_t kTextBoxClampColumn = 0x0800;  // a line move clamps the cursor column
constexpr uint16_t kTextBoxTabStep = 5;

// The choice group style of a dialog on the screen: in a shadowed window, marks computed.
constexpr uint16_t kDialogGroupStyle = 0x0220;

// Actions and close handlers take nothing and return the dialog's new result.
using DialogAction = int16_t (*)();
using DialogCloseHandler = int16_t (*)();

// One text box item's state: the caller's line buffers and the line editor record for them.
struct TextBoxControl {
  int16_t textLeft, textTop;  // first text column and row
  int16_t textRight;          // last text column
  int16_t rowLimit;           // the box's bottom frame row; text rows end above it
  int16_t visible;            // text rows
  char** lines;               // lineCount writable buffers of lineLength + 1 bytes each
  int16_t lineCount, lineLength;
  int16_t current;  // the line being edited
  int16_t top;      // the first visible line
  EditField field;
  uint8_t colour;  // the dialog's colour set
  uint16_t flags;
  uint8_t itemIndex;
  int16_t dialog;
  uint8_t editing;  // nonzero while the text box's lines are being edited
};

struct DialogItem {
  uint16_t kind;
  const char* name;  // also a button's label; items are found by it, exactly
  DialogAction action;
  uint16_t flags;
  int16_t list;             // a list item's pick list
  TextBoxControl* textBox;  // a text box item's control, in textBoxBlock
  pc::FarPtr textBoxBlock;
};

struct DialogText {
  uint8_t row, column;  // absolute screen position
  uint8_t kind;         // always 0: plain text
  const char* text;     // null: an empty slot
};

struct Dialog {
  const char* title;  // null while the slot is free
  uint8_t itemCount;
  int16_t group;
  int16_t window;  // while shown
  DialogItem* items;
  uint16_t flags;
  int16_t below;  // the dialog that was on top when this one was opened
  int16_t result;
  uint8_t colour;
  int8_t state;
  uint8_t left, top, height, width;  // columns left..left+width, rows top..top+height
  DialogCloseHandler closeHandler;
  DialogText* texts;  // null when there are no text slots
  uint16_t textCapacity;
  pc::FarPtr itemBlock, textBlock;  // where items and texts live
};

// Creates a dialog in the first free slot (dialog receives it, or kNoDialog). The rectangle is
// (left, top)-(left + width, top + height); itemCapacity may be 0. A null title counts as an empty
// one, so the slot is in use all the same. Fails with kDialogNoFreeSlot, kDialogNoMemory or
// kDialogLayerError + a choice group status, giving back what it took.
uint16_t DialogCreate(int16_t* dialog, const char* title, uint8_t left, uint8_t top, uint8_t height,
                      uint8_t width, uint8_t itemCapacity, uint8_t colour,
                      DialogCloseHandler closeHandler, uint16_t textCapacity, uint16_t flags);
// Closes a dialog that is on the screen (its result becomes kDialogCancelled first, then whatever
// its close handler answers), frees its group, lists, text box controls, items and texts, and
// frees the slot. The result stays readable.
uint16_t DialogDestroy(int16_t dialog);

// Stores a text at (column, row) relative to the dialog's corner; nothing is drawn. A slot beyond
// the dialog's text slots is refused with kDialogFull.
uint16_t DialogSetText(int16_t dialog, uint16_t slot, uint8_t column, uint8_t row,
                       const char* text);
// Draws the text slot when the dialog is shown.
uint16_t DialogDrawText(int16_t dialog, uint16_t slot);

// Items, placed relative to the dialog's corner. Each gets the first non-blank character of its
// name as hot key and joins the ring of neighbours in creation order: Down and Right go to the
// next item, Up and Left to the previous one. kDialogFull when the dialog holds itemCapacity items
// already; the dialog is then unchanged.
//
// A button's box is exactly its label (which carries its own blanks) inside a raised frame.
uint16_t DialogAddButton(int16_t dialog, const char* label, uint8_t column, uint8_t row,
                         DialogAction action, uint16_t flags);
// A list of entries (null: none) in a width x height box with its name on the top frame line,
// unfocused, and view-only without a pointer mark when flags has kListItemViewOnly.
uint16_t DialogAddList(int16_t dialog, const char* name, uint8_t column, uint8_t row,
                       uint8_t height, uint8_t width, DialogAction action,
                       const char* const* entries, uint16_t flags);
// A text box over the caller's lineCount line buffers; only recorded here, with its line editor
// record filled in (its key hook, notify and completion functions are the text box's to install
// when it is entered). kDialogNoMemory when the control cannot be had.
uint16_t DialogAddTextBox(int16_t dialog, const char* name, uint8_t column, uint8_t row,
                          uint8_t height, uint8_t width, DialogAction action, char** lines,
                          int16_t lineCount, int16_t lineLength, uint16_t flags);

// Replaces the named item's hot keys (unless keys is null) and its neighbours: each non-null name
// becomes the link to that item, or to none when no item has that name; a null name keeps the
// link. A key string of 4 or more is refused and changes nothing, neither keys nor links. Returns
// kDialogOk also for an unknown item and for a refused key string.
uint16_t DialogSetItemKeys(int16_t dialog, const char* name, const char* keys, const char* up,
                           const char* down, const char* left, const char* right);

// Makes row the current row of the named list (kDialogLayerError + the pick list's status when
// it cannot be) and redraws the item when the dialog is shown.
uint16_t DialogSetListRow(int16_t dialog, const char* listName, int16_t row);
// Makes a row of the named list available (flags 0) or unavailable and greyed; nothing is drawn.
uint16_t DialogEnableListRow(int16_t dialog, const char* listName, int16_t row);
uint16_t DialogDisableListRow(int16_t dialog, const char* listName, int16_t row);
// For the three operations above, a name that is not a list item gives kDialogNoSuchItem.

// A button's value is 0, a list's its current row, a text box's its current line; or a status.
uint16_t DialogGetValue(int16_t dialog, const char* name);
// The result of the last action or close handler; readable after DialogDestroy too.
int16_t DialogResult(int16_t dialog);

// The in-use dialog of a number, or null.
Dialog* UsedDialog(int16_t dialog);
// kDialogBadNumber, kDialogNotInUse or kDialogOk; *record is set on kDialogOk.
uint16_t CheckDialog(int16_t dialog, Dialog** record);
// The index of the first item named exactly name, or kNoItem.
int16_t DialogFindItem(const Dialog& d, const char* name);

// Puts a closed dialog on the screen (kDialogAlreadyOpen otherwise): item focus becomes current
// in the group, with first 0, last itemCount - 1 and kDialogGroupStyle, and the dialog is drawn
// from state opening. No stack is involved.
uint16_t DialogShow(int16_t dialog, int16_t focus);
// Draws the dialog: when opening, its window first (then it is shown; a window that cannot be
// opened leaves it closed and answers kDialogLayerError + the window status), then the title on
// the top frame line in the hot-key role, and when shown the choices, each item's contents and
// every text slot.
uint16_t DialogDraw(int16_t dialog);
// Redraws one item: its choice, then its contents.
uint16_t DialogDrawItem(int16_t dialog, int16_t index);
// Takes a shown or opening dialog off the screen: closing while its window is closed (the screen
// under it restored) and its close handler, if any, gives the result; then closed. Returns 1, or
// 0 for a dialog that is closed or already closing, which is left alone.
int16_t DialogTakeDown(int16_t dialog);

// How DialogDestroy closes a dialog that is on the screen. The dialog stack installs its own
// close, which also takes down the dialogs above and keeps the stack in order; with none
// installed (null, the initial state of each machine) the dialog alone is taken down.
using DialogCloser = uint16_t (*)(int16_t dialog);
void SetDialogCloser(DialogCloser closer);

// Draws the visible lines of a text box from the editor's horizontal offset, padded to the text
// width, in a role of its colour set, clipped to its text area.
void TextBoxDrawLines(const TextBoxControl& control, uint8_t role);
