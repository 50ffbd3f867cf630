// Arbitrary bytes as a diskette image in drive A:, then what a program does with a diskette: its
// label, its free space, and a walk of every directory with find first/next, reading every file
// to its end with its attributes, time and size.
//
// A damaged image must end in DOS errors (the machine's own int 24h handler fails the call),
// never in a crash, a hang or a sanitizer report. A file read to its end without an error gives
// exactly the size its entry reports, and nothing is written anywhere.
//
// Then a copy of the image is made writable (a diskette, or a fixed disk, as the input says) and
// changed by file operations taken from the input's last bytes, and the run's changes committed:
// nothing but the copy changes, the copy never grows and keeps every byte past its volume, and
// no journal is left beside it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dos_calls.h"
#include "fuzz_check.h"
#include "pc/config.h"
#include "pc/dos/fat_image_medium_boot.h"
#include "pc/machine.h"
#include "support/drive_config.h"
#include "support/temp_dir.h"

namespace {

using fuzz::DosCalls;
using fuzz::Found;

// A damaged image may hold directories that contain their own ancestors, and every call (each
// find next among them) resolves its path from the root again, so the walk is held to DOS's own
// path length and to a fixed amount of work per image: this many directories searched, entries
// found in all and entries visited.
constexpr size_t kMaxDirectories = 16;
constexpr size_t kMaxFound = 128;
constexpr size_t kMaxVisits = 64;
constexpr size_t kLongestWalkPath = 67;  // "A:\" and 64 characters
constexpr uint16_t kPiece = 16 * 1024;
constexpr uint16_t kSearchLabel = 0x08;
constexpr uint8_t kDriveA = 1;  // DL of the free space call: 0 is the current drive

struct Work {
  testsupport::TempDir dir;
  std::filesystem::path image = dir.path() / "fuzz.img";
  std::filesystem::path writable = dir.path() / "written.img";
  std::filesystem::path c = dir.path() / "c";
  Work() { std::filesystem::create_directory(c); }
};

Work& TheWork();

// The file operations a program makes, on a few names, as many as the input's last bytes ask for.
constexpr size_t kMostOperations = 48;
const char* const kNames[] = {"A.TXT", "SUB", "SUB\\B.DAT", "C", "SUB\\DEEP", "README.TXT"};

std::string ReadBack(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void ChangeCopy(const uint8_t* data, size_t size) {
  Work& work = TheWork();
  const std::string original(reinterpret_cast<const char*>(data), size);
  std::ofstream(work.writable, std::ios::binary | std::ios::trunc) << original;
  const size_t count = std::min(kMostOperations, size / 2);
  const uint8_t* ops = data + size - count;
  const bool fixed = count > 0 && (ops[0] & 1);
  pc::MediumConfig image{work.writable, "", false, pc::MediumKind::Image};
  pc::MachineConfig config;
  if (fixed) {
    image.partition = 0;
    pc::DriveConfig d = testsupport::Fixed('A', "");
    d.image = image;
    config.drives = {d, testsupport::Fixed('C', work.c)};
  } else {
    config.drives = {testsupport::Diskette('A', {image}), testsupport::Fixed('C', work.c)};
  }
  config.startDrive = 'C';
  config.video = pc::VideoKind::None;
  try {
    pc::Machine machine(config);
    DosCalls dos(machine);
    std::vector<uint16_t> open;
    for (size_t i = 0; i < count; ++i) {
      const uint8_t op = ops[i];
      const std::string name = std::string("A:\\") + kNames[(op >> 3) % std::size(kNames)];
      const std::string other = std::string("A:\\") + kNames[(op >> 5) % std::size(kNames)];
      switch (op & 7) {
        case 0:
          if (std::optional<uint16_t> h = dos.Create(name, 0)) open.push_back(*h);
          break;
        case 1:
          if (std::optional<uint16_t> h = dos.Open(name, fuzz::kOpenWrite + 1)) open.push_back(*h);
          break;
        case 2:
          if (!open.empty())
            dos.Write(open[op % open.size()], std::string(size_t(op) * 37, char(op)));
          break;
        case 3:
          if (!open.empty()) {
            pc::Regs r;
            r.bx = open[op % open.size()];
            r.cx = op & 1;
            r.dx = uint16_t(op * 151);
            dos.Call(pc::kDosSeek, r);
            dos.Write(r.bx, op & 2 ? "" : "x");
          }
          break;
        case 4:
          dos.Path(pc::kDosDelete, name);
          break;
        case 5:
          dos.Rename(name, other);
          break;
        case 6:
          dos.Path(op & 8 ? pc::kDosMakeDir : pc::kDosRemoveDir, name);
          break;
        case 7: {
          pc::Regs r;
          r.setAl(1);
          r.cx = op & 0x27;
          dos.Path(pc::kDosAttributes, name, r);
          break;
        }
      }
    }
    for (uint16_t h : open) dos.Close(h);
  } catch (const pc::ProgramExit&) {
  }
  testsupport::SettleDrives();
  const std::string after = ReadBack(work.writable);
  fuzz::Require(after.size() == original.size(), "a written image never grows or shrinks");
  // Whatever the boot sector says, nothing past the volume it describes (or past the standard
  // format the medium would read) is ever written.
  std::optional<pc::FatGeometry> g = pc::GeometryFromBootSector(
      std::span(reinterpret_cast<const uint8_t*>(original.data()), original.size()));
  const uint64_t volumeEnd = g ? uint64_t(g->totalSectors) * g->bytesPerSector : 0;
  if (volumeEnd < original.size())
    fuzz::Require(after.compare(size_t(volumeEnd), std::string::npos, original, size_t(volumeEnd),
                                std::string::npos) == 0,
                  "nothing past the volume is written");
  if (!g) fuzz::Require(after == original, "an image without a described volume is never written");
  fuzz::Require(std::filesystem::is_empty(work.c), "writing a diskette writes nothing on C:");
  fuzz::Require(ReadBack(work.image) == original, "the image read first is not changed");
  fuzz::Require(std::distance(std::filesystem::directory_iterator(work.dir.path()),
                              std::filesystem::directory_iterator()) == 3,
                "writing an image leaves nothing beside it");
  std::filesystem::remove(work.writable);
}

Work& TheWork() {
  static Work work;
  return work;
}

// size: the size the directory gives the file, unless another entry of the directory bears the
// same name (a damaged directory), which makes it unknown which of them a name opens.
void ReadFile(DosCalls& dos, const std::string& path, std::optional<uint32_t> size) {
  const std::optional<uint16_t> handle = dos.Open(path, fuzz::kOpenRead);
  if (!handle) return;
  uint64_t total = 0;
  bool failed = false;
  for (;;) {
    const std::optional<std::string> piece = dos.Read(*handle, kPiece);
    if (!piece) {
      failed = true;
      break;
    }
    if (piece->empty()) break;
    total += piece->size();
    if (size) fuzz::Require(total <= *size, "no file reads past its size");
  }
  if (size && !failed) fuzz::Require(total == *size, "a file read without an error has its size");

  pc::Regs r;
  r.bx = *handle;
  dos.Call(pc::kDosFileTime, r);
  r = {};
  r.bx = *handle;
  r.setAl(fuzz::kSeekFromEnd);
  r = dos.Call(pc::kDosSeek, r);
  if (size && !r.carry())
    fuzz::Require((uint32_t(r.dx) << 16 | r.ax) == *size, "a file ends at its size");
  dos.Close(*handle);
}

struct Budget {
  size_t directories = kMaxDirectories;
  size_t found = kMaxFound;
  size_t visits = kMaxVisits;
};

// dir ends with a backslash.
void Walk(DosCalls& dos, const std::string& dir, Budget& budget) {
  if (budget.directories == 0) return;
  --budget.directories;
  const std::vector<Found> entries =
      dos.FindAll(dir + "*.*", fuzz::kSearchEverything, budget.found);
  budget.found -= entries.size();
  std::map<std::string, int> named;
  for (const Found& entry : entries) ++named[entry.name];
  for (const Found& entry : entries) {
    if (entry.name == "." || entry.name == "..") continue;
    if (budget.visits == 0) return;
    --budget.visits;
    const std::string path = dir + entry.name;
    dos.Path(pc::kDosAttributes, path);
    if (!(entry.attributes & pc::kAttrDirectory)) {
      ReadFile(dos, path, named[entry.name] == 1 ? std::optional(entry.size) : std::nullopt);
    } else if (path.size() < kLongestWalkPath) {
      dos.Path(pc::kDosChangeDir, path);
      Walk(dos, path + "\\", budget);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Work& work = TheWork();
  std::ofstream(work.image, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));

  pc::MachineConfig config;
  config.drives = {
      testsupport::Diskette('A', {pc::MediumConfig{work.image, "", true, pc::MediumKind::Image}}),
      testsupport::Fixed('C', work.c)};
  config.startDrive = 'C';
  config.video = pc::VideoKind::None;  // DOS alone: a machine without video boots far faster
  try {
    pc::Machine machine(config);
    DosCalls dos(machine);
    dos.FindAll("A:\\*.*", kSearchLabel, 1);
    pc::Regs r;
    r.setDl(kDriveA);
    dos.Call(pc::kDosDiskFree, r);
    Budget budget;
    Walk(dos, "A:\\", budget);
  } catch (const pc::ProgramExit&) {
    // The program's own end is a normal end of a run.
  }
  fuzz::Require(std::filesystem::is_empty(work.c), "reading a diskette writes nothing");
  fuzz::Require(std::distance(std::filesystem::directory_iterator(work.dir.path()),
                              std::filesystem::directory_iterator()) == 2,
                "reading a diskette creates nothing beside the image");
  ChangeCopy(data, size);
  return 0;
}
