/*
 * Exercises the handle-based file calls of int 21h and checks both sides of each: the registers a
 * program gets back and what reaches the host directory behind drive C:. A test that touches files
 * builds its own temporary directory and machine, so nothing carries over between tests. Files are
 * prepared and read back through TempDir. Where a test inspects the host itself after the machine
 * has run, it calls SettleDrives first, so that the answer does not depend on work still under
 * way.
 */
#include <sys/stat.h>

#include <filesystem>

#include "pc/dos/dos_datetime.h"
#include "pc/dos/file_system.h"
#include "pc/dos/host_directory_medium.h"
#include "pc/dos_fs_fixture.h"
#include "pc/keyboard.h"

namespace pc {
namespace {

using fstest::Dos;
using fstest::FixedDiskMachine;
using testsupport::TempDir;

TEST(DosFiles, CreateWriteSeekReadClose) {
  TempDir c;
  Dos dos(FixedDiskMachine(c));
  uint16_t h = dos.Create("c:\\new.txt");
  EXPECT_GE(h, 5);  // 0-4 are the predefined handles
  Regs w = dos.Write(h, "hello, world");
  EXPECT_FALSE(w.carry());
  EXPECT_EQ(w.ax, 12);
  EXPECT_FALSE(dos.Close(h).carry());
  // What DOS creates gets the upper-case name.
  EXPECT_EQ(c.Read("NEW.TXT"), "hello, world");

  h = dos.Open("New.Txt", 0);
  // Origin 2 counts from the end, so offset 0 returns the size: 12, the length of "hello, world".
  Regs end = dos.Seek(h, 0, 2);
  EXPECT_FALSE(end.carry());
  EXPECT_EQ(end.dx, 0);
  EXPECT_EQ(end.ax, 12);
  // Origin 1 counts from the current position: 12 - 5 = 7, the "w" of "world". The next read asks
  // for 100 bytes and gets the five that remain.
  Regs back = dos.Seek(h, -5, 1);
  EXPECT_EQ(back.ax, 7);
  EXPECT_EQ(dos.Read(h, 100), "world");
  EXPECT_EQ(dos.Read(h, 100), "");  // end of file: nothing, no error
  Regs start = dos.Seek(h, 7, 0);
  EXPECT_EQ(start.ax, 7);
  EXPECT_EQ(dos.Read(h, 3), "wor");
  EXPECT_FALSE(dos.Close(h).carry());
}

// A file the run made knows its own size; every way its size changes must reach the answer.
TEST(DosFiles, AFileTheRunMadeReportsTheSizeEachWriteLeaves) {
  TempDir c;
  Dos dos(FixedDiskMachine(c));
  const uint16_t h = dos.Create("MADE.DAT");
  // Measuring moves the handle to the end of the file, so the steps below seek again before they
  // write. AX alone is enough because these sizes stay under 64 KB.
  const auto size = [&] { return dos.Seek(h, 0, 2).ax; };
  EXPECT_EQ(size(), 0);
  dos.Write(h, "0123456789");
  EXPECT_EQ(size(), 10);
  dos.Seek(h, 2, 0);
  dos.Write(h, "ab");  // over what is there: no growth
  EXPECT_EQ(size(), 10);
  dos.Seek(h, 20, 0);
  // Three bytes at position 20 end at 23, although the file held only 10 bytes before.
  dos.Write(h, "xyz");  // past the end
  EXPECT_EQ(size(), 23);
  dos.Seek(h, 5, 0);
  dos.Write(h, "");  // a write of nothing cuts the file there
  EXPECT_EQ(size(), 5);
  const uint16_t other = dos.Open("MADE.DAT", 2);
  dos.Seek(other, 0, 2);
  // The second handle appends at 5, making 7. The first handle must report that too, so a size
  // remembered per handle would fail here.
  dos.Write(other, "++");  // through another handle
  EXPECT_EQ(size(), 7);
  dos.Close(other);
  dos.Close(h);
  const uint16_t again = dos.Create("MADE.DAT");  // a create empties it
  EXPECT_EQ(dos.Seek(again, 0, 2).ax, 0);
  dos.Close(again);
}

TEST(DosFiles, SeekReportsLargePositionsInDxAx) {
  TempDir c;
  Dos dos(FixedDiskMachine(c));
  uint16_t h = dos.Create("BIG");
  // The 32-bit position comes back split, high word in DX and low word in AX: 12345h gives 0001h
  // and 2345h. One byte written there makes the file 12346h bytes long.
  Regs r = dos.Seek(h, 0x12345, 0);
  EXPECT_EQ(r.dx, 0x0001);
  EXPECT_EQ(r.ax, 0x2345);
  EXPECT_EQ(dos.Write(h, "x").ax, 1);
  testsupport::SettleDrives();
  EXPECT_EQ(std::filesystem::file_size(c.path() / "BIG"), 0x12346u);
  // Before the start is allowed, as on DOS; only the next transfer fails.
  Regs before = dos.Seek(h, -0x20000, 1);
  EXPECT_FALSE(before.carry());
  // The write left the position at 12346h. Taking off 20000h gives -DCBAh, which is FFFF2346h as
  // 32 bits, so DX reads FFFFh.
  EXPECT_EQ(before.dx, 0xFFFF);
  Regs write = dos.Write(h, "y");
  EXPECT_TRUE(write.carry());
  EXPECT_EQ(write.ax, 5);
  testsupport::SettleDrives();
  // The refused write must leave the file as it was, neither cut nor extended.
  EXPECT_EQ(std::filesystem::file_size(c.path() / "BIG"), 0x12346u);
  EXPECT_EQ(dos.Seek(h, 0, 3).ax, 1);  // no such origin
}

TEST(DosFiles, WriteOfNothingCutsOrExtendsAtThePosition) {
  TempDir c;
  c.Write("DATA.BIN", "0123456789");
  Dos dos(FixedDiskMachine(c));
  uint16_t h = dos.Open("DATA.BIN", 2);
  dos.Seek(h, 4, 0);
  Regs cut = dos.Write(h, "");
  EXPECT_FALSE(cut.carry());
  EXPECT_EQ(cut.ax, 0);
  EXPECT_EQ(c.Read("DATA.BIN"), "0123");
  // The file is now 4 bytes long, so writing nothing at 6 extends it by two zero bytes.
  dos.Seek(h, 6, 0);
  dos.Write(h, "");
  // The length is given explicitly because the literal contains NULs, at which a plain conversion
  // to std::string would stop.
  EXPECT_EQ(c.Read("DATA.BIN"), std::string("0123\0\0", 6));
  dos.Close(h);
}

TEST(DosFiles, AccessModesAndHandleErrors) {
  TempDir c;
  c.Write("F", "abc");
  Dos dos(FixedDiskMachine(c));
  uint16_t readOnly = dos.Open("F", 0x40);  // sharing bits are ignored
  Regs w = dos.Write(readOnly, "x");
  EXPECT_TRUE(w.carry());
  EXPECT_EQ(w.ax, 5);
  uint16_t writeOnly = dos.Open("F", 1);
  // The registers are filled by hand because dos.Read fails the test when the call returns an
  // error, and an error is what is wanted here.
  Regs r;
  r.bx = writeOnly;
  r.cx = 1;
  r.ds = fstest::kBufferSegment;
  r = dos.Call(0x3F, r);
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r.ax, 5);

