#include "screen/windows.h"

#include <cstddef>

#include "crt/far_memory.h"
#include "crt/module_state.h"
#include "dosutil/system_services.h"
#include "screen/clip_colour_guard.h"
#include "screen/colours.h"
#include "screen/machine_access.h"
#include "screen/markup.h"

const uint8_t kBoxSets[kFrameStyles][kBoxSetSize] = {
    {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xCD, 0xBA, 0xBA},
    {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xC4, 0xB3, 0xB3},
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20},
};

namespace {

// Positions within a box set.
constexpr int kBoxTopLeft = 0;
constexpr int kBoxTopRight = 1;
constexpr int kBoxBottomLeft = 2;
constexpr int kBoxBottomRight = 3;
constexpr int kBoxTop = 4;
constexpr int kBoxBottom = 5;
constexpr int kBoxLeft = 6;
constexpr int kBoxRight = 7;

// A drop shadow lies this far right of and below the window.
constexpr int16_t kShadowCols = 2;
constexpr int16_t kShadowRows = 1;
// A shadowed cell turns dark grey on black; a cell already that dark, or black, turns black.
constexpr uint8_t kShadowAttr = 0x08;
constexpr uint8_t kBlackAttr = 0x00;

constexpr int16_t kRestore = 1;
constexpr uint32_t kLargestBlock = 0xFFFF;

// The window record as it lies in its DOS memory block, little-endian like all machine data.
struct [[gnu::packed]] WindowRecord {
  uint16_t saveOffset;
  uint16_t saveSegment;
  int16_t left, top, right, bottom;
  int16_t width, height;
  int16_t shadowLeft, shadowTop, shadowRight, shadowBottom;
  uint16_t align;
  uint16_t flags;
  uint8_t colour;
};

// The table of open windows: the far address of each slot's record, null when the slot is empty.
struct WindowTable {
  pc::FarPtr slots[kMaxWindows] = {};
};

WindowTable& Table() {
  return crt::ModuleState<WindowTable>();
}

// A record's fields, read and written one by one through its far address.
class RecordRef {
 public:
  explicit RecordRef(pc::FarPtr block) : block_(block) {}

  int16_t Get(size_t field) const { return int16_t(crt::PeekWord(block_ + uint16_t(field))); }
  void Set(size_t field, int16_t value) const {
    crt::PokeWord(block_ + uint16_t(field), uint16_t(value));
  }
  uint8_t colour() const {
    return crt::PeekByte(block_ + uint16_t(offsetof(WindowRecord, colour)));
  }
  void setColour(uint8_t value) const {
    crt::PokeByte(block_ + uint16_t(offsetof(WindowRecord, colour)), value);
  }
  pc::FarPtr saveBuffer() const {
    return crt::MakeFarPtr(uint16_t(Get(offsetof(WindowRecord, saveSegment))),
                           uint16_t(Get(offsetof(WindowRecord, saveOffset))));
  }
  void setSaveBuffer(pc::FarPtr p) const {
    Set(offsetof(WindowRecord, saveSegment), int16_t(p.seg));
    Set(offsetof(WindowRecord, saveOffset), int16_t(p.off));
  }
  ScreenPoint topLeft() const {
    return {Get(offsetof(WindowRecord, left)), Get(offsetof(WindowRecord, top))};
  }
  ScreenPoint bottomRight() const {
    return {Get(offsetof(WindowRecord, right)), Get(offsetof(WindowRecord, bottom))};
  }
  ScreenPoint shadowBottomRight() const {
    return {Get(offsetof(WindowRecord, shadowRight)), Get(offsetof(WindowRecord, shadowBottom))};
  }

