#include "screen/line_editor.h"

#include <cstring>

#include "crt/module_state.h"
#include "dosutil/system_services.h"
#include "screen/cursor.h"
#include "screen/direct_output.h"
#include "screen/line_editor_state.h"

namespace line_editor {

namespace {

int16_t DefaultAccept(KeyCode key) {
  return int16_t(IsPrintable(key));
}

int16_t DefaultKeyHook(KeyCode) {
  return 0;
}

KeyCode DefaultTranslate(KeyCode key) {
  return key;
}

// Word motion asks once per character whether to go on; a fresh motion (value 0) gets a budget of
// kDefaultWordMotion characters, whatever they are.
int16_t DefaultNotify(int16_t code, int16_t value) {
  if (code != kNotifyWordLeft && code != kNotifyWordRight) return 0;
  EditorState& state = State();
  if (value == 0) {
    state.wordMotionLeft = kDefaultWordMotion;
    return 0;
  }
  if (state.wordMotionLeft <= 0) return 0;
  --state.wordMotionLeft;
  return 1;
}

// The visible part of the text: up to width characters from the first shown index, all in attr.
// The editor never puts a terminator before the length given at start, but EditBuffer is the
// caller's to write, so the width is blanked past one rather than left showing stale cells.
void Redraw(uint8_t attr) {
  const EditorState& state = State();
  char shown[kScreenColumns + 1] = {};
  const char* from = state.buffer + state.scroll;
  const size_t count = strnlen(from, size_t(state.width));
  memcpy(shown, from, count);
  SetPos(state.row, state.col);
  PutStrAttr(shown, attr);
  RepeatChar(kBlankChar, uint16_t(state.width - int16_t(count)), attr);
}

// Fills the editable positions with up to L characters of text and blanks behind them; the slot
// at L stays a blank and the terminator stays at the length given at start.
void LoadText(const char* text) {
  EditorState& state = State();
  const size_t count = text ? strnlen(text, size_t(state.last)) : 0;
  // memmove: a caller may hand the edit buffer itself back as the text.
  if (count > 0) memmove(state.buffer, text, count);
  memset(state.buffer + count, kBlankChar, size_t(state.length) - count);
  state.buffer[state.length] = '\0';
  state.buffer[kEditBufferSize - 1] = '\0';
}

void CutTrailingBlanks() {
  EditorState& state = State();
  state.buffer[CountText()] = '\0';
}

void End() {
  CutTrailingBlanks();
  State().active = false;
  RestoreCursor();
}

}  // namespace

EditorState& State() {
  return crt::ModuleState<EditorState>();
}

int16_t CountText() {
  const EditorState& state = State();
  int16_t count = state.last;
  while (count > 0 && state.buffer[count - 1] == char(kBlankChar)) --count;
  return count;
}

void Settle() {
  EditorState& state = State();
  state.mark = state.cursor;
  int16_t scroll = state.scroll;
  if (state.cursor < scroll) {
    scroll = state.cursor;
  } else if (state.cursor >= scroll + state.width) {
    scroll = int16_t(state.cursor - state.width + 1);
  }
  if (scroll != state.scroll) {
    state.notify(kNotifyScrolled, int16_t(scroll - state.scroll));
    state.scroll = scroll;
  }
  Redraw(state.editAttr);
  const int16_t col = int16_t(state.col + MinInt(state.cursor - state.scroll, state.width - 1));
  SetPos(state.row, col);
  SetCursorPos(uint8_t(state.row), uint8_t(col));
}

void ShowMode() {
  CursorOff();
  SetCursorShape(State().insert ? kInsertCursorShape : kOverwriteCursorShape);
  CursorOn();
}

void ReloadInitialText() {
  LoadText(State().initialText);
  Settle();
}

void Finish() {
  Redraw(State().doneAttr);
  End();
}

void Cancel() {
  EditorState& state = State();
  ReloadInitialText();
  state.mark = 0;
  Redraw(state.doneAttr);
  End();
}

int16_t BoundaryAnswer(int16_t answer) {
  if (answer == kEditAccepted || answer > 0) {
    Finish();
  } else if (answer == kEditCancelled) {
    Cancel();
  }
  return answer;
}

}  // namespace line_editor

using line_editor::EditorState;
using line_editor::State;

int16_t EditStart(int16_t row, int16_t col, int16_t width, const char* text, EditAcceptFunc accept,
                  EditKeyHookFunc keyHook, EditTranslateFunc translate, int16_t insert,
                  int16_t cursor, EditNotifyFunc notify, int16_t length, uint8_t doneAttr,
                  uint8_t editAttr, uint16_t tabStep, int16_t scroll) {
  if (width < kEditMinWidth || width > kScreenColumns || length < kEditMinLength ||
      length > kEditMaxLength) {
    return kEditRefused;
  }
  EditorState& state = State();
  if (state.active) line_editor::Cancel();
  // A record stays current only for the edit started from it.
  state.field = nullptr;
  state.active = true;

  state.row = row;
  state.col = col;
  state.length = length;
  state.last = int16_t(length - 1);
  state.width = MinInt(width, length);
  state.accept = accept ? accept : line_editor::DefaultAccept;
  state.keyHook = keyHook ? keyHook : line_editor::DefaultKeyHook;
  state.translate = translate ? translate : line_editor::DefaultTranslate;
  state.notify = notify ? notify : line_editor::DefaultNotify;
  state.doneAttr = doneAttr;
  state.editAttr = editAttr;
  state.tabStep = tabStep;
  state.scroll = ClampInt(scroll, 0, int16_t(length - state.width));
  state.cursor = ClampInt(cursor, 0, state.last);
  state.mark = state.cursor;

  SaveCursor();
  CursorOff();
  state.initialText = text;
  line_editor::ReloadInitialText();

  state.insert = insert != 0;
  line_editor::ShowMode();
  return kEditGoesOn;
}

const char* EditResult() {
  EditorState& state = State();
  return state.active ? nullptr : state.buffer;
}

char* EditBuffer() {
  return State().buffer;
}

int16_t EditCursor() {
  return State().cursor;
}

void EditSetCursor(int16_t index) {
  EditorState& state = State();
  state.cursor = ClampInt(index, 0, int16_t(state.last - 1));
}

int16_t EditInsertMode() {
  return State().insert ? 1 : 0;
}

void EditPutText(const char* text) {
  EditorState& state = State();
  if (!state.active) return;
  const size_t room = size_t(state.last - state.mark);
  const size_t count = text ? strnlen(text, room) : 0;
  if (count > 0) memcpy(state.buffer + state.mark, text, count);
  CursorOff();
  state.cursor = state.mark;
  line_editor::Settle();
  CursorOn();
}
