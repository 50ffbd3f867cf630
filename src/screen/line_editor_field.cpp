// The record form of an edit: the current field, how its edit ends and what it gets back.
#include <cstring>

#include "screen/input.h"
#include "screen/line_editor.h"
#include "screen/line_editor_state.h"

namespace {

bool EndsTheEdit(int16_t code) {
  return code > 0 || code == kEditAccepted || code == kEditCancelled;
}

// The trimmed text has at most L characters, so with its terminator it fits the length bytes the
// owner provides.
void StoreResult(EditField* field) {
  if (!field->result) return;
  const char* text = EditBuffer();
  const size_t count = strnlen(text, size_t(line_editor::State().last));
  memcpy(field->result, text, count);
  field->result[count] = '\0';
}

}  // namespace

int16_t EditFieldStart(EditField* field) {
  if (!field) return kEditRefused;
  const int16_t answer =
      EditStart(field->row, field->col, field->width, field->text, field->accept, field->keyHook,
                field->translate, field->insert, field->cursor, field->notify, field->length,
                field->doneAttr, field->editAttr, field->tabStep, field->scroll);
  if (answer == kEditGoesOn) line_editor::State().field = field;
  return answer;
}

int16_t EditFieldKey(int16_t code) {
  line_editor::EditorState& state = line_editor::State();
  EditField* field = state.field;
  if (!field) return kEditRefused;
  const int16_t end = EndsTheEdit(code) ? code : EditKey(GetEventKey());
  if (!EndsTheEdit(end)) return end;

  state.field = nullptr;
  field->resultCode = end;
  if (end == kEditCancelled) {
    if (state.active) line_editor::Cancel();
  } else {
    if (state.active) line_editor::Finish();
    StoreResult(field);
  }
  if (field->completion && field->completion(field) != 0) state.field = field;
  return end;
}

int16_t EditFieldActive() {
  return line_editor::State().field ? 1 : 0;
}
