// How an image is read: the FAT and each directory once, file data a window at a time and in one
// host read per contiguous run of clusters beyond that, fragmented chains followed, the first FAT
// copy trusted, a diskette's standard format when its boot sector says nothing sensible, and the
// image read again when the host file is replaced.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "pc/dos/fat_image_medium.h"
#include "pc/dos/file_system.h"
#include "pc/dos/host_directory_medium.h"
#include "pc/dos_fs_fixture.h"
#include "support/fat_image_builder.h"

namespace pc {
namespace {

using fstest::Disk;
using fstest::Diskette;
using fstest::Dos;
using fstest::Fixed;
using testsupport::FatImageBuilder;
using testsupport::TempDir;
using Names = std::vector<std::string>;

constexpr uint16_t kPiece = 16 * 1024;
// Where a diskette's boot sector keeps the parameters that describe its format.
constexpr size_t kParametersAt = 11;
constexpr size_t kParametersEnd = 36;
// The second FAT copy of a 1.44 MB diskette: after the boot sector and the 9 sectors of the
// first.
constexpr size_t kSecondFatAt = 10 * 512;
constexpr size_t kFatBytes = 9 * 512;

std::string Pattern(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  for (char& c : bytes) c = char((seed = seed * 1103515245 + 12345) >> 16);
  return bytes;
}

struct NamedFile {
  std::string name;
  std::string bytes;
};

const std::vector<NamedFile>& Files() {
  static const std::vector<NamedFile> files = {
      {"LARGE.BIN", Pattern(300000, 1)},
      {"MIDDLE.BIN", Pattern(70000, 2)},
      {"SMALL.TXT", Pattern(700, 3)},
      {"ONE.TXT", "1"},
      {"EMPTY.TXT", ""},
  };
  return files;
}

MachineConfig TwoDrives(const std::vector<MediumConfig>& media, const TempDir& c) {
  MachineConfig config;
  config.drives.push_back(Diskette('A', media));
  config.drives.push_back(Fixed('C', c.path()));
  config.startDrive = 'C';
  return config;
}

// The DOS reads ReadAll has made.
uint64_t dosReads = 0;

std::string ReadAll(Dos& dos, const std::string& path) {
  uint16_t handle = dos.Open(path, 0);
  std::string bytes;
  for (std::string piece; ++dosReads, !(piece = dos.Read(handle, kPiece)).empty();) bytes += piece;
  dos.Close(handle);
  return bytes;
}

FatImageMedium& ImageIn(Dos& dos) {
  return dynamic_cast<FatImageMedium&>(*dos.machine().dos().files().MediumIn('A'));
}

TEST(DosImageReading, ReadingCostsOneHostReadAPieceAndOnePassOverTheFat) {
  TempDir work, c;
  FatImageBuilder image(work.path() / "disk.img", 1440);
  std::filesystem::create_directory(work.path() / "dir");
  for (const NamedFile& f : Files()) {
    image.AddFile(f.name, f.bytes);
    work.Write("dir/" + f.name, f.bytes);
  }
  Dos dos(TwoDrives({testsupport::ImageMedium(image.path()), Disk(work.path() / "dir")}, c));

  dosReads = 0;
  for (int pass = 0; pass < 2; ++pass)
    for (const NamedFile& f : Files()) EXPECT_EQ(ReadAll(dos, "A:\\" + f.name), f.bytes);
  const ImageReadCounts counts = ImageIn(dos).readCounts();
  const uint64_t pieces = dosReads;

  // A directory reads a file read through a window at a time: fewer host reads than pieces.
  ASSERT_TRUE(dos.machine().dos().InsertMedium('A', 1));
  for (int pass = 0; pass < 2; ++pass)
    for (const NamedFile& f : Files()) EXPECT_EQ(ReadAll(dos, "A:\\" + f.name), f.bytes);
  auto& directory = dynamic_cast<HostDirectoryMedium&>(*dos.machine().dos().files().MediumIn('A'));

  EXPECT_EQ(counts.boot, 1u);
  EXPECT_EQ(counts.fat, 1u);
  EXPECT_LE(counts.data, pieces);
  EXPECT_LT(directory.dataCalls(), pieces / 2);
}

TEST(DosImageReading, EachDirectoryIsReadOnceHoweverOftenPathsLeadThroughIt) {
  TempDir work, c;
  FatImageBuilder image(work.path() / "disk.img", 1440);
  image.MakeDirectory("SUB").MakeDirectory("SUB/DEEP").AddFile("SUB/DEEP/FILE.TXT", "deep");
  Dos dos(TwoDrives({testsupport::ImageMedium(image.path())}, c));
  for (int pass = 0; pass < 3; ++pass) {
    EXPECT_EQ(dos.FindAll("A:\\SUB\\DEEP\\*.*"), (Names{"FILE.TXT"}));
    EXPECT_EQ(ReadAll(dos, "A:\\SUB\\DEEP\\FILE.TXT"), "deep");
  }
  EXPECT_EQ(ImageIn(dos).readCounts().directory, 3u);  // the root, SUB and DEEP
}

TEST(DosImageReading, AFragmentedFileIsFollowedRunByRun) {
  TempDir work, c;
  FatImageBuilder image(work.path() / "disk.img", 1440);
  const std::string scattered = Pattern(5000, 4);  // ten clusters, three fit in the hole
  image.AddFile("A.TXT", Pattern(600, 5))
      .AddFile("B.TXT", Pattern(1500, 6))
      .AddFile("C.TXT", Pattern(600, 7))
      .Delete("B.TXT")
      .AddFile("D.TXT", scattered);
  Dos dos(TwoDrives({testsupport::ImageMedium(image.path())}, c));
  uint16_t handle = dos.Open("A:\\D.TXT", 0);
  uint64_t before = ImageIn(dos).readCounts().data;
  EXPECT_EQ(dos.Read(handle, kPiece), scattered);
  // The hole, then the rest: one read where the window read ahead at the hole holds the rest.
  EXPECT_LE(ImageIn(dos).readCounts().data - before, 2u);
  dos.Close(handle);
  EXPECT_EQ(ReadAll(dos, "A:\\C.TXT"), Pattern(600, 7));
}

TEST(DosImageReading, SmallFilesOneAfterTheOtherAreReadAWindowAtATime) {
  TempDir work, c;
  FatImageBuilder image(work.path() / "disk.img", 1440);
  // Over a megabyte of files of odd sizes, so that some straddle the edge of a window.
  std::vector<NamedFile> files;
  for (uint32_t i = 0; i < 200; ++i) {
    files.push_back({"F" + std::to_string(i) + ".DAT", Pattern(3000 + 37 * i, 100 + i)});
    image.AddFile(files.back().name, files.back().bytes);
  }
  Dos dos(TwoDrives({testsupport::ImageMedium(image.path())}, c));
  const uint64_t before = ImageIn(dos).readCounts().data;
  for (const NamedFile& f : files) EXPECT_EQ(ReadAll(dos, "A:\\" + f.name), f.bytes) << f.name;
  EXPECT_LE(ImageIn(dos).readCounts().data - before, 10u);
  // Back to the first, which the window has left: read again, as it is.
  EXPECT_EQ(ReadAll(dos, "A:\\" + files.front().name), files.front().bytes);
}

// An image of `kilobytes` with one file in a subdirectory, its bytes from..to made nonsense.
std::filesystem::path SpoiledImage(const TempDir& work, uint32_t kilobytes,
                                   const std::vector<std::string>& mkfsOptions, size_t from,
                                   size_t to) {
  FatImageBuilder image(work.path() / "disk.img", kilobytes, mkfsOptions);
  image.MakeDirectory("SUB").AddFile("SUB/FILE.BIN", Pattern(9000, 8));
  std::string bytes = testsupport::ReadImage(image.path());
  std::fill(bytes.begin() + from, bytes.begin() + to, char(0xFF));
  testsupport::WriteImage(image.path(), bytes);
  return image.path();
}

void ExpectTheFileIsRead(const std::filesystem::path& image) {
  TempDir c;
  Dos dos(TwoDrives({testsupport::ImageMedium(image)}, c));
  EXPECT_EQ(dos.FindAll("A:\\SUB\\*.*"), (Names{"FILE.BIN"}));
  EXPECT_EQ(ReadAll(dos, "A:\\SUB\\FILE.BIN"), Pattern(9000, 8));
}

TEST(DosImageReading, OnlyTheFirstFatCopyIsRead) {
  TempDir work;
  ExpectTheFileIsRead(SpoiledImage(work, 1440, {}, kSecondFatAt, kSecondFatAt + kFatBytes));
}

TEST(DosImageReading, NonsenseParametersOfADisketteSizeGiveItsStandardFormat) {
  // mkfs.fat told to lay each size out as DOS formats it.
  struct Case {
    uint32_t kilobytes;
    std::vector<std::string> mkfsOptions;
  } cases[] = {
      {160, {"-s", "1", "-r", "64"}},
      {180, {"-s", "1", "-r", "64"}},
      {320, {"-s", "2", "-r", "112"}},
      {360, {}},
      {720, {}},
      {1200, {}},
      {1440, {}},
      {2880, {"-s", "2", "-r", "240"}},
  };
  TempDir work;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kilobytes);
    ExpectTheFileIsRead(
        SpoiledImage(work, c.kilobytes, c.mkfsOptions, kParametersAt, kParametersEnd));
  }
}

TEST(DosImageReading, AnImageReplacedOnTheHostIsReadAgainAndOpenFilesKeepTheirs) {
  TempDir work, c;
  FatImageBuilder first(work.path() / "first.img", 720);
  first.AddFile("OLD.TXT", "old contents");
  FatImageBuilder second(work.path() / "second.img", 720, {"-n", "NEWER"});
  second.AddFile("NEW.TXT", "new contents");
  const std::filesystem::path inserted = work.path() / "disk.img";
  std::filesystem::copy_file(first.path(), inserted);
  Dos dos(TwoDrives({testsupport::ImageMedium(inserted)}, c));

  EXPECT_EQ(dos.FindAll("A:\\*.*"), (Names{"OLD.TXT"}));
  uint16_t handle = dos.Open("A:\\OLD.TXT", 0);
  std::filesystem::rename(second.path(), inserted);
  EXPECT_EQ(dos.FindAll("A:\\*.*"), (Names{"NEW.TXT"}));
  EXPECT_EQ(dos.machine().dos().files().DescribeMedium('A', 0)->label, "NEWER");
  EXPECT_EQ(dos.Read(handle, kPiece), "old contents");
  dos.Close(handle);
}

}  // namespace
}  // namespace pc
