#include "host/drive_holds.h"

#include <string>

#include "host/program_identity.h"

namespace host {

std::optional<HeldDrives> HoldWritableDrives(const pc::MachineConfig& config, std::ostream& err) {
  HeldDrives held;
  auto hold = [&](char letter, const std::filesystem::path& dir) {
    const std::string drive = std::string("drive ") + letter + ": (" + dir.string() + ")";
    try {
      held.push_back(pc::HostRoot::Hold(dir, true));
    } catch (const pc::DriveUnavailable& unavailable) {
      err << kProgramName << ": " << drive << ' ' << unavailable.what() << '\n' << std::flush;
      return false;
    }
    switch (held.back()->recovery()) {
      case pc::Recovery::None:
        break;
      case pc::Recovery::Finished:
        err << kProgramName << ": " << drive
            << ": finished saving the changes of an interrupted run\n";
        break;
      case pc::Recovery::Dropped:
        err << kProgramName << ": " << drive
            << ": dropped the unsaved changes of an interrupted run\n";
        break;
    }
    err << std::flush;
    return true;
  };
  for (const pc::DriveConfig& d : config.drives) {
    if (d.kind == pc::DriveKind::Fixed) {
      if (!hold(d.letter, d.hostDir)) return std::nullopt;
      continue;
    }
    for (const pc::MediumConfig& m : d.media)
      if (m.kind == pc::MediumKind::Directory && !m.writeProtected && !hold(d.letter, m.hostPath))
        return std::nullopt;
  }
  return held;
}

}  // namespace host
