// How a text box answers its line editor: the exit keys, the notify events (sideways scrolling,
// refusals, joining lines, the cursor running off the line, word motion) and the completion that
// moves between lines, splits them, pages, asks for help or leaves the box.
#include <cstring>

#include "dialogs/choice_group.h"
#include "dialogs/dialog_model.h"
#include "dialogs/dialog_stack.h"
#include "dialogs/dialog_stack_state.h"
#include "dialogs/text_box.h"
#include "dialogs/text_box_state.h"
#include "dosutil/system_services.h"
#include "screen/colours.h"
#include "screen/input.h"

namespace {

// How many characters of a line buffer hold text: the count up to its last non-blank one.
int16_t TextLength(const char* text, int16_t limit) {
  int16_t n = int16_t(strnlen(text, size_t(MaxInt(limit, 0))));
  while (n > 0 && text[n - 1] == ' ') --n;
  return n;
}

bool IsBlankLine(const char* text, int16_t limit) {
  return TextLength(text, limit) == 0;
}

// Copies count characters of from into line i, terminated; both are the caller's buffers of at
// least lineLength + 1 bytes.
void SetLine(TextBoxControl& c, int16_t i, const char* from, int16_t count) {
  count = ClampInt(count, 0, c.lineLength);
  memmove(c.lines[i], from, size_t(count));
  c.lines[i][count] = '\0';
}

void CopyLine(TextBoxControl& c, int16_t to, int16_t from) {
  SetLine(c, to, c.lines[from], int16_t(strnlen(c.lines[from], size_t(c.lineLength))));
}

// Takes line i out: the lines below move up a place and the last line is left empty.
void RemoveLine(TextBoxControl& c, int16_t i) {
  for (int16_t k = i; k + 1 < c.lineCount; ++k) CopyLine(c, k, int16_t(k + 1));
  c.lines[c.lineCount - 1][0] = '\0';
}

// Del at the end of the text pulls the next line up to the cursor, as far as the editable
// positions left (room) reach. A next line too long for the room keeps the rest instead of losing
// it; only a line taken over whole is removed. The current line's buffer takes the joined text at
// once, so that Esc cannot bring back a text whose next line is already gone.
int16_t JoinNextLine(TextBoxControl& c, int16_t room) {
  if (GetEventKey() != kKeyDel || c.current + 1 >= c.lineCount) return 0;
  char* next = c.lines[c.current + 1];
  const int16_t length = TextLength(next, c.lineLength);
  const int16_t taken = MinInt(length, MaxInt(room, 0));
  if (length > 0 && taken == 0) return 0;

  if (taken > 0) {
    const char saved = next[taken];
    next[taken] = '\0';
    EditPutText(next);
    next[taken] = saved;
  }
  const char* joined = EditBuffer();
  SetLine(c, c.current, joined, TextLength(joined, int16_t(c.lineLength - 1)));
  if (taken == length) {
    RemoveLine(c, int16_t(c.current + 1));
  } else {
    SetLine(c, int16_t(c.current + 1), next + taken, int16_t(length - taken));
  }
  TextBoxDrawLines(c, kColourCurrent);
  return 1;
}

int16_t WordMotion(TextBoxModule& st, int16_t value) {
  if (value == 0) {
    st.blankSeen = false;
    return 0;
  }
  if (value == ' ' || (value >= '\t' && value <= '\r')) {
    st.blankSeen = true;
    return 1;
  }
  return st.blankSeen ? 0 : 1;
}

// The line that becomes current after a move, and where the cursor goes on it.
struct Move {
  int16_t line;
  int16_t cursor;
  bool resetScroll = false;
};

int16_t LastLine(const TextBoxControl& c) {
  return int16_t(c.lineCount - 1);
}

// Enter without kTextBoxEnterLeaves: the text after the cursor opens a new line below, which
// needs the last line to be free (empty or blank); the lines below the current one move down.
void SplitLine(TextBoxControl& c, int16_t cursor) {
  if (c.current >= LastLine(c) || !IsBlankLine(c.lines[LastLine(c)], c.lineLength)) {
    ErrorBeep();
    return;
  }
  for (int16_t k = LastLine(c); k > c.current + 1; --k) CopyLine(c, k, int16_t(k - 1));
  char* line = c.lines[c.current];
  const int16_t length = int16_t(strnlen(line, size_t(c.lineLength)));
  const int16_t cut = ClampInt(cursor, 0, length);
  SetLine(c, int16_t(c.current + 1), line + cut, int16_t(length - cut));
  line[cut] = '\0';
}

// Makes the move, keeps the current line in view and restarts the editor there.
int16_t Continue(TextBoxControl& c, const Move& move) {
  c.current = ClampInt(move.line, 0, LastLine(c));
  if (c.current < c.top) c.top = c.current;
  if (c.current >= c.top + c.visible) c.top = int16_t(c.current - c.visible + 1);

  EditField& f = c.field;
  f.insert = uint8_t(EditInsertMode());
  int16_t cursor = ClampInt(move.cursor, 0, int16_t(c.lineLength - 1));
  if (c.flags & kTextBoxClampColumn)
    cursor = MinInt(cursor, int16_t(strnlen(c.lines[c.current], size_t(c.lineLength))));
  f.cursor = uint8_t(cursor);
  if (move.resetScroll) f.scroll = 0;
  f.scroll = ClampInt(f.scroll, 0, MaxInt(int16_t(c.lineLength - f.width), 0));
  PointFieldAtCurrentLine(c);

  TextBoxDrawLines(c, kColourCurrent);
  if ((c.flags & kTextBoxNoScrollBar) == 0) DrawTextBoxScrollBar(c);
  EditFieldStart(&f);
  return 1;
}

// Leaves the box: its frame comes back without the scroll bar, and its lines in the normal role
// while its dialog is the one on top. The dialog loop calls the item's action next.
int16_t Leave(TextBoxControl& c, uint8_t escapeUsed) {
  SetDialogEscapeUsed(escapeUsed);
  c.editing = 0;
  const Dialog* d = UsedDialog(c.dialog);
  if (d == nullptr) return 0;
  ChoiceDraw(d->group, c.itemIndex, 0);
  if (ChoiceIsUnavailable(d->group, c.itemIndex) == 0 && DialogTop() == c.dialog)
    TextBoxDrawLines(c, kColourNormal);
  return 0;
}

}  // namespace

