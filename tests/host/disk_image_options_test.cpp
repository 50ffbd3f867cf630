// Hard-disk images as fixed disks on the command line (-C IMAGE, IMAGE@N, --drive X=IMAGE) and
// writable diskette images (+IMAGE), with images made by mkfs.fat and sfdisk as their users make
// them: what is no FAT12/FAT16 volume is a usage error that names what the image holds.
#include <gtest/gtest.h>

#include <fstream>

#include "host/command_line.h"
#include "host/exit_status.h"
#include "support/fat_image_builder.h"
#include "support/temp_dir.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using testsupport::RunTool;

constexpr uint64_t kSector = 512;

class DiskImageOptions : public testing::Test {
 protected:
  DiskImageOptions() { fs::create_directory(tmp.path() / "a"); }

  std::string At(const std::string& name) const { return (tmp.path() / name).string(); }

  // An image of megabytes MB partitioned by sfdisk with the given script.
  std::string Partitioned(const std::string& name, uint64_t megabytes, const std::string& table) {
    std::string image = At(name);
    std::ofstream(image).close();
    fs::resize_file(image, megabytes << 20);
    const std::string script = At(name + ".sfdisk");
    std::ofstream(script) << table;
    RunTool({"sh", "-c", "sfdisk -q '" + image + "' < '" + script + "'"});
    return image;
  }

  void Format(const std::string& image, uint64_t startSector,
              const std::vector<std::string>& options = {}) {
    std::vector<std::string> argv = {"mkfs.fat", "--offset", std::to_string(startSector)};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(image);
    RunTool(argv);
  }

  ParsedCommandLine Parse(const std::vector<std::string>& args) {
    std::vector<const char*> argv = {"instmenu"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    return ParseCommandLine(int(argv.size()), argv.data(), std::nullopt);
  }

  testsupport::TempDir tmp;
};

TEST_F(DiskImageOptions, ImagesOfTheUsualKindsAreFixedDisksWithTheirPartition) {
  // A whole volume as mkfs.fat makes it, of the usual emulator sizes.
  for (uint32_t megabytes : {10u, 20u, 32u, 64u, 128u, 504u}) {
    const std::string image = At("whole" + std::to_string(megabytes) + ".img");
    // NOLINTNEXTLINE(bugprone-unused-raii): the builder formats the image as it is made
    testsupport::FatImageBuilder(image, megabytes * 1024);
    const ParsedCommandLine r = Parse({"-A", At("a"), "-C", image});
    ASSERT_TRUE(r.options) << megabytes << " MB: " << r.error;
    const pc::DriveConfig& c = r.options->machine.drives[1];
    ASSERT_TRUE(c.image) << megabytes;
    EXPECT_EQ(c.image->hostPath, fs::path(image));
    EXPECT_EQ(c.image->partition, 0);
    EXPECT_FALSE(c.image->writeProtected);
  }
  // Two FAT16 partitions by sfdisk, formatted by mkfs.fat --offset; the second picked with @2,
  // and on a copy of the disk as a further drive (one image file is one drive's).
  const std::string disk = Partitioned("two.img", 32,
                                       "label: dos\nstart=2048, size=30720, type=06\n"
                                       "start=32768, type=0e\n");
  Format(disk, 2048);
  Format(disk, 32768);
  const std::string copy = At("copy.img");
  fs::copy_file(disk, copy);
  for (const std::string& given : {disk, disk + "@1", disk + "@2"}) {
    const ParsedCommandLine r = Parse({"-A", At("a"), "-C", given, "--drive", "D=" + copy + "@2"});
    ASSERT_TRUE(r.options) << given << ": " << r.error;
    const int expected = given == disk ? 0 : given.back() - '0';
    EXPECT_EQ(r.options->machine.drives[1].image->partition, expected) << given;
    EXPECT_EQ(r.options->machine.drives[1].image->hostPath, fs::path(disk)) << given;
    EXPECT_EQ(r.options->machine.drives[2].image->partition, 2);
  }
}

TEST_F(DiskImageOptions, WhatIsNoFatVolumeIsAUsageErrorNamingWhatWasFound) {
  const std::string gpt = Partitioned(
      "gpt.img", 8, "label: gpt\nstart=2048, type=EBD0A0A2-B9E5-4433-87C0-68B6B72699C7\n");
  const std::string extended = Partitioned("extended.img", 8, "label: dos\nstart=2048, type=05\n");
  const std::string fat32 = Partitioned("fat32.img", 40, "label: dos\nstart=2048, type=0c\n");
  Format(fat32, 2048, {"-F", "32"});
  const std::string fat32AsFat16 =
      Partitioned("fat32in06.img", 40, "label: dos\nstart=2048, type=06\n");
  Format(fat32AsFat16, 2048, {"-F", "32"});
  const std::string ntfs = Partitioned("ntfs.img", 8, "label: dos\nstart=2048, type=07\n");
  {
    std::fstream f(ntfs, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(std::streamoff(2048 * kSector + 3));
    f.write("NTFS    ", 8);
  }
  const std::string empty = Partitioned("unformatted.img", 8, "label: dos\nstart=2048, type=06\n");
  const std::string whole = At("whole.img");
  // NOLINTNEXTLINE(bugprone-unused-raii): the builder formats the image as it is made
  testsupport::FatImageBuilder(whole, 1440);
  const std::string zeros = At("zeros.img");
  std::ofstream(zeros).close();
  fs::resize_file(zeros, 1 << 20);
  const std::string wholeFat32 = At("wholefat32.img");
  // NOLINTNEXTLINE(bugprone-unused-raii): the builder formats the image as it is made
  testsupport::FatImageBuilder(wholeFat32, 40 * 1024, {"-F", "32"});

  struct Case {
    std::string disk;
    const char* message;
  } cases[] = {
      {gpt, "is a GPT disk"},
      {extended, "has only an extended partition"},
      {fat32, "partition 1 FAT32 (type 0Ch)"},
      {fat32 + "@1", "has partition 1 FAT32 (type 0Ch)"},
      {fat32AsFat16, "partition 1 holds a FAT32 volume, not FAT12 or FAT16"},
      {ntfs, "partition 1 NTFS or exFAT (type 07h)"},
      {empty, "partition 1 holds no FAT12 or FAT16 volume"},
      {fat32 + "@3", "has no partition 3"},
      {fat32 + "@5", "the partitions are @1 to @4"},
      {whole + "@1", "is a whole FAT volume without partitions: give it without @1"},
      {zeros, "is neither a FAT12/FAT16 volume nor a disk with a partition table"},
      {wholeFat32, "holds a FAT32 volume, not FAT12 or FAT16"},
      {At("missing.img@1"), "no such directory or disk image"},
  };
  for (const Case& c : cases) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-A", At("a"), "-C", c.disk},
          std::vector<std::string>{"-A", At("a"), "-C", At("a") + "/..", "--drive",
                                   "E=" + c.disk}}) {
      const ParsedCommandLine r = Parse(args);
      EXPECT_FALSE(r.options) << c.disk;
      EXPECT_EQ(r.exitStatus, kExitUsage) << c.disk;
      EXPECT_NE(r.error.find(c.message), std::string::npos) << c.disk << "\n" << r.error;
    }
  }
}

