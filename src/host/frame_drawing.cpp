#include "host/frame_drawing.h"

#include <algorithm>

#include "host/drive_picker.h"

namespace host {

namespace {

// The picker's frame and its space inside.
constexpr char32_t kFrameTopLeft = 0x250C, kFrameTopRight = 0x2510;
constexpr char32_t kFrameBottomLeft = 0x2514, kFrameBottomRight = 0x2518;
constexpr char32_t kFrameHorizontal = 0x2500, kFrameVertical = 0x2502;
// Marks on the frame where entries lie beyond what is shown.
constexpr char32_t kMoreAbove = 0x25B2, kMoreBelow = 0x25BC;
constexpr int kMarkFromRight = 3;       // the marks' column, counted from the frame's right edge
constexpr int kPickerPadding = 1;       // blank columns between the frame and an entry, each side
constexpr int kPickerScreenMargin = 2;  // rows and columns left free around the picker
constexpr int kFrameLines = 2;
constexpr uint8_t kNoticeAttribute = 0x07;

char32_t Drawn(char32_t c, Charset charset) {
  return charset == Charset::Ascii ? char32_t(AsciiStandIn(c)) : c;
}

int Width(char32_t c, Charset charset) {
  return charset == Charset::Ascii ? 1 : std::max(1, CharacterWidth(c));
}

// An entry's text fitted to width: its name gives way first, then the whole.
std::u32string EntryText(const DrivePicker::Entry& entry, int width, Charset charset) {
  const std::u32string head = HostText(entry.head, charset);
  const std::u32string name = HostText(entry.name, charset);
  const std::u32string tail = HostText(entry.tail, charset);
  const int nameRoom = width - TextWidth(head) - TextWidth(tail);
  if (nameRoom >= std::min(1, TextWidth(name)))
    return head + FitText(name, nameRoom, charset) + tail;
  return FitText(head + name + tail, width, charset);
}

// Words of text in lines of at most width columns; a word longer than a line is broken.
std::vector<std::u32string> Wrap(const std::u32string& text, int width) {
  std::vector<std::u32string> lines;
  std::u32string line;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find(U' ', at), text.size());
    std::u32string word = text.substr(at, end - at);
    at = end + 1;
    while (!word.empty()) {
      const int room = width - TextWidth(line) - (line.empty() ? 0 : 1);
      if (TextWidth(word) <= room) {
        if (!line.empty()) line += U' ';
        line += word;
        word.clear();
      } else if (!line.empty()) {
        lines.push_back(line);
        line.clear();
      } else {
        // Alone on a line and still too long: as much as fits, the rest on the next line.
        size_t take = 0;
        for (int used = 0; take < word.size(); ++take) {
          used += std::max(1, CharacterWidth(word[take]));
          if (used > width) break;
        }
        take = std::max<size_t>(take, 1);
        lines.push_back(word.substr(0, take));
        word.erase(0, take);
      }
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Where the picker goes on the screen for these entries: as wide as the widest, as high as
// they are, within the screen's margins.
struct PickerBox {
  int top = 0, left = 0, rows = 0, columns = 0;
};

PickerBox PickerBoxFor(const DrivePicker& picker, Charset charset) {
  int widest = std::max(TextWidth(HostText(DrivePicker::kTitle, charset)),
                        TextWidth(HostText(DrivePicker::kHint, charset)));
  for (const DrivePicker::Entry& entry : picker.entries())
    widest = std::max(widest, TextWidth(HostText(entry.text(), charset)) + 2 * kPickerPadding);
  PickerBox box;
  box.columns = std::min(widest + kFrameLines, kScreenColumns - 2 * kPickerScreenMargin);
  box.rows =
      std::min(int(picker.entries().size()) + kFrameLines, kScreenRows - 2 * kPickerScreenMargin);
  box.top = (kScreenRows - box.rows) / 2;
  box.left = (kScreenColumns - box.columns) / 2;
  return box;
}

}  // namespace

int PutText(TextFrame& frame, int row, int col, std::u32string_view text, int width,
            uint8_t attribute, Charset charset) {
  const int end = std::min(col + width, frame.columns);
  const CellStyle style = StyleOf(attribute, false, false);
  auto put = [&](int at, char32_t glyph) {
    FrameCell& cell = frame.At(row, at);
    cell.glyph = glyph;
    cell.attribute = attribute;
    cell.style = style;
  };
  int at = col;
  for (char32_t c : text) {
    const char32_t glyph = Drawn(c, charset);
    const int w = Width(glyph, charset);
    if (at + w > end) break;
    put(at, glyph);
    if (w == 2) put(at + 1, kWideTail);
    at += w;
  }
  const int used = at - col;
  for (; at < end; ++at) put(at, U' ');
  return used;
}

void PutStatusLine(TextFrame& frame, int row, const HostLayer& host, Charset charset) {
  const std::string_view right = host.note.empty() ? kPickerHint : std::string_view(host.note);
  const StatusLineLayout line = LayStatusLine(host.drives, right, frame.columns, charset);
  PutText(frame, row, 0, line.text, frame.columns, kHostAttribute, charset);
  // The key's hint asks for the eye while the program asks for a diskette; a note stays plain.
  if (host.note.empty() && frame.asksForDiskette)
    PutText(frame, row, line.rightColumn,
            FitText(HostText(kPickerHint, charset), line.rightWidth, charset), line.rightWidth,
            kHostHighlight, charset);
}

void PutHiddenStatusHint(TextFrame& frame, Charset charset) {
  const std::u32string hint = U" " + HostText(kHiddenStatusHint, charset) + U" ";
  const int width = std::min(TextWidth(hint), frame.columns);
  PutText(frame, kScreenRows - 1, frame.columns - width, hint, width,
          frame.asksForDiskette ? kHostHighlight : kHostAttribute, charset);
}

void PutPicker(TextFrame& frame, const DrivePicker& picker, Charset charset) {
  const PickerBox box = PickerBoxFor(picker, charset);
  const int inner = box.columns - kFrameLines;
  const int shown = box.rows - kFrameLines;
  const int bottom = box.top + box.rows - 1;
  const int count = int(picker.entries().size());
  const int first = picker.FirstShown(shown);

  auto edge = [&](int row, char32_t left, const char* label, char32_t right, bool more,
                  char32_t mark) {
    std::u32string line(1, left);
    std::u32string middle(size_t(inner), kFrameHorizontal);
    const std::u32string text = HostText(label, charset);
    if (TextWidth(text) <= inner)
      middle.replace(size_t(inner - TextWidth(text)) / 2, text.size(), text);
    if (more && inner >= kMarkFromRight) middle[size_t(inner + 1 - kMarkFromRight)] = mark;
    line += middle;
    line += right;
    PutText(frame, row, box.left, line, box.columns, kHostAttribute, charset);
  };
  edge(box.top, kFrameTopLeft, DrivePicker::kTitle, kFrameTopRight, first > 0, kMoreAbove);
  edge(bottom, kFrameBottomLeft, DrivePicker::kHint, kFrameBottomRight, first + shown < count,
       kMoreBelow);

  const std::u32string side(1, kFrameVertical);
  for (int i = 0; i < shown; ++i) {
    const int index = first + i;
    const int row = box.top + 1 + i;
    PutText(frame, row, box.left, side, 1, kHostAttribute, charset);
    PutText(frame, row, box.left + box.columns - 1, side, 1, kHostAttribute, charset);
    std::u32string text;
    if (index < count) {
      text = std::u32string(size_t(kPickerPadding), U' ') +
             EntryText(picker.entries()[size_t(index)], inner - 2 * kPickerPadding, charset);
    }
    const uint8_t attribute = index == picker.selected() ? kHostHighlight : kHostAttribute;
    PutText(frame, row, box.left + 1, text, inner, attribute, charset);
  }
}

void PutNotice(TextFrame& frame, std::string_view text, Charset charset) {
  const std::u32string words = HostText(text, charset);
  const std::vector<std::u32string> lines = Wrap(words, frame.columns);
  for (int row = 0; row < frame.rows; ++row) {
    const std::u32string line = row < int(lines.size()) ? lines[size_t(row)] : std::u32string();
    PutText(frame, row, 0, line, frame.columns, kNoticeAttribute, charset);
    // The notice is in the terminal's own colours.
    for (int col = 0; col < frame.columns; ++col) frame.At(row, col).style = CellStyle{};
  }
}

}  // namespace host