  Regs badMode;
  // Access codes 0, 1 and 2 mean read, write and both. 3 is not defined and gives error 12, even
  // though the file exists.
  badMode.setAl(3);
  badMode = dos.Path(0x3D, "F", badMode);
  EXPECT_TRUE(badMode.carry());
  EXPECT_EQ(badMode.ax, 12);

  dos.Close(readOnly);
  // A handle just closed, the first number past the 20-entry table, and the largest number a
  // register can hold must all give error 6, invalid handle.
  for (uint16_t bad : {readOnly, uint16_t(20), uint16_t(0xFFFF)}) {
    Regs closed = dos.Close(bad);
    EXPECT_TRUE(closed.carry()) << bad;
    EXPECT_EQ(closed.ax, 6) << bad;
    Regs read;
    read.bx = bad;
    read = dos.Call(0x3F, read);
    EXPECT_EQ(read.ax, 6) << bad;
  }

  // Error 2 means the last name is missing, 3 that the directory or drive leading to it is, and 5
  // that the name exists but cannot be opened, as with the root directory.
  struct Case {
    const char* path;
    uint16_t error;
  } missing[] = {{"NOFILE", 2}, {"NODIR\\F", 3}, {"\\", 5}, {"Q:\\F", 3}};
  c.Write("SUB/X", "");
  for (const Case& m : missing) {
    Regs o;
    o = dos.Path(0x3D, m.path, o);
    EXPECT_TRUE(o.carry()) << m.path;
    EXPECT_EQ(o.ax, m.error) << m.path;
  }
  Regs dir = dos.Path(0x3D, "SUB");
  EXPECT_EQ(dir.ax, 5);
}

TEST(DosFiles, TwentyHandlesPerProgram) {
  TempDir c;
  c.Write("F", "");
  Dos dos(FixedDiskMachine(c));
  std::vector<uint16_t> handles;
  // Fifteen opens take handles 5 to 19 and, with the five predefined ones, fill the table. The
  // next open gets error 4, too many open files.
  for (int i = 5; i < 20; ++i) handles.push_back(dos.Open("F", 0));
  EXPECT_EQ(handles.back(), 19);
  Regs r = dos.Path(0x3D, "F");
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r.ax, 4);
  Regs created;
  created = dos.Path(0x3C, "G", created);
  EXPECT_EQ(created.ax, 4);
  // A create without a free handle must fail before it touches the host, or an empty G would be
  // left behind.
  EXPECT_FALSE(c.Exists("G"));
  // A closed handle is the next one handed out; program exit closes them all.
  dos.Close(9);
  EXPECT_EQ(dos.Open("F", 0), 9);
  dos.machine().dos().files().CloseAllHandles();
  EXPECT_EQ(dos.Open("F", 0), 5);
  EXPECT_FALSE(dos.Write(1, "").carry());  // the predefined handles are back
}

