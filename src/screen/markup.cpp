#include "screen/markup.h"

#include <cctype>
#include <cstring>

#include "screen/colours.h"
#include "screen/direct_output.h"

namespace {

constexpr char kCodeColour = 'A';
constexpr char kCodeColumn = 'C';
constexpr char kCodeRow = 'R';
constexpr char kCodeLine = 'L';
constexpr char kCodeSkip = 'S';
constexpr char kCodeRepeat = 'N';
constexpr char kRelativeForward = '+';
constexpr char kRelativeBack = '-';
// In PutMarkup: the current colour set (first digit) or the remembered entry (second digit).
constexpr char kDigitFromState = '?';
// Text written in one piece between two codes; a longer run is written in several pieces.
constexpr int kPendingCapacity = 255;

// '0'-'9' give 0-9; any other character its upper-case code minus 37h, so that 'A'-'F' and
// 'a'-'f' give 10-15. Byte arithmetic, as the numbers of the codes are bytes.
uint8_t DigitValue(char c) {
  if (c >= '0' && c <= '9') return uint8_t(c - '0');
  return uint8_t(std::toupper(static_cast<unsigned char>(c)) - 0x37);
}

uint8_t CodeLetter(char c) {
  return uint8_t(std::toupper(static_cast<unsigned char>(c)));
}

// One PutMarkup call. The text pointer only ever moves forward over characters that exist: a
// code cut short by the end of the text ends the text, like a lone tilde at its end.
class MarkupWriter {
 public:
  MarkupWriter(int16_t row, int16_t col, const char* text, uint8_t colour)
      : text_(text), penRow_(row), penCol_(col) {
    colour_ = colour != 0 ? colour : ColourIndex(SetColourSet(kColourSets), 0);
    remembered_ = colour_ % kColoursPerSet;
  }

  int16_t Run() {
    while (*text_ != '\0') {
      const char c = *text_++;
      if (c != kMarkupEscape) {
        Append(c);
      } else if (!Code()) {
        break;
      }
    }
    Flush();
    return clipped_ ? kPutClipped : kPutWhole;
  }

 private:
  // Handles the code after a tilde; false when the text ended inside it.
  bool Code() {
    if (*text_ == '\0') return false;
    const char letter = *text_++;
    uint8_t value = 0;
    switch (CodeLetter(letter)) {
      case kCodeColour:
        if (!ReadNumber(&value)) return false;
        FlushAndFollow();
        remembered_ = colour_ % kColoursPerSet;
        colour_ = value;
        return true;
      case kCodeColumn:
        return MovePen(&penCol_);
      case kCodeRow:
        return MovePen(&penRow_);
      case kCodeLine:
        Flush();
        ++penRow_;
        return true;
      case kCodeSkip:
        if (!ReadNumber(&value)) return false;
        Flush();
        penCol_ = int16_t(penCol_ + value);
        SetPos(penRow_, penCol_);
        return true;
      case kCodeRepeat: {
        if (!ReadNumber(&value) || *text_ == '\0') return false;
        const char fill = *text_++;
        FlushAndFollow();
        std::memset(pending_, fill, value);
        pendingLength_ = value;
        FlushAndFollow();
        return true;
      }
      default:
        Append(letter);
        return true;
    }
  }

  // ~c and ~r: an absolute position, or a distance after '+' or '-'.
  bool MovePen(int16_t* coordinate) {
    const char sign = *text_;
    if (sign == kRelativeForward || sign == kRelativeBack) ++text_;
    uint8_t value = 0;
    if (!ReadNumber(&value)) return false;
    FlushAndFollow();
    if (sign == kRelativeForward) {
      *coordinate = int16_t(*coordinate + value);
    } else if (sign == kRelativeBack) {
      *coordinate = int16_t(*coordinate - value);
    } else {
      *coordinate = value;
    }
    return true;
  }

  // Two digits; a '?' stands for the state before the code that is being read.
  bool ReadNumber(uint8_t* value) {
    if (text_[0] == '\0' || text_[1] == '\0') return false;
    const uint8_t high =
        text_[0] == kDigitFromState ? SetColourSet(kColourSets) : DigitValue(text_[0]);
    const uint8_t low = text_[1] == kDigitFromState ? remembered_ : DigitValue(text_[1]);
    *value = uint8_t(high * 16 + low);
    text_ += 2;
    return true;
  }

  void Append(char c) {
    if (pendingLength_ == kPendingCapacity) FlushAndFollow();
    pending_[pendingLength_++] = c;
  }

  // Writes the pending text at the pen; the pen itself stays where the text began.
  void Flush() {
    pending_[pendingLength_] = '\0';
    SetPos(penRow_, penCol_);
    if (PutClipped(pending_, ColourTable[colour_]) != kPutWhole) clipped_ = true;
    pendingLength_ = 0;
  }

  // Flush, then go on from the column after the text written.
  void FlushAndFollow() {
    Flush();
    GetPos(&penRow_, &penCol_);
  }

  const char* text_;
  int16_t penRow_;
  int16_t penCol_;
  uint8_t colour_ = 0;
  uint8_t remembered_ = 0;
  char pending_[kPendingCapacity + 1] = {};
  int pendingLength_ = 0;
  bool clipped_ = false;
};

// Two digits as MarkupWidth reads them, where '?' is just another character (worth 8); false when
// the text ends first.
bool ReadWidthNumber(const char** text, uint8_t* value) {
  const char* p = *text;
  if (p[0] == '\0' || p[1] == '\0') return false;
  *value = uint8_t(DigitValue(p[0]) * 16 + DigitValue(p[1]));
  *text = p + 2;
  return true;
}

}  // namespace

int16_t PutMarkup(int16_t row, int16_t col, const char* text, uint8_t colour) {
  return MarkupWriter(row, col, text, colour).Run();
}

int16_t MarkupWidth(const char* text) {
  int16_t width = 0;
  while (*text != '\0') {
    if (*text++ != kMarkupEscape) {
      ++width;
      continue;
    }
    if (*text == '\0') break;
    const char letter = *text++;
    uint8_t value = 0;
    switch (CodeLetter(letter)) {
      case kCodeColour:
        if (!ReadWidthNumber(&text, &value)) return width;
        break;
      case kCodeRepeat:
        if (!ReadWidthNumber(&text, &value) || *text == '\0') return width;
        ++text;
        width = int16_t(width + value);
        break;
      case kCodeSkip:
        if (!ReadWidthNumber(&text, &value)) return width;
        width = int16_t(width + value);
        break;
      default:
        ++width;
        break;
    }
  }
  return width;
}
