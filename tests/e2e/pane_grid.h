// The cells of a tmux capture taken with escapes (capture-pane -e): each character with the
// colours and attributes the terminal was told to show it in. Columns are the terminal's: a wide
// character takes two, the second holding kWideTail.
#pragma once

#include <string>
#include <vector>

namespace e2e {

struct PaneCell {
  char32_t glyph = ' ';
  int foreground = kDefault;  // a palette index, Rgb(...) for a direct colour, or kDefault
  int background = kDefault;
  bool bold = false;
  bool underline = false;
  bool blink = false;
  bool reverse = false;

  static constexpr int kDefault = -1;
  static constexpr char32_t kWideTail = 0;
  static constexpr int Rgb(int r, int g, int b) { return 1 << 24 | r << 16 | g << 8 | b; }
};

class PaneGrid {
 public:
  explicit PaneGrid(const std::string& capture);

  int rows() const { return int(cells_.size()); }
  // A blank in default colours outside the captured text.
  PaneCell At(int row, int col) const;
  // The row's text as UTF-8, trailing blanks included as captured.
  std::string Line(int row) const;
  // The columns the row's captured text takes.
  int Width(int row) const;
  // Where text first appears (its column), or {-1, -1}.
  std::pair<int, int> Find(const std::string& text) const;

 private:
  std::vector<std::vector<PaneCell>> cells_;
};

}  // namespace e2e
