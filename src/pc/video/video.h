// The machine's video: its adapters, the BIOS's view of them and what the host front end shows.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pc/video/adapter.h"
#include "pc/video/profiles.h"

namespace pc {

class Machine;
class Memory;
struct Regs;

// What the screen shows right now, read from the shown adapter's registers as its display would.
struct DisplayState {
  uint32_t textBase;   // linear address of the shown 80x25 text page (B0000h or B8000h)
  bool monochrome;     // the shown adapter is monochrome (MDA, Hercules, EGA/VGA mono display)
  bool blinkEnabled;   // attribute bit 7 means blink (true) or bright background (false)
  bool cursorVisible;  // false when the shape hides it or the cursor lies off the page
  uint8_t cursorRow, cursorCol, cursorStart, cursorEnd;
  bool present;  // false for VideoKind::None
};

class Video {
 public:
  // Builds the cards of machine.config().video, attaches their ports and sets the start-up mode
  // as the power-on BIOS does: every card's memory cleared, the first card of the profile shown.
  explicit Video(Machine& machine);
  ~Video();
  Video(const Video&) = delete;
  Video& operator=(const Video&) = delete;

  DisplayState Display() const;
  bool present() const { return !adapters_.empty(); }
  const VideoProfile& profile() const { return profile_; }
  size_t adapterCount() const { return adapters_.size(); }
  const Adapter& adapter(size_t index) const { return *adapters_[index]; }

  // int 10h; does nothing on a machine without video.
  void HandleInt10(Regs& regs);

  // The BIOS services behind int 10h. Pages are 0-7; the shown page is the active page.
  // SetMode takes 3 or 7 (bit 7: keep the memory, EGA-class BIOS only), switches to the card
  // that shows that mode and returns false, changing nothing, when there is none.
  bool SetMode(uint8_t mode);
  uint8_t mode() const;
  uint8_t columns() const;
  uint8_t activePage() const;
  void SetCursorShape(uint16_t shape);  // start line high, end line low
  uint16_t cursorShape() const;
  void SetCursorPosition(uint8_t page, uint8_t row, uint8_t col);
  uint16_t cursorPosition(uint8_t page) const;  // row high, column low
  uint16_t ReadCell(uint8_t page) const;  // at the page's cursor: attribute high, character low
  void SetAttributeBlink(bool on);
  // What an EGA-class BIOS keeps at 0040:0087 (display and memory) and 0040:0088 (switches).
  uint8_t egaInfo() const;
  uint8_t egaSwitches() const;

 private:
  Adapter& active() { return *adapters_[active_]; }
  const Adapter& active() const { return *adapters_[active_]; }
  void ClearTextMemory(const Adapter& adapter);

  Memory& memory_;
  VideoProfile profile_;
  std::vector<std::unique_ptr<Adapter>> adapters_;
  size_t active_ = 0;
};

}  // namespace pc
