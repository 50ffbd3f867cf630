// Copies every file of a host directory through InstFileCopy on a booted machine into a FAT
// hard-disk image that is fixed disk C:, as the copy task does, and commits the run's changes
// (journal synced, sectors written into the image, image synced). Prints the seconds from the
// machine's start to the end of the commit.
//
// Usage: image_bench SOURCE_DIR IMAGE

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "copying/file_copier.h"
#include "pc/config.h"
#include "pc/dos/file_system.h"
#include "pc/dos/kernel.h"
#include "pc/machine.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SOURCE_DIR IMAGE\n", argv[0]);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  pc::MachineConfig config;
  pc::DriveConfig diskette;
  diskette.letter = 'A';
  diskette.kind = pc::DriveKind::Diskette;
  diskette.media.push_back(pc::MediumConfig{argv[1], "BENCH"});
  pc::DriveConfig fixed;
  fixed.letter = 'C';
  fixed.kind = pc::DriveKind::Fixed;
  pc::MediumConfig image;
  image.hostPath = argv[2];
  image.kind = pc::MediumKind::Image;
  image.writeProtected = false;
  image.partition = 0;
  fixed.image = image;
  config.drives = {diskette, fixed};
  config.video = pc::VideoKind::None;
  pc::Machine machine(config);

  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1]))
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  try {
    for (const std::string& name : names) {
      const int16_t result = InstFileCopy("A:", name.c_str(), "C:", "", name.c_str(), 1);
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
