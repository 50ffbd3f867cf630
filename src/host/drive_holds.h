// The writable host drives of a run (directories and image files), taken before the program starts:
// each is locked for this run alone, and what an interrupted earlier run left on it is recovered
// first.
#pragma once

#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "pc/config.h"
#include "pc/dos/host_root.h"
#include "pc/dos/image_journal.h"

namespace host {

struct HeldDrives {
  std::vector<std::shared_ptr<pc::HostRoot>> directories;
  std::vector<std::shared_ptr<pc::ImageJournal>> images;
};

// Holds every writable host directory of config until the result goes. Says on err what each
// recovery did. None, after saying why on err, when a drive is another run's or cannot be
// recovered.
std::optional<HeldDrives> HoldWritableDrives(const pc::MachineConfig& config, std::ostream& err);

}  // namespace host