TEST(DosFiles, ConsoleHandlesGiveTheHostItsLineEnds) {
  TempDir c;
  Dos dos(FixedDiskMachine(c));
  std::vector<std::pair<int, std::string>> seen;
  dos.machine().hooks().consoleWrite = [&](int handle, std::string_view bytes) {
    seen.emplace_back(handle, std::string(bytes));
  };
  // The count covers every byte the program passed, CRs included: 3 + 2 + 3 + 1 = 9. The final CR
  // is held back, since the next write may begin with the LF that completes the pair.
  EXPECT_EQ(dos.Write(1, "one\r\ntwo\r").ax, 9);
  dos.Write(1, "\nthree\rfour");
  dos.Write(2, "err\r\n");
  std::string out, err;
  // Output may arrive in several pieces, so the pieces are joined per handle before comparing. A
  // CR with no LF after it, as before "four", passes through unchanged.
  for (auto& [handle, bytes] : seen) (handle == 1 ? out : err) += bytes;
  EXPECT_EQ(out, "one\ntwo\nthree\rfour");
  EXPECT_EQ(err, "err\n");
  // A CR at the end of the program's last write still arrives.
  dos.Write(1, "done\r");
  // Closing the handles ends the wait for an LF, so the held CR is delivered now.
  dos.machine().dos().files().CloseAllHandles();
  EXPECT_EQ(seen.back().second, "\r");
}

TEST(DosFiles, NullDeviceSwallowsWritesAndOtherDevicesAreRefused) {
  TempDir c;
  Dos dos(FixedDiskMachine(c));
  // The device is recognised whatever the case, extension or directory: "nul.txt" and "C:\NUL"
  // both reach it, and neither makes a host file.
  uint16_t nul = dos.Open("nul.txt", 2);
  EXPECT_EQ(dos.Write(nul, "gone").ax, 4);
  EXPECT_EQ(dos.Read(nul, 10), "");
  dos.Close(nul);
  uint16_t created = dos.Create("C:\\NUL");
  EXPECT_EQ(dos.Write(created, "gone").ax, 4);
  for (const char* device : {"CON", "aux", "PRN.TXT", "COM1", "LPT2", "CLOCK$"}) {
    Regs open = dos.Path(0x3D, device);
    EXPECT_EQ(open.ax, 5) << device;
    Regs create;
    create = dos.Path(0x3C, device, create);
    EXPECT_TRUE(create.carry()) << device;
    EXPECT_EQ(create.ax, 5) << device;
  }
  testsupport::SettleDrives();
  EXPECT_TRUE(std::filesystem::is_empty(c.path()));
}

