// A writable image during a run and at its end: the image is only read while the run goes on,
// its changes wait in the journal beside it, a dropped run leaves it byte for byte as it was, a
// run killed before its commit is dropped at the next start, and a second process cannot take
// it. What the commit writes keeps the FAT copies alike, the boot sector and label as they were,
// and no long name without its entry.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>
#include <string>

#include "pc/dos/file_system.h"
#include "pc/dos/image_journal.h"
#include "pc/dos_fs_fixture.h"
#include "support/disk_image_builder.h"
#include "support/fat_image_builder.h"

namespace pc {
namespace {

namespace fs = std::filesystem;
using fstest::Dos;

MachineConfig OnImage(const testsupport::DiskImage& disk) {
  MachineConfig config;
  config.drives.push_back(testsupport::ImageFixedDisk('C', disk));
  config.startDrive = 'C';
  return config;
}

void WriteFile(Dos& dos, const std::string& path, const std::string& bytes) {
  const uint16_t h = dos.Create(path);
  dos.Write(h, bytes);
  dos.Close(h);
}

TEST(ImageJournal, TheImageIsOnlyReadUntilTheCommitAndADroppedRunLeavesItAsItWas) {
  testsupport::TempDir tmp;
  const testsupport::DiskImage disk =
      testsupport::MakeDiskImage(tmp.path() / "hd.img", testsupport::DiskLayout::Partitioned, 8192);
  const std::string before = testsupport::ReadImage(disk.path);
  const fs::path journal = disk.path.string() + kJournalSuffix;
  {
    Dos dos(OnImage(disk));
    WriteFile(dos, "C:\\FIRST.TXT", std::string(100000, 'x'));
    EXPECT_TRUE(testsupport::ReadImage(disk.path) == before);
    EXPECT_TRUE(fs::exists(journal));
    // Another process cannot take the image's lock while this run holds it.
    const pid_t child = fork();
    if (child == 0) {
      const int fd = open(disk.path.c_str(), O_RDWR);
      _exit(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK ? 0 : 1);
    }
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    dos.machine().dos().files().DropChanges();
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_TRUE(testsupport::ReadImage(disk.path) == before);
    // The run goes on from the image as it is.
    EXPECT_EQ(dos.FindAll("C:\\*.*"), std::vector<std::string>{});
  }

  // A process killed before its commit leaves a journal without its mark: the next start drops it.
  const pid_t child = fork();
  if (child == 0) {
    Dos dos(OnImage(disk));
    WriteFile(dos, "C:\\LOST.TXT", "lost");
    _exit(fs::exists(journal) ? 0 : 1);
  }
  int status = -1;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(fs::exists(journal));
  {
    std::shared_ptr<ImageJournal> held = ImageJournal::Hold(disk.path);
    EXPECT_EQ(held->recovery(), Recovery::Dropped);
  }
  EXPECT_FALSE(fs::exists(journal));
  EXPECT_TRUE(testsupport::ReadImage(disk.path) == before);
}

// The long-name entries of the root directory still in use.
int LiveLongNameEntries(const std::string& volume) {
  const size_t bytesPerSector = uint8_t(volume[11]) | uint8_t(volume[12]) << 8;
  const size_t reserved = uint8_t(volume[14]) | uint8_t(volume[15]) << 8;
  const size_t fats = uint8_t(volume[16]);
  const size_t rootEntries = uint8_t(volume[17]) | uint8_t(volume[18]) << 8;
  const size_t fatSectors = uint8_t(volume[22]) | uint8_t(volume[23]) << 8;
  const size_t root = (reserved + fats * fatSectors) * bytesPerSector;
  int live = 0;
  for (size_t i = 0; i < rootEntries; ++i) {
    const size_t at = root + i * 32;
    if (volume[at] == 0) break;
    if (uint8_t(volume[at]) != 0xE5 && (uint8_t(volume[at + 11]) & 0x3F) == 0x0F) ++live;
  }
  return live;
}

TEST(ImageJournal, ACommitKeepsTheFatCopiesAlikeTheLabelAndTakesLongNamesAlong) {
  testsupport::TempDir tmp;
  const testsupport::DiskImage disk = testsupport::MakeDiskImage(
      tmp.path() / "hd.img", testsupport::DiskLayout::Whole, 4096, {"-n", "ZOLTDISK"});
  testsupport::AddToDiskImage(disk, "A long file name.txt", "first");
  testsupport::AddToDiskImage(disk, "Another long one.dat", "second");
  testsupport::AddToDiskImage(disk, "KEEP.TXT", "kept");
  const std::string before = testsupport::ReadImage(disk.path);
  ASSERT_GT(LiveLongNameEntries(before), 0);
  {
    Dos dos(OnImage(disk));
    const std::vector<std::string> names = dos.FindAll("C:\\*.*");
    ASSERT_EQ(names.size(), 3u);
    EXPECT_FALSE(dos.Path(0x41, "C:\\ALONGF~1.TXT").carry());
    EXPECT_FALSE(dos.Rename("C:\\ANOTHE~1.DAT", "C:\\SHORT.DAT").carry());
    dos.Path(0x39, "C:\\NEWDIR");
    WriteFile(dos, "C:\\NEWDIR\\BIG.BIN", std::string(300000, 'b'));
    testsupport::SettleDrives();
  }
  const std::string after = testsupport::ReadImage(disk.path);
  EXPECT_EQ(LiveLongNameEntries(after), 0);
  EXPECT_EQ(testsupport::FsckProblems(disk), "");
  // The boot sector, and so the label it repeats, is as it was; so is the label entry.
  EXPECT_EQ(after.substr(0, 512), before.substr(0, 512));
  std::string label;
  testsupport::RunToolStatus({"mlabel", "-s", "-i", disk.path.string(), "::"}, label);
  EXPECT_NE(label.find("ZOLTDISK"), std::string::npos) << label;
  // Both FAT copies hold the same bytes.
  const size_t sector = 512;
  const size_t reserved = uint8_t(after[14]) | uint8_t(after[15]) << 8;
  const size_t fatSectors = uint8_t(after[22]) | uint8_t(after[23]) << 8;
  EXPECT_TRUE(after.substr(reserved * sector, fatSectors * sector) ==
              after.substr((reserved + fatSectors) * sector, fatSectors * sector));
  std::string listing;
  testsupport::RunToolStatus({"mdir", "-/", "-b", "-i", disk.path.string(), "::"}, listing);
  // The new directory took the first free slot: the deleted file's, its long name's.
  EXPECT_EQ(listing, "::/NEWDIR/\n::/SHORT.DAT\n::/KEEP.TXT\n::/NEWDIR/BIG.BIN\n");
}

}  // namespace
}  // namespace pc
