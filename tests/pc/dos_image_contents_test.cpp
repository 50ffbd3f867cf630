// What the virtual DOS sees of diskette images that mkfs.fat formatted and mtools filled: the
// same files, directories and label in FAT12 images of three sizes and a FAT16 volume.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

#include "pc/dos/file_search.h"
#include "pc/dos/file_system.h"
#include "pc/dos_fs_fixture.h"
#include "support/fat_image_builder.h"

namespace pc {
namespace {

using fstest::Diskette;
using fstest::Dos;
using fstest::Fixed;
using testsupport::FatImageBuilder;
using testsupport::LocalTime;
using testsupport::TempDir;
using Names = std::vector<std::string>;

constexpr uint16_t kFileNotFound = 2;
constexpr uint16_t kPathNotFound = 3;
constexpr uint16_t kAccessDenied = 5;
constexpr uint16_t kAllEntries = kAttrHidden | kAttrSystem | kAttrDirectory;
constexpr uint16_t kPiece = 16 * 1024;

constexpr uint16_t DosDate(int year, int month, int day) {
  return uint16_t((year - 1980) << 9 | month << 5 | day);
}
constexpr uint16_t DosTime(int hour, int minute, int second) {
  return uint16_t(hour << 11 | minute << 5 | second / 2);
}

struct ImageFormat {
  const char* name;
  uint32_t kilobytes;
  std::vector<std::string> mkfsOptions;
  uint64_t dataBytes;  // clusters times cluster size, as the format has them
};

void PrintTo(const ImageFormat& format, std::ostream* os) {
  *os << format.name;
}

const ImageFormat kFormats[] = {
    {"Fat12At360K", 360, {}, 354 * 1024},
    {"Fat12At720K", 720, {}, 713 * 1024},
    {"Fat12At1440K", 1440, {}, 2847 * 512},
    {"Fat16", 4096, {"-F", "16", "-s", "1"}, 8095 * 512},
};

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  uint32_t x = 12345;
  for (char& c : bytes) c = char((x = x * 1103515245 + 12345) >> 16);
  return bytes;
}

const std::string kReadme = "Read me first.\r\n";
const std::string kBig = Pattern(40000);  // many clusters, and not a whole number of them
const std::string kInner = "inner\r\n";
const std::string kLast = "the deepest file\r\n";

void Fill(FatImageBuilder& image) {
  image.AddFile("README.TXT", kReadme, LocalTime(1994, 6, 15, 13, 45, 30))
      .AddFile("BIG.BIN", kBig, LocalTime(2001, 12, 31, 23, 59, 58))
      .AddFile("EMPTY.DAT", "")
      .AddFile("HIDDEN.SYS", "sys")
      .AddFile("NOARCH.TXT", "n")
      .MakeDirectory("SUB")
      .AddFile("SUB/INNER.TXT", kInner, LocalTime(1988, 2, 29, 8, 0, 0))
      .MakeDirectory("SUB/DEEP")
      .AddFile("SUB/DEEP/LAST.TXT", kLast)
      .AddFile("long file name.txt", "long")
      .AddFile("GONE.TXT", "gone")
      .SetAttributes("HIDDEN.SYS", {"+h", "+s", "+r"})
      .SetAttributes("NOARCH.TXT", {"-a"})
      // After the files: the label entry stands behind them, and behind a deleted entry.
      .SetLabel("ABCDEFGHIJK")
      .Delete("GONE.TXT");
}

class DosImageContents : public testing::TestWithParam<ImageFormat> {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    for (const ImageFormat& f : kFormats) {
      FatImageBuilder image(dir_->path() / (std::string(f.name) + ".img"), f.kilobytes,
                            f.mkfsOptions);
      Fill(image);
    }
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  void SetUp() override {
    MachineConfig config;
    std::filesystem::path image = dir_->path() / (std::string(GetParam().name) + ".img");
    config.drives.push_back(Diskette('A', {testsupport::ImageMedium(image)}));
    config.drives.push_back(Fixed('C', c_.path()));
    config.startDrive = 'C';
    dos_ = std::make_unique<Dos>(config);
  }

  std::string ReadAll(const std::string& path) {
    uint16_t handle = dos_->Open(path, 0);
    std::string bytes;
    for (std::string piece; !(piece = dos_->Read(handle, kPiece)).empty();) bytes += piece;
    EXPECT_FALSE(dos_->Close(handle).carry());
    return bytes;
  }

