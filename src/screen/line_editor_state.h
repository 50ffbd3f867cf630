// The one edit's state and the steps shared by the start, the keys and the record form. Only the
// editor's own sources include this.
#pragma once

#include <cstdint>

#include "screen/line_editor.h"

namespace line_editor {

struct EditorState {
  // Positions 0..L-1 are editable; index L is the resting place after them and
  // buffer[kEditBufferSize - 1] is always 0.
  char buffer[kEditBufferSize] = {};
  bool active = false;
  int16_t row = 0;
  int16_t col = 0;
  int16_t width = 0;  // visible columns, never more than length
  int16_t length = 0;
  int16_t last = 0;    // L
  int16_t cursor = 0;  // 0..L
  int16_t mark = 0;
  int16_t scroll = 0;  // first shown index
  bool insert = true;
  uint8_t editAttr = 0;
  uint8_t doneAttr = 0;
  uint16_t tabStep = 0;
  const char* initialText = nullptr;
  EditAcceptFunc accept = nullptr;
  EditKeyHookFunc keyHook = nullptr;
  EditTranslateFunc translate = nullptr;
  EditNotifyFunc notify = nullptr;
  int16_t wordMotionLeft = 0;  // the default notify's budget for the running word motion
  EditField* field = nullptr;  // the current record, if the edit came from one
};

EditorState& State();

// The text length: the count of characters up to the last non-blank one among the editable
// positions. It is always counted afresh, so no key can act on a stale length.
int16_t CountText();
// Keeps the cursor visible (telling notify of a scroll), redraws in the editing attribute and puts
// the write position and the hardware cursor on the cursor.
void Settle();
// Shows the cursor in the shape of the current mode.
void ShowMode();
// Blanks the editable positions and fills them from the initial text, then settles.
void ReloadInitialText();
// Accept and cancel: both leave the trimmed text in the buffer, drawn in the done attribute, and
// restore the cursor the edit found.
void Finish();
void Cancel();
// Finishes on -1 or a positive answer, cancels on -3; returns the answer in every case.
int16_t BoundaryAnswer(int16_t answer);

}  // namespace line_editor