TEST(DosFiles, SixtyFourKilobytesMoveInOneHostCall) {
  TempDir c;
  // FFFFh is the largest count CX can hold, so this is the biggest transfer one call can ask for.
  const std::string data(0xFFFF, 'z');
  c.Write("BIG.DAT", data);
  Dos dos(FixedDiskMachine(c));
  auto* medium = dynamic_cast<HostDirectoryMedium*>(dos.machine().dos().files().MediumIn('C'));
  ASSERT_NE(medium, nullptr);

  uint16_t h = dos.Open("BIG.DAT", 0);
  // The counter is read after the open, so the difference covers the transfer alone.
  uint64_t before = medium->dataCalls();
  EXPECT_EQ(dos.Read(h, 0xFFFF).size(), 0xFFFFu);
  EXPECT_EQ(medium->dataCalls() - before, 1u);
  dos.Close(h);

  uint16_t out = dos.Create("COPY.DAT");
  before = medium->dataCalls();
  // The earlier read left the "z" bytes in the buffer segment. Writing straight from there must
  // reproduce the source file.
  Regs w;
  w.bx = out;
  w.cx = 0xFFFF;
  w.ds = fstest::kBufferSegment;
  w = dos.Call(0x40, w);
  EXPECT_EQ(w.ax, 0xFFFF);
  EXPECT_EQ(medium->dataCalls() - before, 1u);
  dos.Close(out);
  EXPECT_EQ(c.Read("COPY.DAT"), data);
}

TEST(DosFiles, BufferThatWrapsAtOneMegabyte) {
  TempDir c;
  c.Write("F", "0123456789ABCDEF");
  Dos dos(FixedDiskMachine(c));
  uint16_t h = dos.Open("F", 0);
  Regs r;
  r.bx = h;
  r.cx = 16;
  r.ds = 0xF000;
  r.dx = 0xFFF8;  // linear FFFF8h: eight bytes below the top, eight at 0
  r = dos.Call(0x3F, r);
  EXPECT_FALSE(r.carry());
  EXPECT_EQ(r.ax, 16);
  // The offset runs past FFFFh here as well. The transfer carries on at linear 100000h, which
  // folds to 0, and does not return to the start of segment F000h.
  EXPECT_EQ(dos.memory().ReadString(0xFFFF8, 8), "01234567");
  EXPECT_EQ(dos.memory().ReadString(0, 8), "89ABCDEF");
}

