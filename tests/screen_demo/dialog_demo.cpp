// Each demo builds its dialog, runs it until it is closed and destroys it again; F1 in any of
// them shows the help topic it asks about in a message box.
#include "dialog_demo.h"

#include <string>

#include "dialogs/choice_group.h"
#include "dialogs/dialog_model.h"
#include "dialogs/dialog_stack.h"
#include "dialogs/message_box.h"
#include "dialogs/text_box.h"
#include "screen/colours.h"

const char kDialogDemoKeys[] = "F5 message box, F6 buttons, F7 pick list, F8 text box";

namespace {

// Answers of the buttons dialog beyond accepted and cancelled.
constexpr int16_t kAnsweredNo = -3;

const char* const kMessageLines[] = {
    "A message box: Enter chooses the framed button,",
    "a button's first letter chooses it, Esc cancels.",
    nullptr,
};

const char* const kEntries[] = {
    "Copy Program Files",
    "Install Pointing Device",
    "Install Display Driver",
    "Install Hardcopy Driver",
    "Installation Summary",
    "Mouse Systems Mouse",
    "Serial Digitizer",
    "Colour Graphics Adapter",
    "Enhanced Graphics Adapter",
    "Hercules Graphics Card",
    "Dot Matrix Printer",
    "Laser Printer",
    "Pen Plotter",
    "Return to DOS",
    nullptr,
};

constexpr int kNoteLines = 6;
constexpr int kNoteLength = 40;
char noteBuffers[kNoteLines][kNoteLength + 1] = {
    "Type here; Enter splits a line,",
    "Del at the end joins the next one.",
    "Arrows, PgUp, PgDn: from line to line.",
    "Esc or Ctrl-Enter leaves the box.",
    "",
    "",
};
char* noteLines[kNoteLines] = {noteBuffers[0], noteBuffers[1], noteBuffers[2],
                               noteBuffers[3], noteBuffers[4], noteBuffers[5]};

int16_t AnswerNo() {
  return kAnsweredNo;
}

// F1 in any demo dialog names the topic it was asked about.
int16_t ShowTopic(const char* topic) {
  const std::string line = std::string("Help was asked for \"") + (topic ? topic : "") + "\".";
  const char* const lines[] = {line.c_str(), nullptr};
  MessageBoxOk(lines, kMessageColourSet, kTitleInformation);
  return 0;
}

int16_t NewDialog(const char* title, uint8_t left, uint8_t top, uint8_t height, uint8_t width,
                  uint8_t items) {
  int16_t dialog = kNoDialog;
  DialogCreate(&dialog, title, left, top, height, width, items, kDialogColourSet, nullptr, 0, 0);
  return dialog;
}

// Opens the dialog (entering the focus item when given) and runs it until it is closed.
int16_t Run(int16_t dialog, const char* enter = nullptr) {
  SetHelpHandler(ShowTopic);
  if (DialogOpen(dialog, nullptr) != kDialogOk) return DialogResult(dialog);
  if (enter) DialogSetFocus(dialog, enter, 1);
  DialogRun();
  return DialogResult(dialog);
}

// Leaving the list with Enter chooses; with Esc it only puts the rows back.
int16_t ChooseUnlessEscaped() {
  return DialogEscapeUsed() ? int16_t(0) : kDialogAccepted;
}

std::string Ended(int16_t result) {
  if (result == kDialogAccepted) return "accepted";
  if (result == kDialogCancelled) return "cancelled";
  if (result == kAnsweredNo) return "answered No";
  return "ended with " + std::to_string(result);
}

std::string MessageBoxDemo() {
  const int16_t button = MessageBoxOkCancel(kMessageLines, kMessageColourSet, kTitleRequest);
  return button == kButtonOk ? "Message box: Ok" : "Message box: Cancel";
}

std::string ButtonsDemo() {
  const int16_t d = NewDialog(" Buttons - arrows, Tab, letters, Esc ", 14, 7, 8, 50, 3);
  DialogAddButton(d, " Yes ", 6, 4, DialogAcceptAction, 0);
  DialogAddButton(d, " No ", 21, 4, AnswerNo, 0);
  DialogAddButton(d, " Cancel ", 34, 4, DialogCancelAction, 0);
  DialogSetItemKeys(d, " Cancel ", "C\033", nullptr, nullptr, nullptr, nullptr);
  const int16_t result = Run(d);
  DialogDestroy(d);
  return "Buttons: " + Ended(result);
}

std::string PickListDemo() {
  const int16_t d = NewDialog(" Pick List - Enter chooses, Esc puts it back ", 12, 4, 14, 56, 3);
  DialogAddList(d, " Entries ", 3, 1, 9, 34, ChooseUnlessEscaped, kEntries, 0);
  DialogAddButton(d, " OK ", 42, 2, DialogAcceptAction, 0);
  DialogAddButton(d, "Cancel", 42, 6, DialogCancelAction, 0);
  DialogSetItemKeys(d, "Cancel", "C\033", nullptr, nullptr, nullptr, nullptr);
  const int16_t result = Run(d);
  const int16_t row = int16_t(DialogGetValue(d, " Entries "));
  DialogDestroy(d);
  return "Pick list: " + Ended(result) + " on \"" + kEntries[row] + "\"";
}

std::string TextBoxDemo() {
  const int16_t d = NewDialog(" Text Box ", 10, 5, 12, 60, 3);
  DialogAddTextBox(d, " Notes ", 3, 1, 5, 42, nullptr, noteLines, kNoteLines, kNoteLength, 0);
  DialogAddButton(d, " OK ", 49, 2, DialogAcceptAction, 0);
  DialogAddButton(d, "Cancel", 49, 6, DialogCancelAction, 0);
  DialogSetItemKeys(d, "Cancel", "C\033", nullptr, nullptr, nullptr, nullptr);
  const int16_t result = Run(d, " Notes ");
  DialogDestroy(d);
  return "Text box: " + Ended(result) + ", first line \"" + noteBuffers[0] + "\"";
}

}  // namespace

bool IsDialogDemoKey(KeyCode key) {
  return key >= kDemoMessageBoxKey && key <= kDemoTextBoxKey;
}

std::string RunDialogDemo(KeyCode key) {
  // The current choice's help text has no place on this screen.
  SetStatusLine(0, kScreenRows - 1, 0, 0);
  switch (key) {
    case kDemoMessageBoxKey:
      return MessageBoxDemo();
    case kDemoButtonsKey:
      return ButtonsDemo();
    case kDemoPickListKey:
      return PickListDemo();
    case kDemoTextBoxKey:
      return TextBoxDemo();
    default:
      return {};
  }
}
