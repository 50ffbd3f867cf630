// A writable FAT image as a fixed disk, side by side with a host directory: random sequences of
// DOS file operations give the same results and leave the same tree on both, after every step
// and after the run's changes are committed, and fsck.fat finds the image clean. A nearly full
// image comes back short where the disk is full and loses nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "pc/dos/dos_datetime.h"
#include "pc/dos_fs_fixture.h"
#include "support/disk_image_builder.h"
#include "support/fat_image_builder.h"

namespace pc {
namespace {

namespace fs = std::filesystem;
using fstest::Dos;

struct RandomCase {
  const char* name;
  testsupport::DiskLayout layout;
  uint32_t kilobytes;
  std::vector<std::string> mkfs;
  // Bytes left free by a file put on the image first; 0 for an empty image.
  uint32_t leaveFree;
  int operations;
};

class RandomOperations : public testing::TestWithParam<RandomCase> {};

// Paths the operations choose from: few enough that they meet each other often.
const char* const kDirectories[] = {"", "SUB", "SUB\\DEEP", "OTHER"};
const char* const kFiles[] = {"A.TXT", "B.DAT", "C", "LONGNAME.EXT", "E.1"};
// Pairs of handles open at once: the program's table has 20, 5 of them DOS's own.
constexpr size_t kMostOpen = 7;
constexpr int kListingSteps = 4;
constexpr int kContentSteps = 100;

// One call's result as a program sees it.
struct Outcome {
  bool carry = false;
  uint16_t ax = 0;
  std::string data;
  bool operator==(const Outcome&) const = default;
};

std::string Describe(const Outcome& o) {
  return (o.carry ? "error " : "ok ") + std::to_string(o.ax) + " (" +
         std::to_string(o.data.size()) + " bytes)";
}

class SideBySide {
 public:
  SideBySide(Dos& dos, bool full) : dos_(dos), full_(full) {}

  // A path on one side: C: is the directory, D: the image.
  static std::string On(char drive, const std::string& path) {
    return std::string(1, drive) + ":\\" + path;
  }

  Outcome Call(uint8_t function, Regs r, const std::string& path, const std::string& second = "") {
    if (!second.empty()) {
      dos_.Put(fstest::kSecondPathOffset, second);
      r.es = fstest::kScratch;
      r.di = fstest::kSecondPathOffset;
    }
    r = path.empty() ? dos_.Call(function, r) : dos_.Path(function, path, r);
    return Outcome{r.carry(), r.ax, ""};
  }

  Outcome Read(uint16_t handle, uint16_t count) {
    Regs r;
    r.bx = handle;
    r.cx = count;
    r.ds = fstest::kBufferSegment;
    r = dos_.Call(0x3F, r);
    Outcome o{r.carry(), r.ax, ""};
    if (!r.carry()) {
      o.data.resize(r.ax);
      dos_.memory().ReadBlock(FarPtr{fstest::kBufferSegment, 0}.Linear(), o.data.data(), r.ax);
    }
    return o;
  }

  Outcome Write(uint16_t handle, const std::string& bytes) {
    Regs r = dos_.Write(handle, bytes);
    return Outcome{r.carry(), r.ax, ""};
  }

  Dos& dos() { return dos_; }
  bool full() const { return full_; }

