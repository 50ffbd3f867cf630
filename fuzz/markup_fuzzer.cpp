// Arbitrary text through PutMarkup and MarkupWidth on a booted machine, from any pen position, in
// any colour, inside any clip rectangle on the screen.
//
// PutMarkup may change only the screen cells inside the clip rectangle: no other cell and no
// other byte of memory. Where MarkupWidth measures the pen's way (a single-line text, see
// TextShape), it counts the columns the codes give, the write position ends that many columns to
// the right of the start, and a text that starts on the screen with a whole-screen clip reports
// clipping exactly when some flush reaches past the last column.
#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "pc/config.h"
#include "pc/machine.h"
#include "pc/video/video.h"
#include "screen/colours.h"
#include "screen/direct_output.h"
#include "screen/markup.h"

namespace {

// Pen positions tried: well outside the screen on every side.
constexpr int16_t kLowestPen = -100;
constexpr int16_t kHighestPen = 200;
// Far enough from int16 overflow that the width arithmetic is exact.
constexpr int kExactWidth = 30000;

// A cell's fill before the call, different in every cell.
uint16_t PatternCell(int cell) {
  return uint16_t(0x0100 * (1 + cell % 255) + cell % 256);
}

// What the checks need to know of how PutMarkup walks a text.
struct TextShape {
  // MarkupWidth is how far the pen moves: the text is one line (no ~c, ~r or ~l), has no '?'
  // (whose digit values differ between the two), and every ~s stands at the start or right after
  // another code, since a skip counts from where the pending text began.
  bool widthIsPenAdvance = true;
  // Text is still pending at the end, so the final flush writes it from where it begins; after
  // a code the final flush has nothing to write and stands where the pen ended.
  bool endsInText = false;
  // How far the pen moves, counted wide: MarkupWidth and the pen are 16 bits, and a text of a
  // few thousand repeats wraps them round to a width that looks plausible.
  int64_t advance = 0;
};

// A code's number as the markup reads it without '?': '0'-'9', else the upper-case code minus
// 37h, in byte arithmetic.
int CodeNumber(char high, char low) {
  auto digit = [](char c) {
    return c >= '0' && c <= '9' ? uint8_t(c - '0')
                                : uint8_t(std::toupper(static_cast<unsigned char>(c)) - 0x37);
  };
  return uint8_t(digit(high) * 16 + digit(low));
}

TextShape ShapeOf(const char* text) {
  TextShape shape;
  if (std::strchr(text, '?')) {
    shape.widthIsPenAdvance = false;
    return shape;
  }
  bool pendingEmpty = true;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != kMarkupEscape) {
      pendingEmpty = false;
      ++shape.advance;
      continue;
    }
    if (p[1] == '\0') break;
    const char letter = char(std::toupper(static_cast<unsigned char>(p[1])));
    if (letter == 'C' || letter == 'R' || letter == 'L' || (letter == 'S' && !pendingEmpty)) {
      shape.widthIsPenAdvance = false;
      return shape;
    }
    const bool code = letter == 'A' || letter == 'S' || letter == 'N';
    // The operands are skipped whatever they hold: a tilde among them belongs to the code.
    size_t operands = letter == 'N' ? 3 : code ? 2 : 0;
    ++p;
    const char* number = p + 1;
    for (; operands > 0 && p[1] != '\0'; --operands) ++p;
    // A code cut short by the end of the text ends it, with what was pending before it.
    if (operands > 0) break;
    pendingEmpty = code;
    if (letter == 'N' || letter == 'S')
      shape.advance += CodeNumber(number[0], number[1]);
    else if (!code)
      ++shape.advance;
  }
  shape.endsInText = !pendingEmpty;
  return shape;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const int16_t row = input.ConsumeIntegralInRange<int16_t>(kLowestPen, kHighestPen);
  const int16_t col = input.ConsumeIntegralInRange<int16_t>(kLowestPen, kHighestPen);
  ScreenPoint topLeft, bottomRight;
  topLeft.col = input.ConsumeIntegralInRange<int16_t>(0, kScreenColumns - 1);
  bottomRight.col = input.ConsumeIntegralInRange<int16_t>(topLeft.col, kScreenColumns - 1);
  topLeft.row = input.ConsumeIntegralInRange<int16_t>(0, kScreenRows - 1);
  bottomRight.row = input.ConsumeIntegralInRange<int16_t>(topLeft.row, kScreenRows - 1);
  const int16_t colourSet = input.ConsumeIntegralInRange<int16_t>(0, kColourSets - 1);
  const uint8_t colour = input.ConsumeIntegral<uint8_t>();
  const std::string text = input.ConsumeRemainingBytesAsString();

  // One machine serves every input: the library's state that PutMarkup depends on (colour set,
  // clip rectangle, write position) is set afresh each time, and the machine's memory outside the
  // screen is compared with what it held after the first call set up the library.
  static pc::Machine machine{pc::MachineConfig{}};
  pc::Memory& memory = machine.memory();
  static const std::vector<uint8_t> reference = [&memory] {
    // The first character written sets up screen access, which takes a DOS memory block.
    PutMarkup(0, 0, "x", 0);
    std::vector<uint8_t> bytes(pc::Memory::kSize);
    memory.ReadBlock(0, bytes.data(), pc::Memory::kSize);
    return bytes;
  }();
  SetColourSet(colourSet);
  SetClip(topLeft, bottomRight);
  const uint32_t screen = machine.video().Display().textBase;
  for (int cell = 0; cell < kScreenCells; ++cell)
    memory.Write16(screen + uint32_t(cell * kCellBytes), PatternCell(cell));

  const int16_t result = PutMarkup(row, col, text.c_str(), colour);
  fuzz::Require(result == kPutWhole || result == kPutClipped, "PutMarkup gives a put status");
  int16_t endRow = 0, endCol = 0;
  GetPos(&endRow, &endCol);

  const uint8_t* after = memory.Span(0, pc::Memory::kSize);
  const uint32_t screenEnd = screen + uint32_t(kScreenBytes);
  fuzz::Require(std::memcmp(reference.data(), after, screen) == 0 &&
                    std::memcmp(reference.data() + screenEnd, after + screenEnd,
                                pc::Memory::kSize - screenEnd) == 0,
                "PutMarkup writes nothing but the screen");
  for (int cell = 0; cell < kScreenCells; ++cell) {
    const int16_t cellRow = int16_t(cell / kScreenColumns),
                  cellCol = int16_t(cell % kScreenColumns);
    const bool inside = cellRow >= topLeft.row && cellRow <= bottomRight.row &&
                        cellCol >= topLeft.col && cellCol <= bottomRight.col;
    const uint32_t at = screen + uint32_t(cell * kCellBytes);
    if (!inside)
      fuzz::Require(memory.Read16(at) == PatternCell(cell), "no cell outside the clip changes");
  }

  const int width = MarkupWidth(text.c_str());
  const TextShape shape = ShapeOf(text.c_str());
  if (shape.widthIsPenAdvance && shape.advance < kExactWidth) {
    fuzz::Require(width == shape.advance, "MarkupWidth counts the columns of one line");
    fuzz::Require(endRow == row && endCol == col + width,
                  "the pen ends MarkupWidth columns after the start");
    const bool wholeScreen = topLeft.row == 0 && topLeft.col == 0 &&
                             bottomRight.row == kScreenRows - 1 &&
                             bottomRight.col == kScreenColumns - 1;
    const bool startsOnScreen = row >= 0 && row < kScreenRows && col >= 0 && col < kScreenColumns;
    // Every flush starts at or left of the column the text ends at, and the last one there when
    // nothing is pending at the end: such a flush at column 80 starts right of the screen, and
    // counts as clipped like any other, although it has nothing to write.
    const int64_t end = col + shape.advance;
    const bool fits = end < kScreenColumns || (end == kScreenColumns && shape.endsInText);
    if (wholeScreen && startsOnScreen)
      fuzz::Require(result == (fits ? kPutWhole : kPutClipped),
                    "a text on the screen is clipped exactly where it runs off it");
  }
  return 0;
}
