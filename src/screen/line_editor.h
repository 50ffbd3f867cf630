// Edits one line of text in place on the screen, one key at a time. The text lives in one edit
// buffer shared by all edits, is scrolled sideways inside the visible width and ends when the
// user accepts (Enter) or cancels (Esc) or a callback says so. One edit is active at a time;
// starting another cancels it. The record form (EditField) lets a caller describe a field once
// and get the final text back in its own buffer.
//
// While an edit runs the buffer holds the text padded with blanks to the length given at start;
// index 255 is always a terminator. Of the length's positions the last is the slot after the
// last editable one (L = length - 1 editable positions), where the cursor may rest.
#pragma once

#include <cstdint>

#include "screen/cursor.h"
#include "screen/key_codes.h"

constexpr int kEditBufferSize = 256;
constexpr int16_t kEditMinLength = 2;
constexpr int16_t kEditMaxLength = kEditBufferSize - 1;
constexpr int16_t kEditMinWidth = 1;

// Answers of EditStart and EditKey, and result codes of EditField. A callback may end an edit with
// any other nonzero value, which is passed on as it stands.
constexpr int16_t kEditGoesOn = 0;
constexpr int16_t kEditAccepted = -1;
constexpr int16_t kEditRefused = -2;  // bad EditStart arguments, or no edit to take the key
constexpr int16_t kEditCancelled = -3;
// What Ctrl-Left and Ctrl-Right answer when the caller's notify ends the edit at a boundary.
constexpr int16_t kEditEndedByWordMotion = 1;

// Codes of the notify callback; the value each call carries is given with it.
constexpr int16_t kNotifyScrolled = 1;     // the first shown index moved by value (signed)
constexpr int16_t kNotifyFull = 2;         // insert into a full field; value: the character that
                                           // would fall off; nonzero refuses the key
constexpr int16_t kNotifyDeleteAtEnd = 3;  // Del at or past the end of the text; value: positions
                                           // from the cursor to L; nonzero: the caller changed the
                                           // text (EditPutText) and the field is redrawn
constexpr int16_t kNotifyBeforeStart = 4;  // a move before index 0; value: the key
constexpr int16_t kNotifyPastEnd = 5;      // a move or key past the last position; value: the key
constexpr int16_t kNotifyWordLeft = 6;     // word motion: value 0 starts one, else the character
constexpr int16_t kNotifyWordRight = 7;    // under the cursor; 1 moves on, 0 stops

// Keys the editor knows besides those of key_codes.h.
constexpr KeyCode kEditClearKey = 11;    // Ctrl-K: blank the whole field
constexpr KeyCode kEditRestoreKey = 21;  // Ctrl-U: back to the initial text

// Cursor shapes that show the mode.
constexpr uint16_t kInsertCursorShape = kUnderlineCursorShape;
constexpr uint16_t kOverwriteCursorShape = 0x0205;

// Callbacks; a null one selects the default given with it.
// Nonzero when key may be typed into the text. Default: printable, 32-126.
using EditAcceptFunc = int16_t (*)(KeyCode key);
// 0 lets the editor handle key; anything else ends (accepts) the edit with that value. Default: 0.
using EditKeyHookFunc = int16_t (*)(KeyCode key);
// The key to use instead of key. Default: key unchanged.
using EditTranslateFunc = KeyCode (*)(KeyCode key);
// Told of the events above; the answer steers the editor. Default: 0, except that word motion
// moves at most kDefaultWordMotion characters.
using EditNotifyFunc = int16_t (*)(int16_t code, int16_t value);

constexpr int16_t kDefaultWordMotion = 5;

struct EditField;
// Called with the record once its edit has ended; nonzero makes the record current again.
using EditCompletionFunc = int16_t (*)(EditField* field);

// A field described once by its owner, who keeps it alive while it is current. The editor fills
// in resultCode and, when the edit is accepted, the text in result (at least length bytes).
struct EditField {
  int16_t row = 0;
  int16_t col = 0;
  int16_t length = 0;
  int16_t width = 0;
  int16_t scroll = 0;
  const char* text = nullptr;
  uint16_t tabStep = 0;
  EditAcceptFunc accept = nullptr;
  EditKeyHookFunc keyHook = nullptr;
  EditTranslateFunc translate = nullptr;
  EditNotifyFunc notify = nullptr;
  EditCompletionFunc completion = nullptr;
  uint8_t insert = 0;
  uint8_t cursor = 0;
  uint8_t doneAttr = 0;
  uint8_t editAttr = 0;
  char* result = nullptr;
  void* owner = nullptr;  // the caller's; the editor never touches it
  int16_t resultCode = 0;
};

// Starts editing text (null: an empty field) at (row, col), width columns wide (1-80, at most
// length), with length - 1 editable positions (length 2-255). insert selects insert (nonzero) or
// overwrite mode, cursor and scroll the starting index and first shown index, tabStep the Tab
// columns (0: Tab is an ordinary key). Returns 0, or kEditRefused (leaving a running edit alone).
// text is kept, not copied: Esc and Ctrl-U read it again.
int16_t EditStart(int16_t row, int16_t col, int16_t width, const char* text, EditAcceptFunc accept,
                  EditKeyHookFunc keyHook, EditTranslateFunc translate, int16_t insert,
                  int16_t cursor, EditNotifyFunc notify, int16_t length, uint8_t doneAttr,
                  uint8_t editAttr, uint16_t tabStep, int16_t scroll);

// Hands one key (its low 8 bits) to the edit. Returns kEditGoesOn while the edit goes on,
// kEditAccepted, kEditCancelled, a callback's ending value, or kEditRefused with no edit active.
int16_t EditKey(KeyCode key);

// EditStart from the record's contents; on success the record becomes the current field.
int16_t EditFieldStart(EditField* field);
// Ends or feeds the current field's edit: a code above 0, kEditAccepted or kEditCancelled ends it
// that way; any other code passes the current input event's key to EditKey. When the edit ends,
// the record stops being current, gets the result code (and the text, unless cancelled), and its
// completion function is asked whether to keep it current. Returns how the edit ended (or goes
// on), or kEditRefused without a current field.
int16_t EditFieldKey(int16_t code);
int16_t EditFieldActive();

// The edit buffer once the edit has ended, null while it runs.
const char* EditResult();
// The edit buffer at any time.
char* EditBuffer();
int16_t EditCursor();
// Moves the cursor index into 0..L-1; the screen is not updated.
void EditSetCursor(int16_t index);
int16_t EditInsertMode();
// Writes text over the buffer from the mark (the cursor as of the last redraw), as far as the
// editable positions reach, redraws the field and puts the cursor at the mark. Ignored while no
// edit is active.
void EditPutText(const char* text);
