// Choice groups: the navigation core of every dialog and message box.
//
// A group is a set of rectangles on the screen (push buttons, the boxes that hold a list or a text
// box), one of which is current. It moves the current choice along explicit neighbour links,
// chooses by Enter or by hot key, reports when the user leaves it through a link marked as a way
// out, and draws each choice in a frame whose line style shows which one is current.
//
// Groups live in one fixed table of 16 slots plus a reserved slot that belongs to the message box,
// identified by slot number. Callers own every text they hand over; nothing is copied.
#pragma once

#include <cstdint>

#include "screen/direct_output.h"
#include "screen/key_codes.h"

constexpr int16_t kChoiceGroupSlots = 16;
// The slot ChoiceGroupAttach fills with a caller's array (the message box's buttons).
constexpr int16_t kReservedChoiceGroup = 16;
constexpr int16_t kChoiceGroupTableSize = kChoiceGroupSlots + 1;
constexpr int16_t kNoChoiceGroup = -1;

// Statuses of the choice group operations.
constexpr int16_t kChoiceOk = 0;
constexpr int16_t kChoiceNoFreeSlot = 1;
constexpr int16_t kChoiceNoMemory = 2;
constexpr int16_t kChoiceTableExists = 3;
constexpr int16_t kChoiceOutOfRange = 4;
constexpr int16_t kChoiceBadArgument = 5;

// Navigation results of ChoiceGroupKey and ChoiceGroupRun.
constexpr int16_t kNavMoved = 0;          // moved, or a refused move left the current choice
constexpr int16_t kNavNotApplicable = 4;  // no current choice, or led back to an unavailable one
constexpr int16_t kNavChosen = 7;         // Enter on an available choice, or a hot key matched
constexpr int16_t kNavLeave = 10;         // Esc in kModeEscLeaves, or the help hook said so
constexpr int16_t kNavLeaveUp = 11;
constexpr int16_t kNavLeaveDown = 12;
constexpr int16_t kNavLeaveLeft = 13;
constexpr int16_t kNavLeaveRight = 14;
constexpr int16_t kNavNoMatch = 15;

// Mode bits of ChoiceGroupKey and ChoiceGroupRun.
constexpr uint16_t kModeReturnNoMatch = 0x0004;  // ChoiceGroupRun also returns kNavNoMatch
constexpr uint16_t kModeEscLeaves = 0x0010;      // Esc answers kNavLeave, not a hot key lookup
constexpr uint16_t kModeNoDraw = 0x0800;         // nothing is drawn; F1 answers kNavNoMatch
constexpr uint16_t kModeSilent = 0x8000;         // no error beep

// Group style bits.
constexpr uint16_t kGroupPlain = 0x0001;     // choices drawn without frames
constexpr uint16_t kGroupHotMarks = 0x0020;  // hot-key marks computed; added by every style write
constexpr uint16_t kGroupShadow = 0x0200;    // in a shadowed window: clip one column and row short

// Choice flags.
constexpr uint16_t kChoicePlain = 0x0001;        // no frame, text at (x, y)
constexpr uint16_t kChoiceTextOnFrame = 0x0040;  // text on the frame's top line
constexpr uint16_t kChoiceUnavailable = 0x0080;  // never current by navigation, Enter refused
constexpr uint16_t kChoiceGreyed = 0x0100;       // drawn in the greyed role
constexpr uint16_t kChoiceRaised = 0x0200;       // raised frame while not current (buttons)

// Neighbour links besides a choice index.
constexpr int16_t kLinkNone = -1;   // the move is refused
constexpr int16_t kLinkLeave = -2;  // the move leaves the group in that direction
constexpr int16_t kNoCurrentChoice = -1;

// Hot keys: at most 3 are stored, in 4 bytes padded with zeros; marks look at 15 characters.
constexpr int kChoiceKeyBytes = 4;
constexpr int kChoiceMaxKeys = 3;
constexpr int kChoiceKeyBufferSize = kChoiceKeyBytes + 1;
constexpr int kMarkScanLength = 15;
constexpr uint8_t kMarkPosMask = 0x0F;

// Frame sets, in the order top-left, top-right, bottom-left, bottom-right, top, bottom, left,
// right: double for the current choice, raised for other buttons, single for the rest.
constexpr int kChoiceFrameSize = 8;
extern const uint8_t kDoubleFrameSet[kChoiceFrameSize];
extern const uint8_t kRaisedFrameSet[kChoiceFrameSize];
extern const uint8_t kSingleFrameSet[kChoiceFrameSize];

struct Choice {
  const char* text;  // label (markup allowed); a choice without text is never drawn
  uint8_t keys[kChoiceKeyBytes];
  int16_t x, y, x2, y2;  // inclusive corners
  uint16_t flags;
  int16_t up, down, left, right;
  uint8_t markPos;       // 1-based position of the hot-key mark within the text, 0 for none
  const char* helpText;  // shown on the status line while current
};

