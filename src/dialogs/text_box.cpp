// Entering a text box, and forgetting it once its edit has ended.
#include "dialogs/text_box.h"

#include "crt/module_state.h"
#include "dialogs/choice_group.h"
#include "dialogs/pick_list.h"
#include "dialogs/text_box_state.h"
#include "screen/colours.h"

TextBoxModule& TextBoxes() {
  return crt::ModuleState<TextBoxModule>();
}

void PointFieldAtCurrentLine(TextBoxControl& c) {
  c.field.text = c.lines[c.current];
  c.field.result = c.lines[c.current];
  c.field.row = int16_t(c.textTop + c.current - c.top);
}

void DrawTextBoxScrollBar(const TextBoxControl& c) {
  DrawScrollBar(int16_t(c.textRight + 1), c.textTop, int16_t(c.rowLimit - 1), c.current, c.top,
                c.lineCount, c.lineCount, c.colour);
}

namespace {

// Every line the box may move to, split into or join from is a buffer of the caller's.
bool HasEveryLine(const TextBoxControl& c) {
  if (c.lines == nullptr || c.lineCount <= 0) return false;
  for (int16_t i = 0; i < c.lineCount; ++i)
    if (c.lines[i] == nullptr) return false;
  return true;
}

}  // namespace

int16_t TextBoxEnter(TextBoxControl& c) {
  if (!HasEveryLine(c)) {
    ErrorBeep();
    return kEditRefused;
  }
  TextBoxModule& st = TextBoxes();
  st.active = &c;
  st.pendingEnd = kNoPendingEnd;
  st.blankSeen = false;
  st.exitKeys[kExitKeyEscSlot] = uint8_t((c.flags & kTextBoxEscKeepsEditing) ? kKeyEnter : kKeyEsc);
  EditField& f = c.field;
  f.keyHook = TextBoxExitKey;
  f.notify = TextBoxNotify;
  f.completion = TextBoxCompletion;
  f.doneAttr = f.editAttr = ColourTable[ColourIndex(c.colour, kColourCurrent)];
  PointFieldAtCurrentLine(c);
  // Drawn before the editor starts, which leaves the write position on its cursor.
  TextBoxDrawLines(c, kColourCurrent);
  if ((c.flags & kTextBoxNoScrollBar) == 0) DrawTextBoxScrollBar(c);
  const int16_t started = EditFieldStart(&f);
  if (started != kEditGoesOn) {
    st.active = nullptr;
    if (const Dialog* d = UsedDialog(c.dialog)) ChoiceDraw(d->group, c.itemIndex, 0);
    TextBoxDrawLines(c, kColourNormal);
    ErrorBeep();
    return started;
  }
  c.editing = 1;
  return kEditGoesOn;
}

bool TextBoxTakeLeft(int16_t* dialog, int16_t* item) {
  TextBoxModule& st = TextBoxes();
  if (st.active == nullptr || EditFieldActive()) return false;
  *dialog = st.active->dialog;
  *item = st.active->itemIndex;
  st.active->editing = 0;
  st.active = nullptr;
  return true;
}

void TextBoxEndEdit() {
  if (EditFieldActive()) EditFieldKey(kEditAccepted);
  int16_t dialog = kNoDialog;
  int16_t item = kNoItem;
  TextBoxTakeLeft(&dialog, &item);
}