TEST_F(DiskImageOptions, APlusMakesADisketteImageWritableAndHelpListsTheForms) {
  const std::string floppy = At("floppy.img");
  // NOLINTNEXTLINE(bugprone-unused-raii): the builder formats the image as it is made
  testsupport::FatImageBuilder(floppy, 1440);
  const ParsedCommandLine r = Parse({"-A", "+" + floppy, floppy, "-C", At("a")});
  ASSERT_TRUE(r.options) << r.error;
  const std::vector<pc::MediumConfig>& media = r.options->machine.drives[0].media;
  ASSERT_EQ(media.size(), 2u);
  EXPECT_EQ(media[0].kind, pc::MediumKind::Image);
  EXPECT_FALSE(media[0].writeProtected);
  EXPECT_TRUE(media[1].writeProtected);
  EXPECT_FALSE(media[0].partition);

  // A writable image is one writable drive's place of its own, whatever its partitions.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-A", "+" + floppy, "-C", floppy},
        std::vector<std::string>{"-A", At("a"), "-C", floppy, "--drive", "D=" + floppy}}) {
    const ParsedCommandLine shared = Parse(args);
    EXPECT_FALSE(shared.options);
    EXPECT_NE(shared.error.find("share host files"), std::string::npos) << shared.error;
  }

  const ParsedCommandLine help = Parse({"--help"});
  for (const char* form : {"IMAGE@N", "X=DISK", "+IMAGE", "hard-disk image"})
    EXPECT_NE(help.output.find(form), std::string::npos) << form << "\n" << help.output;
}

}  // namespace
}  // namespace host
