#include "host/drive_holds.h"

#include <string>

#include "host/program_identity.h"

namespace host {

std::optional<HeldDrives> HoldWritableDrives(const pc::MachineConfig& config, std::ostream& err) {
  HeldDrives held;
  auto hold = [&](char letter, const std::filesystem::path& place, bool image) {
    const std::string drive = std::string("drive ") + letter + ": (" + place.string() + ")";
    pc::Recovery recovery = pc::Recovery::None;
    try {
      if (image) {
        held.images.push_back(pc::ImageJournal::Hold(place));
        recovery = held.images.back()->recovery();
      } else {
        held.directories.push_back(pc::HostRoot::Hold(place, true));
        recovery = held.directories.back()->recovery();
      }
    } catch (const pc::DriveUnavailable& unavailable) {
      err << kProgramName << ": " << drive << ' ' << unavailable.what() << '\n' << std::flush;
      return false;
    }
    switch (recovery) {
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
      const bool image = d.image.has_value();
      if (!hold(d.letter, image ? d.image->hostPath : d.hostDir, image)) return std::nullopt;
      continue;
    }
    for (const pc::MediumConfig& m : d.media)
      if (!m.writeProtected && !hold(d.letter, m.hostPath, m.kind == pc::MediumKind::Image))
        return std::nullopt;
  }
  return held;
}

}  // namespace host
