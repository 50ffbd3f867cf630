// The dialog stack and its modal loop. Opening a dialog draws it on top of those already open;
// closing it takes it and every dialog above it off the stack and puts back the screen under
// them. DialogRun hands each key to the top dialog, which moves between its items, enters a pick
// list or a text box, or calls an item's action: a negative value closes the dialog (the
// installer's convention: -1 accepted, -2 cancelled). F1 asks the help handler about the top
// dialog and its current item.
#pragma once

#include <cstdint>

#include "dialogs/dialog_model.h"

// The help handler: told a topic ("Title: Item", the title alone, or null), answers 0 when it
// has shown help for it.
using DialogHelpHandler = int16_t (*)(const char* topic);

// Draws the dialog on top of the stack, with the item of focusName current (null keeps the
// group's current choice). An edit in progress is ended as accepted and an active pick list is
// left as with Esc first. 0x900C when the dialog is not closed, 0x9008 when no item has that name.
uint16_t DialogOpen(int16_t dialog, const char* focusName);
// Closes every dialog above this one and the dialog itself, each window restoring the screen
// under it and each close handler setting its dialog's result. A dialog that is not open is left
// alone. Returns 0.
uint16_t DialogClose(int16_t dialog);
// Takes keys and hands them to the top dialog until no dialog is open. Never waits for a key.
void DialogRun();
// Makes the item current; with enter 1 on a shown dialog it is entered at once, as if chosen with
// Enter (not while DialogOpen or DialogClose end an edit). 0x900D when the item is unavailable,
// 0x9008 when no item has that name.
uint16_t DialogSetFocus(int16_t dialog, const char* name, int16_t enter);

// Actions that close their dialog with kDialogCancelled and kDialogAccepted.
int16_t DialogCancelAction();
int16_t DialogAcceptAction();

// 1 when the last pick list or text box was left with Esc, 0 when it was left otherwise.
int16_t DialogEscapeUsed();
// 1 while any dialog is open.
int16_t DialogIsOpen();
// The dialog on top of the stack, kNoDialog when none is open.
int16_t DialogTop();

void SetHelpHandler(DialogHelpHandler handler);
// handler receives the installed handler (or null); answers 1 when one is installed.
int16_t GetHelpHandler(DialogHelpHandler* handler);
