// A damaged diskette image in the middle of an installation with the real instmenu, headless:
// the second diskette is an image whose file system has been broken in one place. The program
// reports a disk error and goes on; nothing is left half copied and nothing crashes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "install_fixture.h"
#include "support/fat_image_builder.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kDisketteKilobytes = 1440;
constexpr int kImageDisk = 1;
// Welcome, the three answers (with the directory created), the confirmation, the copy task and
// the second diskette put in at its request.
constexpr const char* kToTheImage =
    "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{disk A 2}{Enter}";
// The error box closed, Esc in the main menu, Ok at the exit question, Program Disk 1 back.
constexpr const char* kLeave = "{Enter}{Esc}{Enter}{disk A 1}{Enter}";
constexpr const char* kDiskError = "Disk error encountered, or required file not";
constexpr const char* kCopyNotDone = "F-Option 0\r\n";
// The second diskette's largest file, eight clusters long.
constexpr const char* kDamagedFile = "ZOLT.FNT";
constexpr const char* kDamagedSlot = "ZOLT    FNT";

// Boot sector fields and directory slot fields used to find and break things.
constexpr size_t kBytesPerSectorAt = 11;
constexpr size_t kReservedSectorsAt = 14;
constexpr size_t kStartClusterAt = 26;
constexpr size_t kFileSizeAt = 28;
constexpr uint16_t kFat12Mask = 0x0FFF;
constexpr uint16_t kBadClusterMark = 0x0FF7;
// A 1440 KB diskette has 2847 clusters.
constexpr uint16_t kClusterPastTheEnd = 0x0FF0;
// The high word of a file size: 10h makes the file a megabyte longer than its chain.
constexpr uint16_t kSizeHighWordPastTheChain = 0x0010;

size_t FatStart(const std::string& image) {
  return size_t(testsupport::Get16(image, kReservedSectorsAt)) *
         testsupport::Get16(image, kBytesPerSectorAt);
}

// Sets a cluster's entry in the first FAT, 12 bits packed two to three bytes.
void PutFat12(std::string& image, uint16_t cluster, uint16_t value) {
  const size_t at = FatStart(image) + cluster + cluster / 2;
  uint16_t pair = testsupport::Get16(image, at);
  if (cluster % 2 == 0)
    pair = uint16_t((pair & ~kFat12Mask) | (value & kFat12Mask));
  else
    pair = uint16_t((pair & kFat12Mask) | uint16_t(value << 4));
  testsupport::Put16(image, at, pair);
}

uint16_t StartCluster(const std::string& image) {
  return testsupport::Get16(image, testsupport::FindSlot(image, kDamagedSlot) + kStartClusterAt);
}

struct Damage {
  const char* what;
  std::function<void(std::string&)> apply;
};

const Damage kDamages[] = {
    {"a chain that loops on its first cluster",
     [](std::string& image) { PutFat12(image, StartCluster(image), StartCluster(image)); }},
    {"a chain that ends on a bad cluster",
     [](std::string& image) { PutFat12(image, StartCluster(image) + 2, kBadClusterMark); }},
    {"a chain that ends early",
     [](std::string& image) { PutFat12(image, StartCluster(image) + 2, kFat12Mask); }},
    {"a start cluster past the end of the disk",
     [](std::string& image) {
       testsupport::Put16(image, testsupport::FindSlot(image, kDamagedSlot) + kStartClusterAt,
                          kClusterPastTheEnd);
     }},
    {"a size far beyond its chain",
     [](std::string& image) {
       testsupport::Put16(image, testsupport::FindSlot(image, kDamagedSlot) + kFileSizeAt + 2,
                          kSizeHighWordPastTheChain);
     }},
    {"a free cluster in the chain",
     [](std::string& image) { PutFat12(image, StartCluster(image), 0); }},
};

TEST(DamagedImage, ReportsADiskErrorAndLeavesNoPartialCopy) {
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.what);
    SampleInstall run;
    const fs::path image = run.tmp.path() / "disk2.img";
    testsupport::FatImageBuilder builder(image, kDisketteKilobytes);
    builder.SetLabel(kSampleLabels[kImageDisk]);
    for (const auto& entry : fs::directory_iterator(run.Disk(kImageDisk)))
      builder.AddFile(entry.path().filename().string(), ReadHostFile(entry.path()));
    std::string bytes = testsupport::ReadImage(image);
    damage.apply(bytes);
    testsupport::WriteImage(image, bytes);

    std::vector<std::string> argv = {INSTMENU_PATH, "-A"};
    for (int i = 0; i < kSampleDiskettes; ++i)
      argv.push_back(i == kImageDisk ? image.string()
                                     : std::string(kSampleLabels[i]) + "=" + run.Disk(i).string());
    argv.insert(argv.end(),
                {"-C", run.C().string(), "--headless", "--keys",
                 std::string(kToTheImage) + "{screen " + run.ScreenFile("seen") + "}" + kLeave,
                 "--screen", run.ScreenFile("last-screen.txt")});
    const CommandResult result = RunCommand(argv);

    EXPECT_EQ(result.status, 0) << run.LastScreen();
    EXPECT_TRUE(ScreenShows(run.Screen("seen"), kDiskError)) << run.Screen("seen");
    EXPECT_FALSE(fs::exists(run.C() / "ZOLT" / kDamagedFile));
    EXPECT_EQ(ReadHostFile(run.C() / "CONFIG.SYS"), kSampleConfigSys);
    EXPECT_NE(ReadHostFile(run.C() / "ZOLT" / "WHATDONE").find(kCopyNotDone), std::string::npos);
  }
}

}  // namespace
}  // namespace e2e
