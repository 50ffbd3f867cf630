/*
 * Drives the DOS calls for selecting drives and for making, changing, removing, renaming and
 * deleting entries, and checks both the returned registers and the host directories that back the
 * drives. Each test builds its temporary directories first, puts a Dos over them and then issues
 * calls whose carry and ax are compared with the DOS error codes. Steps within a test build on
 * each other: the tables of failing calls are right only for the files and current directories
 * that the lines before them leave behind.
 */
#include <algorithm>
#include <filesystem>

#include "pc/dos_fs_fixture.h"

namespace pc {
namespace {

using fstest::Disk;
using fstest::Diskette;
using fstest::Dos;
using fstest::Fixed;
using fstest::FixedDiskMachine;
using testsupport::TempDir;

// B: is left out on purpose: the tests use it as a drive that does not exist. Paths without a
// drive letter go to A:, the start drive.
MachineConfig DisketteAndFixed(const TempDir& a, const TempDir& c) {
  MachineConfig config;
  config.drives.push_back(Diskette('A', {Disk(a.path(), "DISK 1")}));
  config.drives.push_back(Fixed('C', c.path()));
  config.startDrive = 'A';
  return config;
}

TEST(DosDrives, StartDriveSelectAndLogicalDriveCount) {
  TempDir a, c;
  Dos dos(DisketteAndFixed(a, c));
  EXPECT_EQ(dos.CurrentDrive(), 0);
  EXPECT_EQ(dos.CurrentDirectory(), "");
  // Function 0Eh counts drives from 0 for A:, so 2 is C:; CurrentDirectory takes 3 for the same
  // drive.
  Regs select;
  select.setDl(2);
  // al is the count of logical drives, 5 even with two configured, and it comes back unchanged for
  // an absent drive. Only asking for the current drive tells whether the selection worked.
  EXPECT_EQ(dos.Call(0x0E, select).al(), 5);
  EXPECT_EQ(dos.CurrentDrive(), 2);
  // B: and D: do not exist: the current drive stays.
  for (uint8_t absent : {1, 3, 25, 0xE8}) {
    select.setDl(absent);
    EXPECT_EQ(dos.Call(0x0E, select).al(), 5);
    EXPECT_EQ(dos.CurrentDrive(), 2) << int(absent);
  }

  MachineConfig more = DisketteAndFixed(a, c);
  more.drives.push_back(Fixed('G', c.path()));
  more.drives.push_back(Diskette('B', {}, -1));
  Dos wide(more);
  select.setDl(6);
  EXPECT_EQ(wide.Call(0x0E, select).al(), 7);  // covers G:
  EXPECT_EQ(wide.CurrentDrive(), 6);
  select.setDl(1);
  wide.Call(0x0E, select);
  EXPECT_EQ(wide.CurrentDrive(), 1);  // a configured B: exists, even empty
}

TEST(DosDirectories, MakeChangeReportAndRemove) {
  TempDir c;
  Dos dos(FixedDiskMachine(c));
  EXPECT_FALSE(dos.Path(0x39, "tools").carry());
  // Comes before each look at a drive's directory through std::filesystem; TempDir's Exists and
  // Read are called without it.
  testsupport::SettleDrives();
  EXPECT_TRUE(std::filesystem::is_directory(c.path() / "TOOLS"));
  EXPECT_FALSE(dos.Path(0x39, "\\TOOLS\\bin").carry());
  EXPECT_FALSE(dos.Path(0x3B, "tools\\BIN").carry());
  EXPECT_EQ(dos.CurrentDirectory(), "TOOLS\\BIN");
  EXPECT_EQ(dos.CurrentDirectory(3), "TOOLS\\BIN");  // 3 = C:

  // Relative names start in the current directory.
  dos.Create("HERE.TXT");
  EXPECT_TRUE(c.Exists("TOOLS/BIN/HERE.TXT"));
  EXPECT_FALSE(dos.Path(0x3B, "..").carry());
  EXPECT_EQ(dos.CurrentDirectory(), "TOOLS");
  EXPECT_FALSE(dos.Path(0x3B, "/").carry());
  EXPECT_EQ(dos.CurrentDirectory(), "");

  // Run from the root, which is why ".." fails. 39h makes, 3Ah removes and 3Bh changes to a
  // directory; 5 is access denied, 3 path not found. For 3Ah and 3Bh a missing last name is also
  // 3, not 2.
  struct Case {
    uint8_t function;
    const char* path;
    uint16_t error;
  } errors[] = {
      {0x39, "TOOLS", 5},      // exists
      {0x39, "NONE\\NEW", 3},  // parent missing
      {0x39, "TOOLS\\BIN\\HERE.TXT", 5},
      {0x39, "\\", 5},
      {0x3B, "..", 3},  // above the root
      {0x3B, "NONE", 3},
      {0x3B, "TOOLS\\BIN\\HERE.TXT", 3},
      {0x3B, "", 3},  // only a drive, as "C:" is
      {0x3B, "C:", 3},
      {0x3B, "TOOLS\\", 3},  // a trailing backslash
      {0x3A, "TOOLS", 5},    // not empty
      {0x3A, "NONE", 3},
      {0x3A, "TOOLS\\BIN\\HERE.TXT", 3},
      {0x3A, "\\", 5},
  };
  for (const Case& e : errors) {
    Regs r = dos.Path(e.function, e.path);
    EXPECT_TRUE(r.carry()) << std::hex << int(e.function) << " " << e.path;
    EXPECT_EQ(r.ax, e.error) << std::hex << int(e.function) << " " << e.path;
  }

  dos.Path(0x3B, "TOOLS\\BIN");
  // BIN still holds HERE.TXT, so 16 instead of 5 also shows that being the current directory is
  // reported ahead of not being empty.
  EXPECT_EQ(dos.Path(0x3A, "\\TOOLS\\BIN").ax, 16);  // the current directory
  // Both obstacles have to go before the removal: the drive leaves BIN, then BIN is emptied.
  dos.Path(0x3B, "\\");
  EXPECT_FALSE(dos.Path(0x41, "\\TOOLS\\BIN\\HERE.TXT").carry());
  EXPECT_FALSE(dos.Path(0x3A, "\\TOOLS\\BIN").carry());
  EXPECT_FALSE(c.Exists("TOOLS/BIN"));

  // A raw call, since the test needs carry and ax: 15 is an invalid drive.
  Regs invalid;
  invalid.setDl(2);  // B:
  invalid.ds = fstest::kScratch;
  invalid.si = fstest::kSecondPathOffset;
  invalid = dos.Call(0x47, invalid);
  EXPECT_TRUE(invalid.carry());
  EXPECT_EQ(invalid.ax, 15);
}

TEST(DosDirectories, EachDriveKeepsItsCurrentDirectory) {
  TempDir a, c;
  a.Write("DATA/X", "");
  c.Write("WORK/Y", "");
  Dos dos(DisketteAndFixed(a, c));
  EXPECT_FALSE(dos.Path(0x3B, "C:\\WORK").carry());
  EXPECT_EQ(dos.CurrentDrive(), 0);  // changing another drive's directory selects nothing
  EXPECT_FALSE(dos.Path(0x3B, "DATA").carry());
  EXPECT_EQ(dos.CurrentDirectory(1), "DATA");
  EXPECT_EQ(dos.CurrentDirectory(3), "WORK");
  EXPECT_FALSE(dos.Attributes("C:Y").carry());  // relative to C:'s own directory
  // Without a letter the name is looked up on A:, as A:\DATA\X.
  EXPECT_FALSE(dos.Attributes("X").carry());
}

TEST(DosDirectories, CurrentDirectoryNeverOutgrowsItsBuffer) {
  TempDir c;
  // 8 levels of "DDDDDDDD" make 71 characters: more than function 47h's buffer holds.
  std::string host;
  for (int i = 0; i < 8; ++i) host += "DDDDDDD" + std::to_string(i) + "/";
  std::filesystem::create_directories(c.path() / host);
  Dos dos(FixedDiskMachine(c));
  // Seven levels of nine characters, less the last separator: 9 * 7 - 1 = 62, which still fits the
  // 64-byte buffer with its NUL.
  std::string seven = host.substr(0, 9 * 7 - 1);
  std::replace(seven.begin(), seven.end(), '/', '\\');
  EXPECT_FALSE(dos.Path(0x3B, seven).carry());
  EXPECT_EQ(dos.CurrentDirectory().size(), 62u);
  Regs deeper = dos.Path(0x3B, "DDDDDDD7");
  EXPECT_TRUE(deeper.carry());
  // The directory exists on the host; it is refused only because 62 + 1 + 8 = 71 characters would
  // not fit. Making one that deep fails the same way.
  EXPECT_EQ(deeper.ax, 3);
  EXPECT_EQ(dos.Path(0x39, "ANOTHERD").ax, 3);
  EXPECT_EQ(dos.CurrentDirectory().size(), 62u);
}

TEST(DosEntries, RenameAndDelete) {
  TempDir a, c;
  c.Write("A.TXT", "a");
  c.Write("B.TXT", "b");
  c.Write("DIR/INSIDE", "");
  c.Write("OTHER/KEEP", "");
  Dos dos(DisketteAndFixed(a, c));
  dos.Path(0x3B, "C:\\");
  EXPECT_FALSE(dos.Rename("C:\\A.TXT", "c:\\dir\\moved.txt").carry());
  EXPECT_EQ(c.Read("DIR/MOVED.TXT"), "a");
  EXPECT_FALSE(c.Exists("A.TXT"));
  EXPECT_FALSE(dos.Rename("C:\\DIR", "C:\\FOLDER").carry());
  EXPECT_TRUE(c.Exists("FOLDER/INSIDE"));

  // DIR is FOLDER by now. 17 means not the same device; a missing source name gives 2, a missing
  // directory on either side 3.
  struct Case {
    const char* from;
    const char* to;
    uint16_t error;
  } errors[] = {
      {"C:\\B.TXT", "A:\\B.TXT", 17},  // another drive
      {"C:\\NONE", "C:\\X", 2},
      {"C:\\NODIR\\B", "C:\\X", 3},
      {"C:\\B.TXT", "C:\\FOLDER\\INSIDE", 5},  // the new name exists
      {"C:\\B.TXT", "C:\\B.TXT", 5},
      {"C:\\B.TXT", "C:\\NODIR\\B.TXT", 3},
      {"C:\\FOLDER", "C:\\OTHER\\FOLDER", 5},  // a directory keeps its parent
      {"C:\\B.TXT", "C:\\NUL", 5},
      {"C:\\B.TXT", "C:\\*.TXT", 3},
  };
  for (const Case& e : errors) {
    Regs r = dos.Rename(e.from, e.to);
    EXPECT_TRUE(r.carry()) << e.from << " -> " << e.to;
    EXPECT_EQ(r.ax, e.error) << e.from << " -> " << e.to;
  }
  // Had the refused rename onto INSIDE gone through, INSIDE would now hold "b".
  EXPECT_EQ(c.Read("B.TXT"), "b");
  EXPECT_EQ(c.Read("FOLDER/INSIDE"), "");

  // The directory a drive is in keeps its name.
  dos.Path(0x3B, "C:\\FOLDER");
  // Refused although A: is the current drive: being C:'s own current directory is enough.
  EXPECT_EQ(dos.Rename("C:\\FOLDER", "C:\\ELSE").ax, 5);

  EXPECT_FALSE(dos.Path(0x41, "C:\\b.txt").carry());
  EXPECT_FALSE(c.Exists("B.TXT"));
  // Wildcards are not expanded by delete: the pattern gets 2, where rename gave 3 for one in the
  // new name.
  struct Delete {
    const char* path;
    uint16_t error;
  } deletes[] = {{"C:\\B.TXT", 2}, {"C:\\OTHER", 5}, {"C:\\NODIR\\X", 3}, {"C:\\*.*", 2}};
  for (const Delete& d : deletes) {
    Regs r = dos.Path(0x41, d.path);
    EXPECT_TRUE(r.carry()) << d.path;
    EXPECT_EQ(r.ax, d.error) << d.path;
  }
}

}  // namespace
}  // namespace pc