 private:
  pc::FarPtr block_;
};

bool HasShadow(uint16_t flags) {
  return (flags & kWindowShadow) != 0;
}

// The rectangles of a window placed from its origin, size and alignment; never clamped.
void PlaceWindow(const RecordRef& record, ScreenPoint origin, ScreenPoint size, uint16_t align,
                 uint16_t flags) {
  const uint8_t vertical = uint8_t(align & 0xFF);
  const uint8_t horizontal = uint8_t(align >> 8);
  int16_t left = 0;
  int16_t top = 0;
  if (horizontal == kAlignLeft || horizontal == kAlignLeftEdge) {
    left = origin.col;
  } else if (horizontal == kAlignRight || horizontal == kAlignRightEdge) {
    left = int16_t(origin.col - size.col + 1);
  } else {
    left = int16_t(origin.col - size.col / 2);
  }
  if (vertical == kAlignTop || vertical == kAlignTopEdge) {
    top = origin.row;
  } else if (vertical == kAlignBottom || vertical == kAlignBottomEdge) {
    top = int16_t(origin.row - size.row + 1);
  } else {
    top = int16_t(origin.row - size.row / 2);
  }
  const int16_t right = int16_t(left + size.col - 1);
  const int16_t bottom = int16_t(top + size.row - 1);
  const int16_t shift = HasShadow(flags) ? 1 : 0;
  record.Set(offsetof(WindowRecord, left), left);
  record.Set(offsetof(WindowRecord, top), top);
  record.Set(offsetof(WindowRecord, right), right);
  record.Set(offsetof(WindowRecord, bottom), bottom);
  record.Set(offsetof(WindowRecord, width), int16_t(right - left + 1));
  record.Set(offsetof(WindowRecord, height), int16_t(bottom - top + 1));
  record.Set(offsetof(WindowRecord, shadowLeft), int16_t(left + shift * kShadowCols));
  record.Set(offsetof(WindowRecord, shadowTop), int16_t(top + shift * kShadowRows));
  record.Set(offsetof(WindowRecord, shadowRight), int16_t(right + shift * kShadowCols));
  record.Set(offsetof(WindowRecord, shadowBottom), int16_t(bottom + shift * kShadowRows));
}

// Darkens the attributes of count cells from (row, col) on, one cell at a time; characters stay.
void ShadeCells(int16_t row, int16_t col, int16_t count) {
  for (int16_t i = 0; i < count; ++i) {
    uint8_t cell[kCellBytes] = {kBlankChar, kBlackAttr};
    SetPos(row, int16_t(col + i));
    if (ReadCells(1, cell) == nullptr) continue;
    cell[1] = (cell[1] == kBlackAttr || cell[1] == kShadowAttr) ? kBlackAttr : kShadowAttr;
    WriteCells(1, cell);
  }
}

void DrawShadow(ScreenPoint topLeft, ScreenPoint bottomRight) {
  for (int16_t row = int16_t(topLeft.row + kShadowRows); row <= bottomRight.row; ++row) {
    ShadeCells(row, int16_t(bottomRight.col + 1), kShadowCols);
  }
  ShadeCells(int16_t(bottomRight.row + kShadowRows), int16_t(topLeft.col + kShadowCols),
             int16_t(bottomRight.col - topLeft.col + 1));
}

// The cells of the region between two corners: rows and columns, 0 for an inverted rectangle.
struct RegionShape {
  int16_t rows;
  int16_t cols;
};

RegionShape ShapeOf(ScreenPoint topLeft, ScreenPoint bottomRight) {
  const int16_t rows = int16_t(bottomRight.row - topLeft.row + 1);
  const int16_t cols = int16_t(bottomRight.col - topLeft.col + 1);
  if (rows <= 0 || cols <= 0) return {0, 0};
  return {rows, cols};
}

void FreeBlock(pc::FarPtr block) {
  if (!block.IsNull()) DosFreeBlock(block);
}

// Allocates and fills the save buffer of a window; null when either fails.
pc::FarPtr SaveUnderWindow(ScreenPoint topLeft, ScreenPoint shadowBottomRight) {
  const RegionShape shape = ShapeOf(topLeft, shadowBottomRight);
  const int32_t bytes = RegionBytes(shape.rows, shape.cols);
  if (bytes > int32_t(kLargestBlock)) return {};
  const pc::FarPtr buffer = DosAllocBytes(uint16_t(bytes));
  if (buffer.IsNull()) return {};
  if (SaveRegion(HostPointer(buffer, uint32_t(bytes)), uint16_t(bytes), topLeft,
                 shadowBottomRight) == nullptr) {
    DosFreeBlock(buffer);
    return {};
  }
  return buffer;
}

}  // namespace

int16_t IsBadWindow(int16_t handle) {
  if (handle < 0 || handle >= kMaxWindows) return 1;
  return Table().slots[handle].IsNull() ? 1 : 0;
}

int32_t RegionBytes(int16_t rows, int16_t cols) {
  return int32_t(rows) * cols * kCellBytes;
}

