#include "screen/cursor.h"

#include "crt/interrupts.h"
#include "crt/module_state.h"
#include "pc/interface/interrupts.h"
#include "pc/interface/regs.h"
#include "pc/interface/video_bios.h"

namespace {

constexpr uint8_t kCursorPage = 0;

// The cursor is taken to be on with the BIOS's underline at start, as DOS leaves it.
struct CursorState {
  bool visible = true;
  uint16_t shape = kUnderlineCursorShape;
  uint8_t row = 0;
  uint8_t col = 0;
  uint16_t savedShape = kUnderlineCursorShape;
  bool savedVisible = true;
};

CursorState& State() {
  return crt::ModuleState<CursorState>();
}

void MoveHardwareCursor(uint8_t row, uint8_t col) {
  pc::Regs regs;
  regs.setAh(pc::kSetCursorPositionFunction);
  regs.setBh(kCursorPage);
  regs.setDh(row);
  regs.setDl(col);
  crt::Int86(pc::kVideoInterrupt, regs);
}

void SetHardwareShape(uint16_t shape) {
  pc::Regs regs;
  regs.setAh(pc::kSetCursorShapeFunction);
  regs.cx = shape;
  crt::Int86(pc::kVideoInterrupt, regs);
}

}  // namespace

void SetCursorPos(uint8_t row, uint8_t col) {
  CursorState& state = State();
  state.row = row;
  state.col = col;
  if (state.visible) MoveHardwareCursor(row, col);
}

void SetCursorShape(uint16_t shape) {
  State().shape = shape;
}

uint16_t GetCursorShape() {
  return State().shape;
}

bool IsCursorOn() {
  return State().visible;
}

void CursorOn() {
  CursorState& state = State();
  if (!state.visible) MoveHardwareCursor(state.row, state.col);
  state.visible = true;
  SetHardwareShape(state.shape);
}

void CursorOff() {
  CursorState& state = State();
  if (state.visible) MoveHardwareCursor(0, 0);
  state.visible = false;
  SetHardwareShape(kHiddenCursorShape);
}

void SaveCursor() {
  CursorState& state = State();
  state.savedShape = state.shape;
  state.savedVisible = state.visible;
}

void RestoreCursor() {
  CursorState& state = State();
  SetCursorShape(state.savedShape);
  if (state.savedVisible) {
    CursorOn();
  } else {
    CursorOff();
  }
}