struct ChoiceGroup {
  Choice* choices;  // null while the slot is free
  uint16_t count;
  uint8_t colour;   // colour set of every choice
  int16_t current;  // kNoCurrentChoice for none
  int16_t first, last;
  uint16_t style;
  int16_t left, top, right, bottom;  // inclusive; drawing is clipped to it
};

// The help-key hook: called for F1 with the kind of caller, its group (or list) number and its
// current choice (or row). A group leaves with kNavLeave when it returns nonzero.
constexpr int16_t kHelpFromChoiceGroup = 1;
constexpr int16_t kHelpFromPickList = 2;
using HelpKeyHook = int16_t (*)(int16_t kind, int16_t number, int16_t current);

// Takes the first free slot of 0-15 for count choices, zeroed, all links kLinkNone. group receives
// the slot, or kNoChoiceGroup when none is free (kChoiceNoFreeSlot). kChoiceNoMemory when the
// choices cannot be allocated; the slot stays free. Current, first, last and the style beyond
// kGroupHotMarks are set later by ChoiceGroupSetCurrent.
int16_t ChoiceGroupCreate(int16_t* group, uint16_t count, uint8_t colour, int16_t top, int16_t left,
                          int16_t bottom, int16_t right);
// The same over the caller's array, which must outlive the group, in the reserved slot.
int16_t ChoiceGroupAttach(int16_t* group, Choice* choices, uint16_t count, uint8_t colour,
                          ScreenPoint topLeft, ScreenPoint bottomRight);
// Frees the slot (and the array of slots 0-15; a reserved slot's array stays the caller's).
int16_t ChoiceGroupFree(int16_t group);

// Defines one choice: x2 = x + width, y2 = y + height; the help text is cleared.
int16_t ChoiceSet(int16_t group, int16_t index, const char* text, int16_t x, int16_t y,
                  int16_t width, int16_t height, uint16_t flags);
// Stores at most 3 hot keys (a null string stores none; 4 or more: kChoiceBadArgument, nothing
// changed), recomputes the mark, then the links in the order up, down, left, right: the first link
// that is neither a choice index nor kLinkNone nor kLinkLeave is stored as kLinkNone, the links
// after it are kept, and the status is kChoiceBadArgument.
int16_t ChoiceSetKeys(int16_t group, int16_t index, const char* keys, int16_t up, int16_t down,
                      int16_t left, int16_t right);
// keys receives the 4 key bytes and a terminating zero; any link pointer may be null.
int16_t ChoiceGetKeys(int16_t group, int16_t index, char* keys, int16_t* up, int16_t* down,
                      int16_t* left, int16_t* right);

// Stores them all (the style gets kGroupHotMarks). kChoiceOutOfRange when the new current choice
// is unavailable; it is current all the same.
int16_t ChoiceGroupSetCurrent(int16_t group, int16_t current, int16_t first, int16_t last,
                              uint16_t style);
// Any out pointer may be null.
int16_t ChoiceGroupGetState(int16_t group, int16_t* current, int16_t* first, int16_t* last,
                            uint16_t* style);
int16_t ChoiceGroupGetCurrent(int16_t group, int16_t* current);
// Nonzero when the choice is marked unavailable.
int16_t ChoiceIsUnavailable(int16_t group, int16_t index);

// Applies one key and answers a navigation result.
int16_t ChoiceGroupKey(int16_t group, KeyCode key, uint16_t mode);
// Draws the group (unless kModeNoDraw) and applies keys from input events until a result ends
// it: any but kNavMoved and kNavNoMatch, and kNavNoMatch too in kModeReturnNoMatch. Never waits.
int16_t ChoiceGroupRun(int16_t group, uint16_t mode);

// Draws one choice in its role: greyed, current or normal. mode does not change the drawing.
int16_t ChoiceDraw(int16_t group, int16_t index, uint16_t mode);
int16_t ChoiceGroupDraw(int16_t group);
// Blanks the inside of the choice's rectangle in the greyed role.
int16_t ChoiceClear(int16_t group, int16_t index);

// Opens a double-framed window exactly over the group rectangle, with a drop shadow when the
// style has kGroupShadow; returns the window status.
int16_t ChoiceGroupOpenWindow(int16_t group, int16_t* window);
// Closes it and puts back the screen under it.
int16_t ChoiceGroupCloseWindow(int16_t window);

// One library-wide F1 handler; null for none (the initial state).
void SetHelpKeyHook(HelpKeyHook hook);
HelpKeyHook GetHelpKeyHook();

// Where current choices show their help text: width columns from (column, row), in role 0 of a
// colour set (low 4 bits). Initially column 0, row 24, width 80, colour set 13.
void SetStatusLine(int16_t column, int16_t row, int16_t width, uint8_t colour);
// Writes text (markup allowed) on the status line and blanks the rest of its width; a null text
// blanks it all. Nothing is written outside the status line.
void ShowStatusText(const char* text);

// The refusal beep: two short tones, high then low. Every beep of the dialogs is this pair.
void ErrorBeep();