void* SaveRegion(void* buffer, uint16_t size, ScreenPoint topLeft, ScreenPoint bottomRight) {
  const RegionShape shape = ShapeOf(topLeft, bottomRight);
  if (size < RegionBytes(shape.rows, shape.cols)) return nullptr;
  uint8_t* bytes = static_cast<uint8_t*>(buffer);
  for (int16_t i = 0; i < shape.rows; ++i) {
    SetPos(int16_t(topLeft.row + i), topLeft.col);
    ReadCells(uint16_t(shape.cols), bytes + RegionBytes(i, shape.cols));
  }
  return buffer;
}

void RestoreRegion(const void* buffer, uint16_t size, ScreenPoint topLeft,
                   ScreenPoint bottomRight) {
  const RegionShape shape = ShapeOf(topLeft, bottomRight);
  // A buffer too small for the region would be read past its end.
  if (size < RegionBytes(shape.rows, shape.cols)) return;
  const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
  for (int16_t i = 0; i < shape.rows; ++i) {
    SetPos(int16_t(topLeft.row + i), topLeft.col);
    WriteCells(uint16_t(shape.cols), bytes + RegionBytes(i, shape.cols));
  }
}

int16_t DrawFrame(ScreenPoint topLeft, ScreenPoint bottomRight, const uint8_t* boxSet,
                  uint8_t colour) {
  const uint8_t attr = ColourTable[colour];
  const int16_t inner = int16_t(bottomRight.col - topLeft.col - 1);
  const uint16_t lineLength = inner > 0 ? uint16_t(inner) : 0;
  SetPos(topLeft.row, topLeft.col);
  PutCharAttr(boxSet[kBoxTopLeft], attr);
  RepeatChar(boxSet[kBoxTop], lineLength, attr);
  PutCharAttr(boxSet[kBoxTopRight], attr);
  for (int16_t row = int16_t(topLeft.row + 1); row < bottomRight.row; ++row) {
    SetPos(row, topLeft.col);
    PutCharAttr(boxSet[kBoxLeft], attr);
    SetPos(row, bottomRight.col);
    PutCharAttr(boxSet[kBoxRight], attr);
  }
  const int16_t bottomRow =
      bottomRight.row == topLeft.row ? int16_t(topLeft.row + 1) : bottomRight.row;
  SetPos(bottomRow, topLeft.col);
  PutCharAttr(boxSet[kBoxBottomLeft], attr);
  RepeatChar(boxSet[kBoxBottom], lineLength, attr);
  PutCharAttr(boxSet[kBoxBottomRight], attr);
  return 0;
}

int16_t DrawWindowBox(ScreenPoint topLeft, ScreenPoint bottomRight, uint16_t flags,
                      uint8_t colour) {
  if (HasShadow(flags)) DrawShadow(topLeft, bottomRight);
  uint16_t style = flags & kWindowFrameMask;
  int16_t status = kWindowOk;
  if (style >= kFrameStyles) {
    style = kFrameBlank;
    status = kWindowBadFrame;
  }
  ScrollUp(0, ColourTable[colour], topLeft.row, topLeft.col, bottomRight.row, bottomRight.col);
  DrawFrame(topLeft, bottomRight, kBoxSets[style], colour);
  return status;
}

int16_t OpenWindow(int16_t* handle, ScreenPoint origin, ScreenPoint size, uint16_t align,
                   uint16_t flags, ScreenPoint* topLeft, ScreenPoint* bottomRight, uint8_t colour) {
  WindowTable& table = Table();
  int slot = 0;
  while (slot < kMaxWindows && !table.slots[slot].IsNull()) ++slot;
  *handle = kNoWindow;
  if (slot == kMaxWindows) return kWindowTableFull;

  const pc::FarPtr block = DosAllocBytes(sizeof(WindowRecord));
  if (block.IsNull()) return kWindowNoMemory;
  table.slots[slot] = block;
  crt::FillFar(block, 0, sizeof(WindowRecord));
  const RecordRef record(block);
  record.Set(offsetof(WindowRecord, align), int16_t(align));
  record.Set(offsetof(WindowRecord, flags), int16_t(flags));
  record.Set(offsetof(WindowRecord, width), size.col);
  record.Set(offsetof(WindowRecord, height), size.row);
  record.setColour(colour);
  PlaceWindow(record, origin, size, align, flags);

  if ((flags & kWindowNoSave) == 0) {
    const pc::FarPtr save = SaveUnderWindow(record.topLeft(), record.shadowBottomRight());
    if (save.IsNull() && (flags & kWindowSaveRequired) != 0) {
      DosFreeBlock(block);
      table.slots[slot] = {};
      return kWindowNoMemory;
    }
    record.setSaveBuffer(save);
  }

  const int16_t status = DrawWindowBox(record.topLeft(), record.bottomRight(), flags, colour);
  *handle = int16_t(slot);
  if (topLeft) *topLeft = record.topLeft();
  if (bottomRight) *bottomRight = record.bottomRight();
  return status;
}

