// The blinking hardware cursor of the text screen: its position, its shape and whether it is
// shown. Independent of the write position of direct output. The cursor is hidden by giving it
// an empty shape (start line 15, end line 0) and parking it at the top left; the remembered
// position and shape survive, so showing it again puts it back where it was.
#pragma once

#include <cstdint>

// Start scan line in the high byte, end scan line in the low byte.
constexpr uint16_t kUnderlineCursorShape = 0x0607;
constexpr uint16_t kHiddenCursorShape = 0x0F00;

// Remembers the position; moves the hardware cursor there only while it is shown.
void SetCursorPos(uint8_t row, uint8_t col);
// Stored for the next CursorOn; the shown shape does not change yet.
void SetCursorShape(uint16_t shape);
uint16_t GetCursorShape();
bool IsCursorOn();
// Shows the cursor at the remembered position with the stored shape (the shape is set again
// even when it was already shown).
void CursorOn();
void CursorOff();
// One level of save and restore of the shape and the visible flag; nesting is not supported.
void SaveCursor();
void RestoreCursor();
