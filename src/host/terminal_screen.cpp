#include "host/terminal_screen.h"

#include <algorithm>

#include "host/terminal_session.h"
#include "pc/dos/file_system.h"
#include "pc/dos/kernel.h"
#include "pc/machine.h"

namespace host {

TerminalScreen::TerminalScreen(TerminalSession& session) : session_(session), painter_(session) {
  Invalidate();
}

void TerminalScreen::Invalidate() {
  current_ = false;
  painter_.Invalidate();
}

bool TerminalScreen::Stale(pc::Machine& machine, const HostState& host) {
  bool stale = !current_ || pickerDirty_ || machine.activity() != presentedActivity_ ||
               (host.picker != nullptr) != presentedPicker_ || host.note != presentedNote_ ||
               host.hiddenStatusHint != presentedHint_;
  if (machine.bootGeneration() != presentedMachine_) {
    drives_ = DisketteDrives(machine);
    presentedMachine_ = machine.bootGeneration();
    stale = true;
  }
  // Media change from the host's side (script, picker), which is no activity of the machine.
  const pc::DosFileSystem& files = machine.dos().files();
  for (DisketteDrive& drive : drives_) {
    const int inserted = files.InsertedMedium(drive.letter);
    if (inserted != drive.inserted) stale = true;
    drive.inserted = inserted;
  }
  return stale;
}

bool TerminalScreen::Present(pc::Machine& machine, const HostState& host) {
  if (session_.Resume()) Invalidate();
  // An idle program changes nothing: most calls end here.
  if (!Stale(machine, host)) return false;
  current_ = true;
  presentedActivity_ = machine.activity();
  presentedPicker_ = host.picker != nullptr;
  presentedNote_ = std::string(host.note);
  presentedHint_ = host.hiddenStatusHint;
  pickerDirty_ = false;

  HostLayer layer;
  layer.drives = drives_;
  layer.picker = host.picker;
  layer.note = std::string(host.note);
  layer.hiddenStatusHint = host.hiddenStatusHint;
  const TerminalSize size{session_.height(), session_.width()};
  shown_ = ComposeFrame(ReadScreen(machine), layer, size, session_.charset());
  // The layout is centred; the notice fills the terminal from its top left.
  const int top = std::max(0, (size.rows - shown_.rows) / 2);
  const int left = std::max(0, (size.columns - shown_.columns) / 2);
  return painter_.Paint(shown_, top, left);
}

}  // namespace host
