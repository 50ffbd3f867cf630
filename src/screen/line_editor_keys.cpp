// What each key does to the running edit. Every handler leaves the cursor within 0..L and the
// buffer's editable positions free of terminators, so the redraw and the word motion never meet
// a hole in the text.
#include <cstring>

#include "screen/direct_output.h"
#include "screen/line_editor.h"
#include "screen/line_editor_state.h"

namespace line_editor {

namespace {

constexpr KeyCode kKeyLowByte = 0x00FF;

int16_t CharAt(int16_t index) {
  return int16_t(uint8_t(State().buffer[index]));
}

int16_t MoveLeft() {
  EditorState& state = State();
  if (state.cursor == 0) return BoundaryAnswer(state.notify(kNotifyBeforeStart, kKeyLeft));
  --state.cursor;
  Settle();
  return kEditGoesOn;
}

int16_t MoveRight() {
  EditorState& state = State();
  if (state.cursor >= state.last) return BoundaryAnswer(state.notify(kNotifyPastEnd, kKeyRight));
  ++state.cursor;
  Settle();
  return kEditGoesOn;
}

int16_t MoveTo(int16_t index) {
  State().cursor = index;
  Settle();
  return kEditGoesOn;
}

// Closes the text up over the character at the cursor. At or past the end of the text there is
// nothing to close up: the caller may join text on (EditPutText) and says so with a nonzero
// answer. True when the field was redrawn.
bool DeleteAtCursor() {
  EditorState& state = State();
  const int16_t length = CountText();
  if (length > state.cursor) {
    char* at = state.buffer + state.cursor;
    memmove(at, at + 1, size_t(length - state.cursor - 1));
    state.buffer[length - 1] = char(kBlankChar);
    Settle();
    return true;
  }
  if (state.notify(kNotifyDeleteAtEnd, int16_t(state.last - state.cursor)) == 0) return false;
  Settle();
  return true;
}

// From the resting slot after the last editable position, and in overwrite mode, the character
// before the cursor is blanked in place; in insert mode the text closes up over it.
int16_t Backspace() {
  EditorState& state = State();
  if (state.cursor == 0) return BoundaryAnswer(state.notify(kNotifyBeforeStart, kKeyBackspace));
  const bool fromEnd = state.cursor >= state.last;
  --state.cursor;
  if (fromEnd || !state.insert) {
    state.buffer[state.cursor] = char(kBlankChar);
    Settle();
  } else if (!DeleteAtCursor()) {
    // The cursor has moved even when nothing was deleted.
    Settle();
  }
  return kEditGoesOn;
}

// Blanks the editable positions from `from` on and puts the cursor there.
int16_t BlankFrom(int16_t from) {
  EditorState& state = State();
  if (from < state.last) memset(state.buffer + from, kBlankChar, size_t(state.last - from));
  return MoveTo(from);
}

int16_t TabForward() {
  EditorState& state = State();
  const int step = state.tabStep;
  const int next = (state.cursor / step + 1) * step;
  if (next >= state.last - 1) {
    state.cursor = int16_t(state.last - 1);
    if (state.notify(kNotifyPastEnd, kKeyTab) == kEditAccepted) {
      Finish();
      return kEditAccepted;
    }
  } else {
    state.cursor = int16_t(next);
  }
  Settle();
  return kEditGoesOn;
}

int16_t TabBack() {
  EditorState& state = State();
  const int step = state.tabStep;
  const int cursor = state.cursor;
  const int previous = cursor % step == 0 ? (cursor / step - 1) * step : (cursor / step) * step;
  if (previous < 0) {
    state.cursor = 0;
    if (state.notify(kNotifyBeforeStart, kKeyShiftTab) == kEditAccepted) {
      Finish();
      return kEditAccepted;
    }
  } else {
    state.cursor = int16_t(previous);
  }
  Settle();
  return kEditGoesOn;
}

// Word motion asks notify, character by character, whether to go on. At the end of the field the
// caller may end the edit; if it does not, the motion stops there, since asking again about the
// same character could go on forever.
int16_t WordLeft() {
  EditorState& state = State();
  state.notify(kNotifyWordLeft, 0);
  while (state.notify(kNotifyWordLeft, CharAt(state.cursor)) != 0) {
    if (state.cursor > 0) {
      --state.cursor;
      continue;
    }
    if (state.notify(kNotifyBeforeStart, kKeyCtrlLeft) != 0) {
      Finish();
      return kEditEndedByWordMotion;
    }
    break;
  }
  Settle();
  return kEditGoesOn;
}

int16_t WordRight() {
  EditorState& state = State();
  state.notify(kNotifyWordLeft, 0);
  while (state.notify(kNotifyWordRight, CharAt(state.cursor)) != 0) {
    if (state.cursor < state.last - 1) {
      ++state.cursor;
      continue;
    }
    if (state.notify(kNotifyPastEnd, kKeyCtrlRight) != 0) {
      Finish();
      return kEditEndedByWordMotion;
    }
    break;
  }
  Settle();
  return kEditGoesOn;
}

// A key that goes into the text. In insert mode the text from the cursor moves right and its last
// editable character falls off, unless notify refuses that for a full field.
int16_t TypeKey(KeyCode key) {
  EditorState& state = State();
  if (state.accept(key) == 0) return kEditGoesOn;
  if (state.cursor >= state.last) return BoundaryAnswer(state.notify(kNotifyPastEnd, int16_t(key)));
  char* at = state.buffer + state.cursor;
  if (state.insert) {
    if (CountText() == state.last &&
        state.notify(kNotifyFull, CharAt(int16_t(state.last - 1))) != 0) {
      return kEditGoesOn;
    }
    memmove(at + 1, at, size_t(state.last - 1 - state.cursor));
  }
  *at = char(key);
  ++state.cursor;
  Settle();
  return kEditGoesOn;
}

}  // namespace

}  // namespace line_editor

int16_t EditKey(KeyCode key) {
  using namespace line_editor;
  EditorState& state = State();
  if (!state.active) return kEditRefused;
  key &= kKeyLowByte;
  if (key == 0) return kEditGoesOn;
  const KeyCode k = state.translate(key) & kKeyLowByte;
  const int16_t hooked = state.keyHook(k);
  if (hooked != 0) {
    Finish();
    return hooked;
  }
  switch (k) {
    case 0:
      return kEditGoesOn;
    case kKeyEnter:
      Finish();
      return kEditAccepted;
    case kKeyEsc:
      Cancel();
      return kEditCancelled;
    case kKeyLeft:
      return MoveLeft();
    case kKeyRight:
      return MoveRight();
    case kKeyHome:
      return MoveTo(0);
    case kKeyEnd:
      return MoveTo(CountText());
    case kKeyIns:
      state.insert = !state.insert;
      ShowMode();
      return kEditGoesOn;
    case kKeyBackspace:
      return Backspace();
    case kKeyDel:
      DeleteAtCursor();
      return kEditGoesOn;
    case kEditClearKey:
      return BlankFrom(0);
    case kKeyCtrlEnd:
      return BlankFrom(state.cursor);
    case kEditRestoreKey:
      state.mark = 0;
      ReloadInitialText();
      return kEditGoesOn;
    case kKeyTab:
      if (state.tabStep != 0) return TabForward();
      break;
    case kKeyShiftTab:
      return state.tabStep != 0 ? TabBack() : kEditGoesOn;
    case kKeyCtrlLeft:
      return WordLeft();
    case kKeyCtrlRight:
      return WordRight();
    default:
      break;
  }
  return TypeKey(k);
}