 private:
  Dos& dos_;
  bool full_;
};

struct OpenPair {
  std::string path;
  uint16_t directory;  // handle on C:
  uint16_t image;      // handle on D:
};

// Entries as DOS lists them below dir on a drive: name, attributes, size, time, and for files
// their bytes. Times agree to the two-second step they may fall on either side of.
using Listing = std::map<std::string, std::string>;

void ListBelow(Dos& dos, char drive, const std::string& dir, Listing& out, bool contents,
               std::map<std::string, time_t>& times, uint8_t attributeMask) {
  const std::string prefix = dir.empty() ? "" : dir + "\\";
  Regs r;
  r.cx = 0x16;
  std::vector<std::pair<std::string, uint8_t>> found;
  for (r = dos.Path(0x4E, SideBySide::On(drive, prefix + "*.*"), r); !r.carry();
       r = dos.Call(0x4F)) {
    const std::string name = dos.FoundName();
    if (name == "." || name == "..") continue;
    const uint32_t base = FarPtr{fstest::kScratch, fstest::kDtaOffset}.Linear();
    const uint8_t attributes =
        dos.memory().Read8(FarPtr{fstest::kScratch, fstest::kDtaOffset + 21});
    DosDateTime stamp{uint16_t(dos.memory().Read8(base + 24) | dos.memory().Read8(base + 25) << 8),
                      uint16_t(dos.memory().Read8(base + 22) | dos.memory().Read8(base + 23) << 8)};
    const uint32_t size = uint32_t(dos.memory().Read8(base + 26)) |
                          uint32_t(dos.memory().Read8(base + 27)) << 8 |
                          uint32_t(dos.memory().Read8(base + 28)) << 16 |
                          uint32_t(dos.memory().Read8(base + 29)) << 24;
    out[prefix + name] = std::to_string(attributes & attributeMask) + " " + std::to_string(size);
    times[prefix + name] = FromDosDateTime(stamp);
    found.emplace_back(name, attributes);
  }
  for (const auto& [name, attributes] : found) {
    if (attributes & 0x10) {
      ListBelow(dos, drive, prefix + name, out, contents, times, attributeMask);
    } else if (contents) {
      Regs o;
      o.setAl(0);
      o = dos.Path(0x3D, SideBySide::On(drive, prefix + name), o);
      if (o.carry()) {
        out[prefix + name] += " unopenable";
        continue;
      }
      const uint16_t h = o.ax;
      std::string bytes, piece;
      while (!(piece = dos.Read(h, 32768)).empty()) bytes += piece;
      dos.Close(h);
      out[prefix + name] += " " + bytes;
    }
  }
}

// openFiles: paths whose times are not compared, since a medium may give a file open for writing
// its time at any write or only at the close.
// attributeMask: the attribute bits compared.
void ExpectSameListing(Dos& dos, bool contents, const std::string& step,
                       const std::vector<std::string>& openFiles = {},
                       uint8_t attributeMask = 0xFF) {
  Listing directory, image;
  std::map<std::string, time_t> directoryTimes, imageTimes;
  ListBelow(dos, 'C', "", directory, contents, directoryTimes, attributeMask);
  ListBelow(dos, 'D', "", image, contents, imageTimes, attributeMask);
  ASSERT_EQ(image.size(), directory.size()) << step;
  for (const auto& [name, entry] : directory) {
    auto found = image.find(name);
    ASSERT_NE(found, image.end()) << step << ": " << name << " missing on the image";
    ASSERT_TRUE(found->second == entry)
        << step << ": " << name << "\n  directory: " << entry.substr(0, 40)
        << "\n  image:     " << found->second.substr(0, 40);
    // A host directory's time is its last change's; an image's directory keeps its making.
    const bool isDirectory = std::stoi(entry) & 0x10;
    const bool isOpen = std::find(openFiles.begin(), openFiles.end(), name) != openFiles.end();
    if (!isDirectory && !isOpen) {
      ASSERT_LE(std::abs(double(imageTimes[name] - directoryTimes[name])), 2.0)
          << step << ": " << name << " image " << imageTimes[name] << ", directory "
          << directoryTimes[name];
    }
  }
}

std::string RandomBytes(std::mt19937& random, size_t size) {
  std::string bytes(size, '\0');
  for (char& c : bytes) c = char(random() & 0xFF);
  return bytes;
}

TEST_P(RandomOperations, AgreeWithADirectoryAndLeaveTheImageClean) {
  const RandomCase& c = GetParam();
  testsupport::TempDir tmp;
  const fs::path dir = tmp.path() / "c";
  fs::create_directory(dir);
  testsupport::DiskImage made =
      testsupport::MakeDiskImage(tmp.path() / "d.img", c.layout, c.kilobytes, c.mkfs);
  uint64_t free = testsupport::FreeBytes(made);
  if (c.leaveFree) {
    ASSERT_GT(free, c.leaveFree);
    testsupport::AddToDiskImage(made, "FILLER.BIN", std::string(free - c.leaveFree, 'f'));
    // The same file on the directory side, so that both list the same.
    std::ofstream(dir / "FILLER.BIN", std::ios::binary) << std::string(free - c.leaveFree, 'f');
  }
  const uintmax_t imageBytes = fs::file_size(made.path);

  MachineConfig config;
  config.drives.push_back(testsupport::Fixed('C', dir));
  config.drives.push_back(testsupport::ImageFixedDisk('D', made));
  config.startDrive = 'C';
  std::mt19937 random(20240917u ^ uint32_t(c.operations));
  {
    Dos dos(config);
    SideBySide both(dos, c.leaveFree != 0);
    std::vector<OpenPair> open;
    int shortWrites = 0;
    for (int step = 0; step < c.operations; ++step) {
      const std::string directory = kDirectories[random() % std::size(kDirectories)];
      const std::string file =
          (directory.empty() ? "" : directory + "\\") + kFiles[random() % std::size(kFiles)];
      const int kind = int(random() % 100);
      std::string what;
      Outcome onDirectory, onImage;
      auto paired = [&](auto call) {
        onImage = call('D');
        // A full image refuses what a directory takes: the directory side is spared it.
        if (both.full() && onImage.carry && onImage.ax == 5) {
          onDirectory = onImage;
          return;
        }
        onDirectory = call('C');
      };
      if (kind < 12 && open.size() < kMostOpen) {
        what = "create " + file;
        Outcome d = both.Call(0x3C, Regs{}, SideBySide::On('C', file));
        Outcome i = both.Call(0x3C, Regs{}, SideBySide::On('D', file));
        if (both.full() && i.carry && i.ax == 5 && !d.carry) {
          // The image's directory is full: the directory side forgets the file again.
          Regs close;
          close.bx = d.ax;
          dos.Call(0x3E, close);
          both.Call(0x41, Regs{}, SideBySide::On('C', file));
          d = i;
        }
        onDirectory = Outcome{d.carry, 0, ""};
        onImage = Outcome{i.carry, 0, ""};
        if (d.carry) onDirectory.ax = d.ax;
        if (i.carry) onImage.ax = i.ax;
        if (!d.carry && !i.carry) open.push_back({file, d.ax, i.ax});
      } else if (kind < 20 && open.size() < kMostOpen) {
        what = "open " + file;
        Regs mode;
        mode.setAl(2);
        Outcome d = both.Call(0x3D, mode, SideBySide::On('C', file));
        Outcome i = both.Call(0x3D, mode, SideBySide::On('D', file));
        onDirectory = Outcome{d.carry, uint16_t(d.carry ? d.ax : 0), ""};
        onImage = Outcome{i.carry, uint16_t(i.carry ? i.ax : 0), ""};
        if (!d.carry && !i.carry) open.push_back({file, d.ax, i.ax});
      } else if (kind < 45 && !open.empty()) {
        OpenPair& h = open[random() % open.size()];
        const size_t size = random() % 8 == 0 ? random() % 40000 : random() % 3000;
        const std::string bytes = RandomBytes(random, size);
        what = "write " + std::to_string(size) + " to " + h.path;
        onImage = both.Write(h.image, bytes);
        if (both.full() && !onImage.carry && onImage.ax < size) {
          ++shortWrites;
          // What did not fit is not written on the directory side either.
          onDirectory =
              onImage.ax == 0 ? onImage : both.Write(h.directory, bytes.substr(0, onImage.ax));
        } else {
          onDirectory = both.Write(h.directory, bytes);
        }
      } else if (kind < 55 && !open.empty()) {
        OpenPair& h = open[random() % open.size()];
        const uint8_t origin = uint8_t(random() % 3);
        int32_t offset = int32_t(random() % 6000) - (origin == 0 ? 0 : 3000);
        if (random() % 10 == 0) offset += 70000;  // far past the end: a sparse write follows
        what =
            "seek " + std::to_string(offset) + " from " + std::to_string(origin) + " in " + h.path;
        Regs seek;
        seek.setAl(origin);
        seek.cx = uint16_t(uint32_t(offset) >> 16);
        seek.dx = uint16_t(uint32_t(offset));
        seek.bx = h.directory;
        onDirectory = both.Call(0x42, seek, "");
        seek.bx = h.image;
        onImage = both.Call(0x42, seek, "");
      } else if (kind < 63 && !open.empty()) {
        OpenPair& h = open[random() % open.size()];
        what = "read " + h.path;
        const uint16_t count = uint16_t(random() % 9000);
        onDirectory = both.Read(h.directory, count);
        onImage = both.Read(h.image, count);
        onDirectory.data = onDirectory.data == onImage.data ? "same" : "differs";
        onImage.data = "same";
      } else if (kind < 66 && !open.empty() && !both.full()) {
        OpenPair& h = open[random() % open.size()];
        what = "cut or extend " + h.path + " at its position";
        onDirectory = both.Write(h.directory, "");
        onImage = both.Write(h.image, "");
      } else if (kind < 70 && !open.empty() && !both.full()) {
        // Not on a full disk: a write that fits nothing still counts as a write after the time
        // was set, and the directory side is spared that write.
        OpenPair& h = open[random() % open.size()];
        what = "set the time of " + h.path;
        Regs stamp;
        stamp.setAl(1);
        stamp.cx = uint16_t((random() % 24) << 11 | (random() % 60) << 5 | (random() % 30));
        stamp.dx = uint16_t((random() % 40) << 9 | (1 + random() % 12) << 5 | (1 + random() % 28));
        stamp.bx = h.directory;
        onDirectory = both.Call(0x57, stamp, "");
        stamp.bx = h.image;
        onImage = both.Call(0x57, stamp, "");
      } else if (kind < 80 && !open.empty()) {
        const size_t which = random() % open.size();
        what = "close " + open[which].path;
        Regs close;
        close.bx = open[which].directory;
        onDirectory = both.Call(0x3E, close, "");
        close.bx = open[which].image;
        onImage = both.Call(0x3E, close, "");
        open.erase(open.begin() + ptrdiff_t(which));
      } else if (kind < 85) {
        // Files open are not deleted: what a handle on a deleted file does differs by medium.
        bool isOpen = false;
        for (const OpenPair& h : open) isOpen = isOpen || h.path == file;
        if (isOpen) continue;
        what = "delete " + file;
        paired([&](char d) { return both.Call(0x41, Regs{}, SideBySide::On(d, file)); });
      } else if (kind < 90) {
        // Nor renamed: a handle keeps the name it was opened under for its attributes.
        bool isOpen = false;
        for (const OpenPair& h : open) isOpen = isOpen || h.path == file;
        if (isOpen) continue;
        const std::string toDirectory =
            random() % 2 ? directory : kDirectories[random() % std::size(kDirectories)];
        const std::string target =
            (toDirectory.empty() ? "" : toDirectory + "\\") + kFiles[random() % std::size(kFiles)];
        what = "rename " + file + " to " + target;
        paired([&](char d) {
          return both.Call(0x56, Regs{}, SideBySide::On(d, file), SideBySide::On(d, target));
        });
      } else if (kind < 94) {
        const std::string made = directory.empty() ? "OTHER" : directory;
        what = "make directory " + made;
        paired([&](char d) { return both.Call(0x39, Regs{}, SideBySide::On(d, made)); });
      } else if (kind < 97) {
        what = "remove directory " + directory;
        paired([&](char d) { return both.Call(0x3A, Regs{}, SideBySide::On(d, directory)); });
      } else {
        Regs attributes;
        attributes.setAl(1);
        attributes.cx = uint16_t(random() % 2 ? 0x20 : (random() % 8) | (random() % 2 ? 0x20 : 0));
        what = "set attributes " + std::to_string(attributes.cx) + " of " + file;
        paired([&](char d) { return both.Call(0x43, attributes, SideBySide::On(d, file)); });
      }
      const std::string shown = "step " + std::to_string(step) + ", " + what;
      ASSERT_EQ(onImage.carry, onDirectory.carry)
          << shown << ": image " << Describe(onImage) << ", directory " << Describe(onDirectory);
      ASSERT_EQ(onImage.ax, onDirectory.ax)
          << shown << ": image " << Describe(onImage) << ", directory " << Describe(onDirectory);
      ASSERT_EQ(onImage.data, onDirectory.data) << shown;
      // Every result is compared; the whole tree every few steps, with the files' bytes now and
      // then, which keeps the test fast and still finds a difference near the step that made it.
      if (step % kListingSteps != 0) continue;
      std::vector<std::string> openFiles;
      for (const OpenPair& h : open) openFiles.push_back(h.path);
      ASSERT_NO_FATAL_FAILURE(ExpectSameListing(dos, step % kContentSteps == 0, shown, openFiles));
    }
    for (const OpenPair& h : open) {
      dos.Close(h.directory);
      dos.Close(h.image);
    }
    ASSERT_NO_FATAL_FAILURE(ExpectSameListing(dos, true, "at the end of the run"));
    if (both.full()) {
      EXPECT_GT(shortWrites, 0) << "the disk never filled up";
    }
    testsupport::SettleDrives();
  }
  EXPECT_EQ(fs::file_size(made.path), imageBytes);
  EXPECT_FALSE(fs::exists(made.path.string() + ".instmenu-journal"));
  EXPECT_EQ(testsupport::FsckProblems(made), "") << "fsck.fat -n found problems";
  // What was committed is what the next run sees. A host directory keeps a file's read-only mark
  // alone from one run to the next, an image every attribute.
  Dos next(config);
  ASSERT_NO_FATAL_FAILURE(ExpectSameListing(next, true, "in the next run", {}, 0x11));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RandomOperations,
    testing::Values(
        RandomCase{"Fat12Diskette", testsupport::DiskLayout::Whole, 1440, {}, 0, 2000},
        RandomCase{"Fat16SmallClusters",
                   testsupport::DiskLayout::Whole,
                   16 * 1024,
                   {"-F", "16", "-s", "1"},
                   0,
                   2000},
        RandomCase{"Fat16Partition", testsupport::DiskLayout::Partitioned, 32 * 1024, {}, 0, 2000},
        RandomCase{"NearlyFullFat12", testsupport::DiskLayout::Whole, 360, {}, 24 * 1024, 1500},
        RandomCase{"NearlyFullPartition",
                   testsupport::DiskLayout::Partitioned,
                   2 * 1024,
                   {"-s", "8"},
                   40 * 1024,
                   1500}),
    [](const testing::TestParamInfo<RandomCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pc
