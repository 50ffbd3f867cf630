// What a host directory medium keeps of the directories it lists, and that it never shows an
// outdated directory.
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include "pc/dos/file_system.h"
#include "pc/dos/host_directory_medium.h"
#include "pc/dos_fs_fixture.h"

namespace pc {
namespace {

namespace fs = std::filesystem;
using fstest::Disk;
using fstest::Diskette;
using fstest::Dos;
using fstest::FixedDiskMachine;
using testsupport::TempDir;

HostDirectoryMedium& MediumOf(Dos& dos, char letter) {
  auto* medium = dynamic_cast<HostDirectoryMedium*>(dos.machine().dos().files().MediumIn(letter));
  EXPECT_NE(medium, nullptr);
  return *medium;
}

// Gives dir a modification time it never had, as the host's clock moving on would, so that a
// test does not depend on how finely the host file system keeps its times.
void MoveTimes(const fs::path& dir) {
  static time_t next = 1'000'000'000;
  timespec times[2] = {{0, UTIME_OMIT}, {next++, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, dir.c_str(), times, 0), 0);
}

// The bytes of a file opened through DOS, or the DOS error number.
std::string ReadBack(Dos& dos, const std::string& path) {
  Regs r;
  r.setAl(0);
  r = dos.Path(0x3D, path, r);
  if (r.carry()) return "error " + std::to_string(r.ax);
  std::string bytes = dos.Read(r.ax, 100);
  dos.Close(r.ax);
  return bytes;
}

TEST(DosListing, ChangesMadeOnTheHostAreSeenAtTheNextCall) {
  TempDir c;
  c.Write("OLD.TXT", "old");
  c.Write("SUB/IN.TXT", "in");
  fs::create_symlink("SUB/LATER.TXT", c.path() / "LINK.TXT");
  Dos dos(FixedDiskMachine(c));
  EXPECT_EQ(dos.FindAll("*.*", 0x10), (std::vector<std::string>{"OLD.TXT", "SUB"}));
  EXPECT_EQ(ReadBack(dos, "SUB\\IN.TXT"), "in");

  c.Write("NEW.TXT", "new");
  fs::remove(c.path() / "OLD.TXT");
  fs::rename(c.path() / "SUB/IN.TXT", c.path() / "SUB/in_long.txt");
  MoveTimes(c.path());
  MoveTimes(c.path() / "SUB");
  EXPECT_EQ(ReadBack(dos, "NEW.TXT"), "new");
  EXPECT_EQ(ReadBack(dos, "OLD.TXT"), "error 2");
  EXPECT_EQ(ReadBack(dos, "SUB\\IN.TXT"), "error 2");
  EXPECT_EQ(dos.FindAll("*.*", 0x10), (std::vector<std::string>{"NEW.TXT", "SUB"}));

  // A link stays out of sight, whatever appears where it leads.
  c.Write("SUB/LATER.TXT", "later");
  EXPECT_EQ(ReadBack(dos, "LINK.TXT"), "error 2");
  EXPECT_EQ(dos.FindAll("L*.*"), (std::vector<std::string>{}));
}

TEST(DosListing, ASearchReadsOnInTheListingItBegan) {
  TempDir c;
  for (const char* name : {"B.TXT", "C.TXT", "D.TXT"}) c.Write(name, name);
  Dos dos(FixedDiskMachine(c));
  ASSERT_FALSE(dos.Path(0x4E, "*.*").carry());
  EXPECT_EQ(dos.FoundName(), "B.TXT");
  // A name ahead of the search's place and one after it change on the host between two steps:
  // the search neither finds B.TXT again nor a file that is gone.
  c.Write("A.TXT", "A.TXT");
  fs::remove(c.path() / "D.TXT");
  MoveTimes(c.path());
  ASSERT_FALSE(dos.Call(0x4F).carry());
  EXPECT_EQ(dos.FoundName(), "C.TXT");
  EXPECT_TRUE(dos.Call(0x4F).carry());
  // A search begun since sees the directory as it is.
  EXPECT_EQ(dos.FindAll("*.*"), (std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT"}));
}

// Puts bytes in place of name the way a program saving a file does: a new file renamed over it.
void Replace(TempDir& dir, const std::string& name, const std::string& bytes) {
  dir.Write("new.tmp", bytes);
  fs::rename(dir.path() / "new.tmp", dir.path() / name);
}

TEST(DosListing, AnOpenRightAfterASearchOpensTheFileTheSearchFound) {
  TempDir c;
  c.Write("A.TXT", "one");
  Dos dos(FixedDiskMachine(c));
  EXPECT_EQ(ReadBack(dos, "A.TXT"), "one");
  // Asking for the transfer area between the two calls is no meeting with the world outside.
  ASSERT_FALSE(dos.Path(0x4E, "A.TXT").carry());
  Replace(c, "A.TXT", "two");
  dos.Call(0x2F);
  EXPECT_EQ(ReadBack(dos, "A.TXT"), "one");
  // Any other call between, and the open sees what the host has.
  ASSERT_FALSE(dos.Path(0x4E, "A.TXT").carry());
  dos.Call(0x19);
  Replace(c, "A.TXT", "three");
  EXPECT_EQ(ReadBack(dos, "A.TXT"), "three");
}

TEST(DosListing, TheKernelsOwnChangesAreSeenWithoutListingAgain) {
  TempDir c;
  c.Write("KEEP.TXT", "keep");
  Dos dos(FixedDiskMachine(c));
  HostDirectoryMedium& medium = MediumOf(dos, 'C');
  EXPECT_EQ(ReadBack(dos, "KEEP.TXT"), "keep");
  const uint64_t read = medium.listingsRead();

  uint16_t h = dos.Create("MADE.TXT");
  dos.Write(h, "made");
  dos.Close(h);
  EXPECT_EQ(ReadBack(dos, "made.txt"), "made");
  EXPECT_FALSE(dos.Rename("MADE.TXT", "MOVED.TXT").carry());
  EXPECT_EQ(ReadBack(dos, "MADE.TXT"), "error 2");
  EXPECT_EQ(ReadBack(dos, "MOVED.TXT"), "made");
  EXPECT_FALSE(dos.Path(0x39, "DIR").carry());
  EXPECT_FALSE(dos.Rename("MOVED.TXT", "DIR\\MOVED.TXT").carry());
  EXPECT_EQ(dos.FindAll("*.*", 0x10), (std::vector<std::string>{"DIR", "KEEP.TXT"}));
  EXPECT_EQ(ReadBack(dos, "DIR\\MOVED.TXT"), "made");
  EXPECT_FALSE(dos.Path(0x41, "DIR\\MOVED.TXT").carry());
  EXPECT_EQ(ReadBack(dos, "DIR\\MOVED.TXT"), "error 2");
  EXPECT_FALSE(dos.Path(0x3A, "DIR").carry());
  EXPECT_TRUE(dos.Path(0x3B, "DIR").carry());
  EXPECT_EQ(dos.FindAll("*.*", 0x10), (std::vector<std::string>{"KEEP.TXT"}));
  // One more listing at most: DIR's own, read once while it existed.
  EXPECT_LE(medium.listingsRead() - read, 1u);
}

TEST(DosListing, WhatOneCallFoundIsNotTakenForTheNext) {
  TempDir c;
  c.Write("data.txt", "lower");
  Dos dos(FixedDiskMachine(c));
  EXPECT_FALSE(dos.Attributes("DATA.TXT").carry());
  // A twin that comes first in byte order appears between two calls.
  c.Write("DATA.TXT", "upper");
  MoveTimes(c.path());
  EXPECT_EQ(ReadBack(dos, "DATA.TXT"), "upper");
  EXPECT_FALSE(dos.Attributes("DATA.TXT").carry());
  fs::remove(c.path() / "DATA.TXT");
  MoveTimes(c.path());
  uint16_t h = dos.Create("DATA.TXT");
  dos.Write(h, "made");
  dos.Close(h);
  EXPECT_EQ(c.Read("data.txt"), "made");
  EXPECT_FALSE(fs::exists(c.path() / "DATA.TXT"));
}

TEST(DosListing, AnUpperCaseHostNameTakenAtOnceIsStillTheEntryDosSees) {
  TempDir base;
  base.Write("outside/SECRET.TXT", "secret");
  base.Write("drive/F.TXT", "upper");
  base.Write("drive/f.txt", "lower");
  const fs::path root = base.path() / "drive";
  Dos dos(fstest::FixedDiskMachine(root));
  EXPECT_EQ(ReadBack(dos, "F.TXT"), "upper");
  EXPECT_EQ(dos.FindAll("F.TXT"), (std::vector<std::string>{"F.TXT"}));

  // Whatever now stands under the upper-case name decides, as the listing would: a link is not
  // seen, so its twin is; a directory is the entry.
  fs::remove(root / "F.TXT");
  fs::create_symlink("../outside/SECRET.TXT", root / "F.TXT");
  EXPECT_EQ(ReadBack(dos, "F.TXT"), "lower");
  EXPECT_EQ(dos.FindAll("F.TXT"), (std::vector<std::string>{"F.TXT"}));
  fs::remove(root / "F.TXT");
  fs::create_directory(root / "F.TXT");
  EXPECT_EQ(ReadBack(dos, "F.TXT"), "error 5");
  EXPECT_EQ(dos.FindAll("F.TXT"), std::vector<std::string>{});
  EXPECT_EQ(dos.FindAll("F.TXT", 0x10), (std::vector<std::string>{"F.TXT"}));
  fs::remove(root / "F.TXT");
  EXPECT_EQ(ReadBack(dos, "F.TXT"), "lower");
  EXPECT_EQ(base.Read("outside/SECRET.TXT"), "secret");
}

TEST(DosListing, TheFirstOfCollidingHostNamesStaysTheVisibleOne) {
  TempDir base;
  base.Write("outside/SECRET.TXT", "secret");
  base.Write("drive/Data.txt", "first");
  base.Write("drive/data.txt", "second");
  const fs::path root = base.path() / "drive";
  fs::create_symlink("../outside/SECRET.TXT", root / "file.txt");
  Dos dos(fstest::FixedDiskMachine(root));

  // "FILE.TXT" comes before the link out in byte order, so the new file is the one DOS sees;
  // once it is deleted, the link is invisible again.
  EXPECT_EQ(ReadBack(dos, "FILE.TXT"), "error 2");
  uint16_t h = dos.Create("FILE.TXT");
  dos.Write(h, "mine");
  dos.Close(h);
  EXPECT_EQ(ReadBack(dos, "file.txt"), "mine");
  EXPECT_FALSE(dos.Path(0x41, "FILE.TXT").carry());
  EXPECT_EQ(ReadBack(dos, "FILE.TXT"), "error 2");
  EXPECT_TRUE(fs::is_symlink(root / "file.txt"));
  EXPECT_EQ(base.Read("outside/SECRET.TXT"), "secret");

  // Renaming the visible twin away leaves the name free: the twin DOS never saw stays unseen and
  // untouched for the rest of the run.
  EXPECT_EQ(ReadBack(dos, "DATA.TXT"), "first");
  EXPECT_FALSE(dos.Rename("DATA.TXT", "OTHER.TXT").carry());
  EXPECT_EQ(ReadBack(dos, "OTHER.TXT"), "first");
  EXPECT_EQ(ReadBack(dos, "DATA.TXT"), "error 2");
  EXPECT_EQ(dos.FindAll("*.*"), (std::vector<std::string>{"OTHER.TXT"}));
  h = dos.Create("DATA.TXT");
  dos.Write(h, "new");
  dos.Close(h);
  EXPECT_EQ(ReadBack(dos, "DATA.TXT"), "new");
  EXPECT_EQ(base.Read("drive/data.txt"), "second");
  EXPECT_EQ(base.Read("drive/DATA.TXT"), "new");
  EXPECT_EQ(base.Read("drive/OTHER.TXT"), "first");
}

TEST(DosListing, CopyingManyFilesListsEachDirectoryOnce) {
  TempDir c;
  constexpr int kFiles = 60;
  for (int i = 0; i < kFiles; ++i) c.Write("F" + std::to_string(i) + ".DAT", std::to_string(i));
  Dos dos(FixedDiskMachine(c));
  ASSERT_FALSE(dos.Path(0x39, "COPY").carry());
  for (int i = 0; i < kFiles; ++i) {
    const std::string name = "F" + std::to_string(i) + ".DAT";
    uint16_t in = dos.Open(name, 0);
    std::string bytes = dos.Read(in, 10);
    dos.Close(in);
    uint16_t out = dos.Create("COPY\\" + name);
    dos.Write(out, bytes);
    dos.Close(out);
  }
  EXPECT_EQ(dos.FindAll("COPY\\*.DAT").size(), size_t(kFiles));
  // The root at most twice (once more after the stage appeared in it), the new directory never:
  // it is the run's own.
  EXPECT_LE(MediumOf(dos, 'C').listingsRead(), 2u);
  EXPECT_EQ(c.Read("COPY/F59.DAT"), "59");
}

TEST(DosListing, DrivesOnOneDirectoryShareARunsChangesAndOthersSeeThemOnceSaved) {
  TempDir shared, apart;
  shared.Write("SUB/OLD.TXT", "old");
  apart.Write("OTHER.TXT", "other");
  MachineConfig config;
  config.drives = {Diskette('A', {Disk(apart.path())}), fstest::Fixed('C', shared.path()),
                   fstest::Fixed('D', shared.path()), fstest::Fixed('E', shared.path() / "SUB")};
  config.startDrive = 'C';
  Dos dos(config);
  for (const char* path : {"A:\\OTHER.TXT", "D:\\SUB\\OLD.TXT", "E:\\OLD.TXT"})
    EXPECT_NE(ReadBack(dos, path), "error 2") << path;

  uint16_t h = dos.Create("C:\\SUB\\NEW.TXT");
  dos.Write(h, "new");
  dos.Close(h);
  // D: is the same directory, so the same run's view; E: is a directory of its own, which sees
  // the change once it is on the host, even within one tick of the host's clock.
  EXPECT_EQ(ReadBack(dos, "D:\\SUB\\NEW.TXT"), "new");
  EXPECT_EQ(ReadBack(dos, "E:\\NEW.TXT"), "error 2");
  testsupport::SettleDrives();
  EXPECT_EQ(ReadBack(dos, "E:\\NEW.TXT"), "new");
  EXPECT_EQ(ReadBack(dos, "A:\\OTHER.TXT"), "other");
}

TEST(DosListing, NothingReadFromADiskOutlivesItsStayInTheDrive) {
  TempDir d1, d2, c;
  d1.Write("ONE.TXT", "one");
  d2.Write("TWO.TXT", "two");
  MachineConfig config;
  config.drives = {Diskette('A', {Disk(d1.path(), "D1"), Disk(d2.path(), "D2")}),
                   fstest::Fixed('C', c.path())};
  config.startDrive = 'C';
  Dos dos(config);
  HostDirectoryMedium& first = MediumOf(dos, 'A');
  EXPECT_EQ(ReadBack(dos, "A:\\ONE.TXT"), "one");
  EXPECT_EQ(ReadBack(dos, "A:\\ONE.TXT"), "one");
  EXPECT_EQ(first.listingsRead(), 1u);

  ASSERT_TRUE(dos.machine().dos().InsertMedium('A', 1));
  EXPECT_EQ(ReadBack(dos, "A:\\ONE.TXT"), "error 2");
  ASSERT_TRUE(dos.machine().dos().InsertMedium('A', 0));
  EXPECT_EQ(ReadBack(dos, "A:\\ONE.TXT"), "one");
  EXPECT_EQ(first.listingsRead(), 2u);
}

}  // namespace
}  // namespace pc
