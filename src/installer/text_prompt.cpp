#include "installer/text_prompt.h"

#include <cstring>

#include "crt/module_state.h"
#include "dialogs/dialog_model.h"
#include "dialogs/dialog_stack.h"
#include "dialogs/text_box.h"
#include "installer/installer_settings.h"
#include "installer/installer_utils.h"

namespace {

constexpr uint8_t kPromptLeft = 3;
constexpr uint8_t kPromptWidth = 72;
constexpr uint8_t kItemCapacity = 2;
constexpr uint16_t kDialogFlags = 0;
// The dialog is centred in the rows above the product notice.
constexpr int16_t kRowsAboveNotice = 24;
// Rows besides the explanation lines: the frame, the field box and the help line.
constexpr int16_t kFixedRows = 8;
// Texts besides the explanation lines: the label and the help line.
constexpr uint16_t kLabelSlot = 0;
constexpr uint16_t kHelpSlot = 1;
constexpr uint16_t kFirstLineSlot = 2;
constexpr int16_t kFirstLineRow = 2;
constexpr int16_t kFieldRowBelowLines = 3;
// A one-line box: its top frame row and the text row; the frame adds a column on each side.
constexpr uint8_t kFieldBoxHeight = 2;
constexpr int16_t kFieldBoxFrame = 2;
constexpr int16_t kFieldLines = 1;

constexpr const char* kFieldName = "TEXTBOX";
// DialogSetFocus enters the field at once, as if the user had chosen it.
constexpr int16_t kEnterField = 1;
// An action value that keeps the dialog open.
constexpr int16_t kStayOpen = 0;
// The Enter key drawn as a left arrow, a line and a corner.
constexpr const char* kHelpLine =
    "Type your answer and press 'Enter' (\x11\xC4\xD9). Press the 'Esc' key to exit.";

// While the dialog runs, the field action needs what the prompt was given.
struct TextPromptState {
  int16_t dialog = kNoDialog;
  TextValidator validator = nullptr;
  char* lines[kFieldLines] = {};
};

TextPromptState& State() {
  return crt::ModuleState<TextPromptState>();
}

int16_t CountLines(const char* const* lines) {
  int16_t n = 0;
  while (lines && lines[n]) ++n;
  return n;
}

int16_t FieldAction() {
  TextPromptState& state = State();
  if (DialogEscapeUsed()) return DialogCancelAction();
  if (!state.validator) return DialogAcceptAction();
  const int16_t answer = state.validator(state.lines[0]);
  switch (answer) {
    case kValidatorRefuse:
      DialogSetFocus(state.dialog, kFieldName, kEnterField);
      return kStayOpen;
    case kValidatorAccept:
      return DialogAcceptAction();
    case kValidatorCancel:
      return DialogCancelAction();
    default:
      return answer;
  }
}

}  // namespace

char* TextPrompt(const char* title, const char* const* lines, int16_t width, const char* label,
                 char* buffer, TextValidator validator) {
  TextPromptState& state = State();
  state.validator = validator;
  state.lines[0] = buffer;
  const int16_t n = CountLines(lines);
  const int16_t height = int16_t(n + kFixedRows);
  const int16_t top = int16_t((kRowsAboveNotice - height) / 2);
  int16_t& d = state.dialog;
  // Without a dialog there is nothing to answer: as if the user had left.
  if (DialogCreate(&d, title, kPromptLeft, uint8_t(top), uint8_t(height), kPromptWidth,
                   kItemCapacity, kInstallerDialogColour, nullptr, uint16_t(n + kFirstLineSlot),
                   kDialogFlags) != kDialogOk)
    return nullptr;

  const int16_t fieldColumn = int16_t((kPromptWidth - width) / 2);
  const int16_t fieldRow = int16_t(n + kFieldRowBelowLines);
  DialogAddTextBox(d, kFieldName, uint8_t(fieldColumn), uint8_t(fieldRow), kFieldBoxHeight,
                   uint8_t(width + kFieldBoxFrame), FieldAction, state.lines, kFieldLines,
                   int16_t(width + 1), kTextBoxPromptFlags);
  for (int16_t i = 0; i < n; ++i)
    CenterText(d, int16_t(kFirstLineSlot + i), kPromptWidth, int16_t(kFirstLineRow + i), lines[i]);
  // The label ends one column before the field's box.
  const int16_t labelColumn = int16_t(fieldColumn - int16_t(std::strlen(label)) - 1);
  DialogSetText(d, kLabelSlot, uint8_t(labelColumn), uint8_t(fieldRow + 1), label);
  CenterText(d, kHelpSlot, kPromptWidth, int16_t(height - 1), kHelpLine);

  // The field is edited in place and Esc is one of the keys that end the edit, so the buffer
  // holds what was typed also when the prompt is left with Esc: a question asked again shows it.
  DialogOpen(d, nullptr);
  DialogSetFocus(d, kFieldName, kEnterField);
  DialogRun();
  DialogDestroy(d);
  return DialogResult(d) == kDialogCancelled ? nullptr : buffer;
}