  static TempDir* dir_;
  TempDir c_;
  std::unique_ptr<Dos> dos_;
};

TempDir* DosImageContents::dir_ = nullptr;

TEST_P(DosImageContents, RootEntriesWithTheirAttributesSizesDatesAndTimes) {
  // Deleted and long-name entries are not entries; the short name of a long one is.
  EXPECT_EQ(dos_->FindAll("A:\\*.*", kAllEntries),
            (Names{"README.TXT", "BIG.BIN", "EMPTY.DAT", "HIDDEN.SYS", "NOARCH.TXT", "SUB",
                   "LONGFI~1.TXT"}));
  EXPECT_EQ(dos_->FindAll("A:\\*.*"),
            (Names{"README.TXT", "BIG.BIN", "EMPTY.DAT", "NOARCH.TXT", "LONGFI~1.TXT"}));

  struct Expected {
    const char* name;
    uint8_t attributes;
    uint32_t size;
    std::optional<DosDateTime> stamp;
  } entries[] = {
      {"README.TXT", kAttrArchive, uint32_t(kReadme.size()),
       DosDateTime{DosDate(1994, 6, 15), DosTime(13, 45, 30)}},
      {"BIG.BIN", kAttrArchive, uint32_t(kBig.size()),
       DosDateTime{DosDate(2001, 12, 31), DosTime(23, 59, 58)}},
      {"EMPTY.DAT", kAttrArchive, 0, std::nullopt},
      {"HIDDEN.SYS", kAttrArchive | kAttrHidden | kAttrSystem | kAttrReadOnly, 3, std::nullopt},
      {"NOARCH.TXT", 0, 1, std::nullopt},
      {"SUB", kAttrDirectory, 0, std::nullopt},
  };
  const uint32_t dta = FarPtr{fstest::kScratch, fstest::kDtaOffset}.Linear();
  for (const Expected& e : entries) {
    SCOPED_TRACE(e.name);
    Regs find;
    find.cx = kAllEntries;
    find = dos_->Path(0x4E, std::string("A:\\") + e.name, find);
    ASSERT_FALSE(find.carry());
    EXPECT_EQ(dos_->FoundAttribute(), e.attributes);
    EXPECT_EQ(dos_->memory().Read32(dta + kDtaSize), e.size);
    Regs attributes = dos_->Attributes(std::string("A:\\") + e.name);
    EXPECT_FALSE(attributes.carry());
    EXPECT_EQ(attributes.cx, e.attributes);
    if (!e.stamp) continue;
    EXPECT_EQ(dos_->memory().Read16(dta + kDtaDate), e.stamp->date);
    EXPECT_EQ(dos_->memory().Read16(dta + kDtaTime), e.stamp->time);
    Regs stamp;
    stamp.bx = dos_->Open(std::string("A:\\") + e.name, 0);
    stamp.setAl(0);
    stamp = dos_->Call(0x57, stamp);
    EXPECT_FALSE(stamp.carry());
    EXPECT_EQ(stamp.dx, e.stamp->date);
    EXPECT_EQ(stamp.cx, e.stamp->time);
    dos_->Close(stamp.bx);
  }
}

TEST_P(DosImageContents, FilesReadByteForByte) {
  EXPECT_EQ(ReadAll("A:\\README.TXT"), kReadme);
  EXPECT_EQ(ReadAll("a:\\big.bin"), kBig);
  EXPECT_EQ(ReadAll("A:EMPTY.DAT"), "");
  EXPECT_EQ(ReadAll("A:\\LONGFI~1.TXT"), "long");
  EXPECT_EQ(ReadAll("A:\\SUB\\INNER.TXT"), kInner);
  EXPECT_EQ(ReadAll("A:/SUB/DEEP/LAST.TXT"), kLast);

  // Across cluster boundaries from a position in the middle, and short at the end.
  uint16_t handle = dos_->Open("A:\\BIG.BIN", 0);
  EXPECT_EQ(dos_->Seek(handle, 1000, 0).ax, 1000);
  EXPECT_EQ(dos_->Read(handle, 5000), kBig.substr(1000, 5000));
  EXPECT_EQ(dos_->Seek(handle, -10, 2).ax, uint16_t(kBig.size() - 10));
  EXPECT_EQ(dos_->Read(handle, 100), kBig.substr(kBig.size() - 10));
  EXPECT_EQ(dos_->Read(handle, 100), "");
  dos_->Close(handle);
}

TEST_P(DosImageContents, SubdirectoriesAndMissingPaths) {
  ASSERT_FALSE(dos_->Path(0x3B, "A:\\SUB").carry());
  EXPECT_EQ(dos_->FindAll("A:*.*", kAllEntries), (Names{".", "..", "INNER.TXT", "DEEP"}));
  EXPECT_EQ(dos_->FindAll("A:DEEP\\*.TXT"), (Names{"LAST.TXT"}));
  EXPECT_EQ(ReadAll("A:DEEP\\LAST.TXT"), kLast);
  EXPECT_EQ(dos_->Attributes("A:DEEP").cx, kAttrDirectory);

  struct Case {
    uint8_t function;
    const char* path;
    uint16_t error;
  } cases[] = {
      {0x3D, "A:\\SUB\\NOPE.TXT", kFileNotFound}, {0x3D, "A:\\NOPE\\X.TXT", kPathNotFound},
      {0x3D, "A:\\README.TXT\\X", kPathNotFound}, {0x3B, "A:\\SUB\\INNER.TXT", kPathNotFound},
      {0x3D, "A:\\SUB", kAccessDenied},           {0x3D, "A:\\GONE.TXT", kFileNotFound},
  };
  for (const Case& c : cases) {
    Regs r = dos_->Path(c.function, c.path);
    EXPECT_TRUE(r.carry()) << c.path;
    EXPECT_EQ(r.ax, c.error) << c.path;
  }
}

TEST_P(DosImageContents, ElevenCharacterLabelAndFreeSpace) {
  EXPECT_EQ(dos_->FindAll("A:\\*.*", kAttrVolumeLabel), (Names{"ABCDEFGH.IJK"}));
  EXPECT_EQ(dos_->FoundAttribute(), kAttrVolumeLabel);
  EXPECT_EQ(dos_->machine().dos().files().DescribeMedium('A', 0)->label, "ABCDEFGHIJK");

  Regs free;
  free.setDl(1);
  free = dos_->Call(0x36, free);
  ASSERT_NE(free.ax, 0xFFFF);
  uint64_t cluster = uint64_t(free.ax) * free.cx;
  EXPECT_EQ(cluster * free.dx, GetParam().dataBytes);
  EXPECT_LT(free.bx, free.dx);
  EXPECT_GT(cluster * free.bx, GetParam().dataBytes - kBig.size() - 16 * 1024);
}

INSTANTIATE_TEST_SUITE_P(Formats, DosImageContents, testing::ValuesIn(kFormats),
                         [](const testing::TestParamInfo<ImageFormat>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace pc
