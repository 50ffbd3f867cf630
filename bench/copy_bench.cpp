// Copies every file of a host directory through InstFileCopy on a booted machine, as the copy
// task copies a diskette: the directory is the medium in diskette drive A:, the destination
// directory is fixed disk C:. Prints the seconds the copies took, the commit that puts them on
// the host (synced) included, as at the end of a run.
//
// Usage: copy_bench SOURCE_DIR DEST_DIR [KEEP_OPEN]   (KEEP_OPEN 1, the default, or 0)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "copying/file_copier.h"
#include "pc/config.h"
#include "pc/dos/dos_datetime.h"
#include "pc/dos/file_system.h"
#include "pc/dos/kernel.h"
#include "pc/machine.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SOURCE_DIR DEST_DIR [KEEP_OPEN]\n", argv[0]);
    return 2;
  }
  const uint8_t keepOpen = argc > 3 ? uint8_t(std::atoi(argv[3])) : 1;

  // As the program does.
  pc::ReadTimeZoneOnce();
  pc::MachineConfig config;
  pc::DriveConfig diskette;
  diskette.letter = 'A';
  diskette.kind = pc::DriveKind::Diskette;
  diskette.media.push_back(pc::MediumConfig{argv[1], "BENCH"});
  pc::DriveConfig fixed;
  fixed.letter = 'C';
  fixed.kind = pc::DriveKind::Fixed;
  fixed.hostDir = argv[2];
  config.drives = {diskette, fixed};
  pc::Machine machine(config);

  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1]))
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());

  const auto start = std::chrono::steady_clock::now();
  try {
    for (const std::string& name : names) {
      const int16_t result = InstFileCopy("A:", name.c_str(), "C:", "", name.c_str(), keepOpen);
      if (result != kCopyDone) {
        std::fprintf(stderr, "copying %s failed: %d\n", name.c_str(), result);
        return 1;
      }
    }
  } catch (const pc::ProgramExit& exit) {
    std::fprintf(stderr, "the copier ended the program with status %d\n", exit.status);
    return 1;
  }
  for (const pc::DriveCommit& commit : machine.dos().files().CommitChanges()) {
    if (!commit.result.ok) {
      std::fprintf(stderr, "the copies were not saved: %s\n", commit.result.failure.c_str());
      return 1;
    }
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  std::printf("%.6f\n", elapsed.count());
  return 0;
}