TEST(DosFiles, ReadOnlyFilesAreProtectedByTheKernel) {
  TempDir c;
  std::filesystem::path locked = c.Write("LOCKED.TXT", "keep");
  std::filesystem::permissions(locked,
                               std::filesystem::perms::owner_write |
                                   std::filesystem::perms::group_write |
                                   std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  Dos dos(FixedDiskMachine(c));
  // 21h is archive (20h) plus read-only (01h). Read-only comes from the missing host write
  // permission.
  EXPECT_EQ(dos.Attributes("LOCKED.TXT").cx, 0x21);
  // Modes 1 and 2 both ask to write and must be refused by the kernel itself, because a host user
  // such as root can write despite the permission bits.
  EXPECT_EQ(dos.Path(0x3D, "LOCKED.TXT",
                     [] {
                       Regs r;
                       r.setAl(1);
                       return r;
                     }())
                .ax,
            5);
  EXPECT_EQ(dos.Path(0x3D, "LOCKED.TXT",
                     [] {
                       Regs r;
                       r.setAl(2);
                       return r;
                     }())
                .ax,
            5);
  Regs create;
  // Creating over an existing file would empty it, so a read-only file must refuse this too.
  EXPECT_EQ(dos.Path(0x3C, "LOCKED.TXT", create).ax, 5);
  Regs del = dos.Path(0x41, "LOCKED.TXT");
  EXPECT_TRUE(del.carry());
  EXPECT_EQ(del.ax, 5);
  EXPECT_EQ(c.Read("LOCKED.TXT"), "keep");
  uint16_t h = dos.Open("LOCKED.TXT", 0);
  EXPECT_EQ(dos.Read(h, 10), "keep");

  // Clearing the bit gives the owner write permission back; setting it takes it away.
  EXPECT_FALSE(dos.SetAttributes("LOCKED.TXT", 0x20).carry());
  testsupport::SettleDrives();
  EXPECT_NE(std::filesystem::status(locked).permissions() & std::filesystem::perms::owner_write,
            std::filesystem::perms::none);
  EXPECT_FALSE(dos.Path(0x41, "LOCKED.TXT").carry());
  EXPECT_FALSE(c.Exists("LOCKED.TXT"));

  // Created read-only: the creating handle still writes, as on DOS.
  uint16_t ro = dos.Create("RO.TXT", 0x01);
  EXPECT_EQ(dos.Write(ro, "data").ax, 4);
  dos.Close(ro);
  EXPECT_EQ(c.Read("RO.TXT"), "data");
  EXPECT_EQ(dos.Attributes("RO.TXT").cx, 0x21);
  testsupport::SettleDrives();
  EXPECT_EQ(std::filesystem::status(c.path() / "RO.TXT").permissions() &
                std::filesystem::perms::owner_write,
            std::filesystem::perms::none);
}

TEST(DosFiles, AttributesTheHostCannotHoldAreKeptByTheKernel) {
  TempDir c;
  c.Write("F.TXT", "x");
  c.Write("DIR/INNER", "");
  Dos dos(FixedDiskMachine(c));
  EXPECT_EQ(dos.Attributes("F.TXT").cx, 0x20);
  EXPECT_EQ(dos.Attributes("DIR").cx, 0x10);
  EXPECT_EQ(dos.Attributes("C:\\").cx, 0x10);

  EXPECT_FALSE(dos.SetAttributes("F.TXT", 0x06).carry());  // hidden, system, archive cleared
  EXPECT_EQ(dos.Attributes("f.txt").cx, 0x06);
  // Writing marks the file for backing up again.
  uint16_t h = dos.Open("F.TXT", 1);
  dos.Write(h, "y");
  dos.Close(h);
  // The write adds archive (20h) to hidden and system (06h), giving 26h.
  EXPECT_EQ(dos.Attributes("F.TXT").cx, 0x26);

  EXPECT_FALSE(dos.SetAttributes("DIR", 0x20).carry());
  // The directory bit (10h) stays although the caller did not pass it: 10h + 20h = 30h.
  EXPECT_EQ(dos.Attributes("DIR").cx, 0x30);
  // Renaming takes the attributes along; deleting forgets them.
  EXPECT_FALSE(dos.Rename("F.TXT", "G.TXT").carry());
  EXPECT_EQ(dos.Attributes("G.TXT").cx, 0x26);
  EXPECT_FALSE(dos.Path(0x41, "G.TXT").carry());
  dos.Create("G.TXT");
  // A new file under the old name starts with archive only. 26h here would mean the deleted file's
  // attributes had survived.
  EXPECT_EQ(dos.Attributes("G.TXT").cx, 0x20);

  struct Case {
    const char* path;
    uint16_t attributes;
    uint16_t error;
  } refused[] = {{"G.TXT", 0x08, 5}, {"G.TXT", 0x10, 5}, {"G.TXT", 0x40, 5},
                 {"C:\\", 0x00, 5},  {"NONE", 0x00, 2},  {"NODIR\\X", 0, 3}};
  for (const Case& r : refused) {
    Regs s = dos.SetAttributes(r.path, r.attributes);
    EXPECT_TRUE(s.carry()) << r.path;
    EXPECT_EQ(s.ax, r.error) << r.path;
  }
  Regs wrongFunction;
  wrongFunction.setAl(2);
  EXPECT_EQ(dos.Path(0x43, "G.TXT", wrongFunction).ax, 1);
}

TEST(DosFiles, DateAndTimeGoToTheHostModificationTime) {
  TempDir c;
  Dos dos(FixedDiskMachine(c));
  uint16_t h = dos.Create("STAMPED");
  // The date packs years since 1980, month and day; the time packs hours, minutes and seconds
  // halved. 17 May 1991, 13:45:30 becomes 16B1h and 6DAFh.
  DosDateTime stamp{uint16_t(((1991 - 1980) << 9) | (5 << 5) | 17),
                    uint16_t((13 << 11) | (45 << 5) | (30 / 2))};
  Regs set;
  set.setAl(1);
  set.bx = h;
  set.cx = stamp.time;
  set.dx = stamp.date;
  EXPECT_FALSE(dos.Call(0x57, set).carry());
  // A write after the program set the time does not replace it.
  dos.Write(h, "later");
  dos.Close(h);
  struct stat info;
  testsupport::SettleDrives();
  ASSERT_EQ(stat((c.path() / "STAMPED").c_str(), &info), 0);
  EXPECT_EQ(info.st_mtime, FromDosDateTime(stamp));

  h = dos.Open("STAMPED", 0);
  Regs get;
  get.setAl(0);
  get.bx = h;
  get = dos.Call(0x57, get);
  EXPECT_FALSE(get.carry());
  EXPECT_EQ(get.cx, stamp.time);
  EXPECT_EQ(get.dx, stamp.date);
  Regs bad;
  bad.setAl(0);
  bad.bx = 17;
  EXPECT_EQ(dos.Call(0x57, bad).ax, 6);
}

TEST(DosFiles, DosDateTimeClampsToItsRange) {
  EXPECT_EQ(ToDosDateTime(0).date, (0 << 9) | (1 << 5) | 1);  // 1970 becomes 1 Jan 1980
  // 29 February 2000, 23:59:58: a leap day and the last second the two-second format can express.
  // It must survive the round trip unchanged.
  DosDateTime stamp{uint16_t((20 << 9) | (2 << 5) | 29), uint16_t((23 << 11) | (59 << 5) | 29)};
  EXPECT_EQ(ToDosDateTime(FromDosDateTime(stamp)), stamp);
}

TEST(DosFiles, CapacityMakesWritesComeBackShort) {
  TempDir c;
  c.Write("OLD.DAT", std::string(400, 'o'));
  // The capacity covers what the directory already holds: 1024 - 400 leaves 624 bytes.
  Dos dos(FixedDiskMachine(c, 1024));
  Regs free = dos.Call(0x36);
  EXPECT_EQ(free.ax, 1);    // sectors per cluster
  EXPECT_EQ(free.cx, 512);  // bytes per sector
  EXPECT_EQ(free.dx, 2);    // clusters in all
  EXPECT_EQ(free.bx, 1);    // 624 bytes free: one whole cluster

  uint16_t h = dos.Create("NEW.DAT");
  Regs w = dos.Write(h, std::string(1000, 'n'));
  EXPECT_FALSE(w.carry());
  // A full disk is not an error: carry stays clear and AX tells how much fitted, down to 0 for the
  // next write.
  EXPECT_EQ(w.ax, 624);
  EXPECT_EQ(dos.Write(h, "more").ax, 0);
  EXPECT_EQ(dos.Call(0x36).bx, 0);
  // Overwriting within the file needs no room.
  dos.Seek(h, 0, 0);
  EXPECT_EQ(dos.Write(h, "rewritten").ax, 9);
  // Cutting the file gives room back, and so does deleting one.
  dos.Seek(h, 100, 0);
  dos.Write(h, "");
  dos.Close(h);
  testsupport::SettleDrives();
  EXPECT_EQ(std::filesystem::file_size(c.path() / "NEW.DAT"), 100u);
  EXPECT_FALSE(dos.Path(0x41, "OLD.DAT").carry());
  h = dos.Create("THIRD.DAT");
  // With OLD.DAT gone only the 100 bytes of NEW.DAT count, so 1024 - 100 = 924 fit.
  EXPECT_EQ(dos.Write(h, std::string(1000, 't')).ax, 924);
  dos.Close(h);
  // Creating over a file frees what it held.
  h = dos.Create("THIRD.DAT");
  // The 924 bytes of the old THIRD.DAT must be released first; otherwise the disk would still be
  // full and nothing would fit.
  EXPECT_EQ(dos.Write(h, std::string(900, 't')).ax, 900);
  dos.Close(h);
}

TEST(DosFiles, FreeSpaceOfTheHostIsCappedAtWhatDosCanExpress) {
  TempDir c;
  Dos dos(FixedDiskMachine(c));
  Regs free = dos.Call(0x36);
  EXPECT_GE(free.ax, 1);
  EXPECT_LE(free.ax, 64);
  EXPECT_EQ(free.cx, 512);
  EXPECT_LE(free.bx, free.dx);
  // The total must stay below 2 GB. The cast makes the product 64 bits wide, so register values
  // that are too large fail the check instead of overflowing int.
  EXPECT_LE(uint64_t(free.bx) * free.ax * free.cx, 0x7FFFFFFFu);
  Regs invalid;
  invalid.setDl(5);  // E:
  EXPECT_EQ(dos.Call(0x36, invalid).ax, 0xFFFF);
}

TEST(DosFiles, PathArgumentsEndWithinOneHundredTwentyEightBytes) {
  TempDir c;
  Dos dos(FixedDiskMachine(c));
  // Up to 127 characters and the NUL: a long but valid path.
  std::string valid;
  // 59 times two characters plus the eight of "FILE.TXT" makes 126. Each ".\" stays in the same
  // directory, so the file lands in the root.
  for (int i = 0; i < 59; ++i) valid += ".\\";
  valid += "FILE.TXT";
  ASSERT_LE(valid.size(), 127u);
  uint16_t h = dos.Create(valid);
  dos.Close(h);
  EXPECT_TRUE(c.Exists("FILE.TXT"));

  // No NUL within 128 bytes: refused without reading on.
  uint32_t at = FarPtr{fstest::kScratch, fstest::kPathOffset}.Linear();
  // 300 bytes without a NUL reach well past the limit. The calls below set DS:DX by hand because
  // dos.Path would write a terminated string there.
  dos.memory().Fill(at, 'A', 300);
  Regs r;
  r.ds = fstest::kScratch;
  r.dx = fstest::kPathOffset;
  for (uint8_t function : {0x3C, 0x3D, 0x39, 0x3B, 0x41, 0x43, 0x4E}) {
    Regs call = r;
    call.setAl(0);
    call = dos.Call(function, call);
    EXPECT_TRUE(call.carry()) << std::hex << int(function);
    EXPECT_EQ(call.ax, 3) << std::hex << int(function);
  }
  testsupport::SettleDrives();
  // FILE.TXT is still the only entry, so the refused create and make-directory calls left nothing
  // behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(c.path()), {}), 1);
}

TEST(DosFiles, StandardInputReadsATypedLine) {
  TempDir c;
  Dos dos(FixedDiskMachine(c));
  std::string echo;
  dos.machine().hooks().consoleWrite = [&](int, std::string_view bytes) { echo += bytes; };
  // The high byte of each key is the scan code, the low byte the character. Up has character 0 and
  // must add nothing to the line.
  for (uint16_t key : {0x1E61, 0x3062, 0x0E08, 0x4800, 0x2E63, 0x1C0D})  // a b BS Up c Enter
    dos.machine().keyboard().Push(key);
  // Backspace removed the "b", so the line is "ac" plus CR and LF. Three bytes are delivered now
  // and the LF waits for the next read.
  EXPECT_EQ(dos.Read(0, 3), "ac\r");
  EXPECT_EQ(dos.Read(0, 3), "\n");
  // Backspace echoes as back, blank, back to wipe the character, and the line end reaches the host
  // as a single "\n".
  EXPECT_EQ(echo, "ab\b \bc\n");
}

}  // namespace
}  // namespace pc
