// Function 60h: one canonical name per file, however its path is spelled and whichever of two
// drives on one host directory it goes through.
#include <filesystem>
#include <string>

#include "pc/dos/call_edge.h"
#include "pc/dos_fs_fixture.h"

namespace pc {
namespace {

using fstest::Disk;
using fstest::Diskette;
using fstest::Dos;
using fstest::Fixed;
using fstest::kScratch;
using testsupport::TempDir;

constexpr uint16_t kNameOffset = 0x0400;

// The canonical name of path, or "error N".
std::string TrueName(Dos& dos, const std::string& path) {
  dos.Put(fstest::kPathOffset, path);
  Regs r;
  r.ds = kScratch;
  r.si = fstest::kPathOffset;
  r.es = kScratch;
  r.di = kNameOffset;
  r = dos.Call(0x60, r);
  if (r.carry()) return "error " + std::to_string(r.ax);
  return dos.memory().ReadString(FarPtr{kScratch, kNameOffset}.Linear());
}

TEST(DosTrueName, EverySpellingOfAPathGivesOneName) {
  TempDir c;
  c.Write("ZOLT/README", "");
  Dos dos(fstest::FixedDiskMachine(c));
  ASSERT_FALSE(dos.Path(0x3B, "\\ZOLT").carry());
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {
      {"C:\\ZOLT\\README", "C:\\ZOLT\\README"},
      {"c:/zolt/readme", "C:\\ZOLT\\README"},
      {"README", "C:\\ZOLT\\README"},
      {"C:readme.", "C:\\ZOLT\\README"},
      {"..\\ZOLT\\.\\README", "C:\\ZOLT\\README"},
      {"\\OTHER\\..\\ZOLT\\README", "C:\\ZOLT\\README"},
      {"\\new.txt", "C:\\NEW.TXT"},
      {"..", "C:\\"},
      {"C:\\", "C:\\"},
      {"\\..\\ZOLT", "error 3"},
      {"LONGFILENAME", "error 3"},
      {"Q:\\README", "error 3"},
  };
  for (const Case& c : cases) EXPECT_EQ(TrueName(dos, c.path), c.name) << c.path;
}

TEST(DosTrueName, ALinkInsideADriveIsNoSecondWayToAFile) {
  TempDir c;
  c.Write("real/sub/X", "");
  std::filesystem::create_directory_symlink("real", c.path() / "LINK");
  Dos dos(fstest::FixedDiskMachine(c));
  // A file has one name: the link leads nowhere, so it names only itself.
  EXPECT_EQ(dos.Path(0x3D, "C:\\LINK\\X").ax, 3);
  EXPECT_EQ(TrueName(dos, "C:\\LINK\\X"), "C:\\LINK\\X");
  EXPECT_EQ(TrueName(dos, "C:\\REAL\\SUB\\X"), "C:\\REAL\\SUB\\X");
  EXPECT_EQ(TrueName(dos, "C:\\NOWHERE\\X"), "C:\\NOWHERE\\X");
}

TEST(DosTrueName, ANameLongerThanTheProgramsBufferIsRefused) {
  TempDir c;
  const std::string deep = "AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/GGGGGGGG";
  c.Write(deep + "/X", "");
  Dos dos(fstest::FixedDiskMachine(c));
  ASSERT_FALSE(dos.Path(0x3B, "\\" + deep).carry());
  std::string relative;
  for (int i = 0; i < 10; ++i) relative += "12345678\\";
  const uint32_t buffer = FarPtr{kScratch, kNameOffset}.Linear();
  for (uint32_t i = 0; i < 2 * kMaxPathArgument; ++i) dos.memory().Write8(buffer + i, 0xEE);

  EXPECT_EQ(TrueName(dos, relative + "X"), "error 3");
  for (uint32_t i = 0; i < 2 * kMaxPathArgument; ++i)
    ASSERT_EQ(dos.memory().Read8(buffer + i), 0xEE) << i;
  EXPECT_EQ(TrueName(dos, "X"),
            "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG\\X");
}

TEST(DosTrueName, DrivesOnTheSameHostFilesAreNamedOnTheOutermost) {
  TempDir shared, other, c;
  shared.Write("Sub/long_name/X", "");
  shared.Write("Twin/X", "");
  shared.Write("TWIN/X", "");
  std::filesystem::create_directory_symlink(shared.path(), other.path() / "LINK");
  MachineConfig config;
  config.drives = {Diskette('A', {Disk(shared.path()), Disk(other.path())}),
                   Fixed('C', c.path()),
                   Fixed('D', shared.path()),
                   Fixed('E', other.path() / "LINK"),
                   Fixed('F', shared.path() / "Sub"),
                   Fixed('G', shared.path() / "Sub" / "long_name"),
                   Fixed('H', shared.path() / "Twin")};
  config.startDrive = 'C';
  Dos dos(config);

  struct Case {
    const char* path;
    const char* name;
  } cases[] = {
      {"A:\\FILE", "A:\\FILE"},
      {"D:\\FILE", "A:\\FILE"},
      {"E:\\FILE", "A:\\FILE"},
      {"F:\\FILE", "A:\\SUB\\FILE"},
      {"C:\\FILE", "C:\\FILE"},
      // No DOS name leads from the outer drives to G:'s directory, and A:\TWIN is "TWIN", which
      // comes before H:'s "Twin".
      {"G:\\X", "G:\\X"},
      {"H:\\X", "H:\\X"},
  };
  for (const Case& c : cases) EXPECT_EQ(TrueName(dos, c.path), c.name) << c.path;

  // The names follow the disk in the drive, and an empty drive names nothing.
  ASSERT_TRUE(dos.machine().dos().InsertMedium('A', 1));
  EXPECT_EQ(TrueName(dos, "E:\\FILE"), "D:\\FILE");
  EXPECT_EQ(TrueName(dos, "F:\\FILE"), "D:\\SUB\\FILE");
  ASSERT_TRUE(dos.machine().dos().InsertMedium('A', -1));
  EXPECT_EQ(TrueName(dos, "A:\\FILE"), "A:\\FILE");
}

}  // namespace
}  // namespace pc
