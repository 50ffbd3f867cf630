#include "host/status_line.h"

#include <gtest/gtest.h>

#include "pc/dos/kernel.h"
#include "pc/machine.h"
#include "support/drive_config.h"
#include "support/fat_image_builder.h"
#include "support/temp_dir.h"

namespace host {
namespace {

namespace fs = std::filesystem;

TEST(StatusLine, NamesWhatEachDisketteDriveHolds) {
  testsupport::TempDir tmp;
  pc::MachineConfig config;
  pc::DriveConfig a;
  a.letter = 'A';
  a.kind = pc::DriveKind::Diskette;
  for (const auto& [dir, label] : {std::pair{"Program Disk 1", "ZOLT1"},
                                   std::pair{"Program Disk 2", "ZOLT2"}, std::pair{"spare", ""}}) {
    fs::create_directory(tmp.path() / dir);
    a.media.push_back(pc::MediumConfig{tmp.path() / dir, label, false});
  }
  pc::DriveConfig b = a;
  b.letter = 'B';
  b.inserted = -1;
  pc::DriveConfig c;
  c.letter = 'C';
  c.hostDir = tmp.path();
  config.drives = {c, b, a};
  pc::Machine machine(config);

  const std::vector<DisketteDrive> drives = DisketteDrives(machine);
  ASSERT_EQ(drives.size(), 2u);
  EXPECT_EQ(drives[0].letter, 'A');
  EXPECT_EQ(drives[0].media,
            (std::vector<DisketteMedium>{
                {"Program Disk 1", "ZOLT1"}, {"Program Disk 2", "ZOLT2"}, {"spare", ""}}));
  EXPECT_EQ(StatusLineText(drives), "A: Program Disk 1 [ZOLT1] 1/3   B: (empty)");

  ASSERT_TRUE(machine.dos().InsertMedium('A', 1));
  ASSERT_TRUE(machine.dos().InsertMedium('B', 2));
  EXPECT_EQ(StatusLineText(DisketteDrives(machine)),
            "A: Program Disk 2 [ZOLT2] 2/3   B: spare 3/3");
  ASSERT_TRUE(machine.dos().InsertMedium('A', -1));
  EXPECT_EQ(DriveStatus(DisketteDrives(machine)[0]), "A: (empty)");
}

// DOS keeps a volume label in code page 437, whatever the host's names are in.
TEST(StatusLine, ImageLabelsAreCodePage437) {
  testsupport::TempDir tmp;
  testsupport::FatImageBuilder(tmp.path() / "disk1.img", 360).SetLabel("DISKAB");
  std::string bytes = testsupport::ReadImage(tmp.path() / "disk1.img");
  const size_t slot = testsupport::FindSlot(bytes, "DISKAB     ");
  bytes[slot + 4] = '\x8E';  // Ä
  bytes[slot + 5] = '\x99';  // Ö
  testsupport::WriteImage(tmp.path() / "disk1.img", bytes);
  pc::MachineConfig config;
  config.drives = {testsupport::Diskette('A', {testsupport::ImageMedium(tmp.path() / "disk1.img")}),
                   testsupport::Fixed('C', tmp.path())};
  pc::Machine machine(config);
  const std::vector<DisketteDrive> drives = DisketteDrives(machine);
  ASSERT_EQ(drives.size(), 1u);
  EXPECT_EQ(drives[0].media, (std::vector<DisketteMedium>{{"disk1.img", "DISK\u00C4\u00D6"}}));
}

TEST(StatusLine, MediumNames) {
  EXPECT_EQ(MediumName(MediumAt("/srv/dist/disk1", "ZOLT1")), "disk1 [ZOLT1]");
  EXPECT_EQ(MediumName(MediumAt("/srv/dist/disk1/", "")), "disk1");
  EXPECT_EQ(MediumName(MediumAt("/srv/dist/disk1.img", "ZOLT1")), "disk1.img [ZOLT1]");
  EXPECT_EQ(MediumName(MediumAt("/", "")), "/");
}

// Host names reach the terminal: none may carry a control sequence to it.
TEST(StatusLine, HostTextDisarmsControlsAndBadBytes) {
  EXPECT_EQ(HostText("Disk \xC3\xA9t\xC3\xA9", Charset::Unicode), U"Disk \u00E9t\u00E9");
  EXPECT_EQ(HostText("evil\x1B[2J\x07name", Charset::Unicode), U"evil?[2J?name");
  EXPECT_EQ(HostText("tab\tnew\nline\x7F", Charset::Unicode), U"tab?new?line?");
  EXPECT_EQ(HostText("c1 \xC2\x9B"
                     "31m",
                     Charset::Unicode),
            U"c1 ?31m");  // U+009B is CSI on its own
  EXPECT_EQ(HostText("bad \xFF byte", Charset::Unicode), U"bad \uFFFD byte");
  EXPECT_EQ(HostText("cut \xE2\x94", Charset::Unicode), U"cut \uFFFD");
}

}  // namespace
}  // namespace host