int16_t TextBoxExitKey(KeyCode key) {
  const uint8_t k = uint8_t(key & 0xFF);
  if (k == 0) return 0;
  for (const uint8_t* exit = TextBoxes().exitKeys; *exit != 0; ++exit)
    if (*exit == k) return k;
  return 0;
}

int16_t TextBoxNotify(int16_t code, int16_t value) {
  TextBoxModule& st = TextBoxes();
  TextBoxControl* c = st.active;
  if (c == nullptr) return 0;
  switch (code) {
    case kNotifyScrolled:
      c->field.scroll = int16_t(c->field.scroll + value);
      TextBoxDrawLines(*c, kColourCurrent);
      return 0;
    case kNotifyFull:
      ErrorBeep();
      return 1;
    case kNotifyDeleteAtEnd:
      return JoinNextLine(*c, value);
    case kNotifyBeforeStart:
      st.pendingEnd = kEndBeforeStart;
      return kEditAccepted;
    case kNotifyPastEnd:
      st.pendingEnd = kEndPastEnd;
      return kEditAccepted;
    case kNotifyWordLeft:
    case kNotifyWordRight:
      return WordMotion(st, value);
    default:
      return 0;
  }
}

int16_t TextBoxCompletion(EditField* field) {
  auto* c = static_cast<TextBoxControl*>(field->owner);
  TextBoxModule& st = TextBoxes();
  int16_t code = field->resultCode;
  // A boundary answer ends the edit as accepted, or as the word motion's own ending when it came
  // from Ctrl-Left or Ctrl-Right; either way the notify handler has said where the cursor went.
  if ((code == kEditAccepted || code == kEditEndedByWordMotion) && st.pendingEnd != kNoPendingEnd)
    code = st.pendingEnd;
  st.pendingEnd = kNoPendingEnd;

  const int16_t cursor = EditCursor();
  const int16_t last = LastLine(*c);
  const int16_t current = c->current;
  switch (code) {
    case kKeyF1:
      DialogHelpFor(c->dialog, c->itemIndex);
      return Continue(*c, {current, cursor});
    case kKeyUp:
      return Continue(*c, {int16_t(current > 0 ? current - 1 : current), cursor});
    case kEndBeforeStart:
      if (current == 0) return Continue(*c, {current, cursor});
      return Continue(*c, {int16_t(current - 1), TextLength(c->lines[current - 1], c->lineLength)});
    case kKeyDown:
      return Continue(*c, {int16_t(current < last ? current + 1 : current), cursor});
    case kEndPastEnd:
      if (current == last) return Continue(*c, {current, cursor});
      return Continue(*c, {int16_t(current + 1), 0});
    case kKeyPgUp:
      if (current > c->visible) return Continue(*c, {int16_t(current - c->visible), cursor});
      c->top = 0;
      return Continue(*c, {0, cursor});
    case kKeyPgDn:
      if (current + c->visible > c->lineCount - c->visible - 1) return Continue(*c, {last, cursor});
      return Continue(*c, {int16_t(current + c->visible), cursor});
    case kKeyCtrlPgUp:
      c->top = 0;
      return Continue(*c, {0, 0, true});
    case kKeyCtrlPgDn:
      return Continue(*c, {last, 0, true});
    case kKeyEnter:
      if (c->flags & kTextBoxEnterLeaves) return Leave(*c, 0);
      SplitLine(*c, cursor);
      if (current == last) return Continue(*c, {current, cursor});
      return Continue(*c, {int16_t(current + 1), 0});
    case kKeyEsc:
    case kEditCancelled:
      return Leave(*c, 1);
    default:
      return Leave(*c, 0);
  }
}
