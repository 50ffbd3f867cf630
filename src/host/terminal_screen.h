// Shows the virtual PC's text screen on the terminal, centred, with the host's status line below
// it and the host's media picker over it: composes a frame when something may have changed, and
// lets the painter send the difference.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/frame_painter.h"
#include "host/status_line.h"
#include "host/text_frame.h"

namespace pc {
class Machine;
}

namespace host {

class DrivePicker;
class TerminalSession;

class TerminalScreen {
 public:
  explicit TerminalScreen(TerminalSession& session);

  // What the host shows besides the machine's screen.
  struct HostState {
    const DrivePicker* picker = nullptr;
    std::string_view note;  // in place of the key's hint, when not empty
    bool hiddenStatusHint = false;
  };

  // Whether the terminal may show something other than the machine's screen and state now.
  bool Stale(pc::Machine& machine, const HostState& host);
  // Brings the terminal up to date; returns whether anything was sent to it.
  bool Present(pc::Machine& machine, const HostState& host);

  // Draw everything again on the next Present: the terminal changed size or was left.
  void Invalidate();
  // The picker opened, closed or moved its selection.
  void PickerChanged() { pickerDirty_ = true; }

  // What the last Present showed: the too-small notice, a screen that asks for a diskette.
  bool showingNotice() const { return shown_.layout == FrameLayout::Notice; }
  bool asksForDiskette() const { return shown_.asksForDiskette; }

 private:
  TerminalSession& session_;
  FramePainter painter_;
  // What was shown is what the machine had at this activity count, with these media and state.
  bool current_ = false;
  uint64_t presentedActivity_ = 0;
  uint64_t presentedMachine_ = 0;  // boot generation
  bool presentedPicker_ = false;
  std::string presentedNote_;
  bool presentedHint_ = false;
  bool pickerDirty_ = false;
  std::vector<DisketteDrive> drives_;
  TextFrame shown_;
};

}  // namespace host