int16_t CloseWindow(int16_t handle, int16_t restore) {
  if (IsBadWindow(handle)) return kWindowBadHandle;
  WindowTable& table = Table();
  const RecordRef record(table.slots[handle]);
  const ScreenPoint topLeft = record.topLeft();
  const ScreenPoint saveBottomRight = record.shadowBottomRight();
  const pc::FarPtr save = record.saveBuffer();
  if (restore == kRestore) {
    if (!save.IsNull()) {
      const RegionShape shape = ShapeOf(topLeft, saveBottomRight);
      const int32_t bytes = RegionBytes(shape.rows, shape.cols);
      RestoreRegion(HostPointer(save, uint32_t(bytes)), uint16_t(bytes), topLeft, saveBottomRight);
    } else {
      const uint16_t attr = SetAttr(kDefaultAttr);
      SetAttr(attr);
      ScrollUp(0, attr, topLeft.row, topLeft.col, saveBottomRight.row, saveBottomRight.col);
    }
  }
  FreeBlock(save);
  DosFreeBlock(table.slots[handle]);
  table.slots[handle] = {};
  return kWindowOk;
}

int16_t WriteWindowLines(const char* const* lines, int16_t handle, uint16_t align) {
  if (IsBadWindow(handle)) return kWindowBadHandle;
  const RecordRef record(Table().slots[handle]);
  const uint8_t colour = record.colour();
  const uint16_t style = uint16_t(record.Get(offsetof(WindowRecord, flags))) & kWindowFrameMask;
  const ScreenPoint topLeft = record.topLeft();
  const ScreenPoint bottomRight = record.bottomRight();
  const uint8_t vertical = uint8_t(align & 0xFF);
  const uint8_t horizontal = uint8_t(align >> 8);

  const bool onFrame = style == kFrameBlank || horizontal == kAlignLeftEdge ||
                       horizontal == kAlignRightEdge || vertical == kAlignTopEdge ||
                       vertical == kAlignBottomEdge;
  const int16_t inset = onFrame ? 0 : 1;
  const ClipColourGuard guard(int16_t(colour / kColoursPerSet),
                              {int16_t(topLeft.col + inset), int16_t(topLeft.row + inset)},
                              {int16_t(bottomRight.col - inset), int16_t(bottomRight.row - inset)});

  int16_t count = 0;
  while (lines[count] != nullptr) ++count;
  int16_t row = 0;
  switch (vertical) {
    case kAlignTop:
      row = int16_t(topLeft.row + 1);
      break;
    case kAlignBottom:
      row = int16_t(bottomRight.row - count);
      break;
    case kAlignTopEdge:
      row = topLeft.row;
      break;
    case kAlignBottomEdge:
      row = int16_t(bottomRight.row - count + 1);
      break;
    default:
      row = int16_t(topLeft.row + (bottomRight.row - topLeft.row) / 2 - (count - 1) / 2);
      break;
  }
  int16_t anchor = 0;
  switch (horizontal) {
    case kAlignLeft:
      anchor = int16_t(topLeft.col + 1);
      break;
    case kAlignRight:
      anchor = int16_t(bottomRight.col - 1);
      break;
    case kAlignLeftEdge:
      anchor = topLeft.col;
      break;
    case kAlignRightEdge:
      anchor = bottomRight.col;
      break;
    default:
      anchor = int16_t(topLeft.col + (bottomRight.col - topLeft.col) / 2);
      break;
  }

  int16_t result = kWindowOk;
  for (int16_t i = 0; i < count; ++i) {
    const int16_t lastColumn = int16_t(MarkupWidth(lines[i]) - 1);
    int16_t col = 0;
    if (horizontal == kAlignLeft || horizontal == kAlignLeftEdge) {
      col = anchor;
    } else if (horizontal == kAlignRight || horizontal == kAlignRightEdge) {
      col = int16_t(anchor - lastColumn);
    } else {
      col = int16_t(anchor - lastColumn / 2);
    }
    if (PutMarkup(int16_t(row + i), col, lines[i], colour) != kPutWhole) {
      result = kWindowTextClipped;
    }
  }
  return result;
}
