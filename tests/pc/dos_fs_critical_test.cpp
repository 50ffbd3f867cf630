#include <filesystem>

#include "pc/dos/file_system.h"
#include "pc/dos_fs_fixture.h"

namespace pc {
namespace {

using fstest::Disk;
using fstest::Diskette;
using fstest::Dos;
using fstest::Fixed;
using testsupport::TempDir;

constexpr uint16_t kFailOnInt24 = 83;

// A handler at vector 24h that records each call and answers as told.
struct Handler {
  std::vector<Regs> calls;
  std::function<void(Regs&)> answer;

  void Install(Machine& m) {
    m.WriteVector(0x24, m.RegisterCallback([this](Regs& r) {
      calls.push_back(r);
      answer(r);
    }));
  }
};

MachineConfig Machine2(const TempDir& d1, const TempDir& d2, const TempDir& c, int inserted,
                       bool writeProtected = false, uint16_t dosVersion = 500) {
  MachineConfig config;
  config.dosVersion = dosVersion;
  config.drives.push_back(Diskette(
      'A', {Disk(d1.path(), "ONE", writeProtected), Disk(d2.path(), "TWO", writeProtected)},
      inserted));
  config.drives.push_back(Fixed('C', c.path()));
  config.startDrive = 'C';
  return config;
}

TEST(DosCriticalErrors, EmptyDriveFailsWithError83AndNoOtherCall) {
  TempDir d1, d2, c;
  Dos dos(Machine2(d1, d2, c, -1));
  Handler h;
  h.answer = [](Regs& r) { r.setAl(3); };
  h.Install(dos.machine());

  Regs find;
  find.cx = 0;
  find = dos.Path(0x4E, "A:*.*", find);
  EXPECT_TRUE(find.carry());
  EXPECT_EQ(find.ax, kFailOnInt24);
  ASSERT_EQ(h.calls.size(), 1u);
  // Read, directory area, fail and retry allowed but not ignore; drive A:, "not ready".
  EXPECT_EQ(h.calls[0].ah(), 0x1C);
  EXPECT_EQ(h.calls[0].al(), 0);
  EXPECT_EQ(h.calls[0].di, 2);

  struct Case {
    uint8_t function;
    const char* path;
  } calls[] = {{0x3D, "A:\\FILE"}, {0x3C, "A:NEW"}, {0x39, "A:\\DIR"},
               {0x3B, "A:\\"},     {0x41, "A:X"},   {0x43, "A:X"}};
  for (const Case& c : calls) {
    Regs r = dos.Path(c.function, c.path);
    EXPECT_TRUE(r.carry()) << std::hex << int(c.function);
    EXPECT_EQ(r.ax, kFailOnInt24) << std::hex << int(c.function);
  }
  Regs free;
  free.setDl(1);
  EXPECT_EQ(dos.Call(0x36, free).ax, 0xFFFF);
  size_t before = h.calls.size();
  // The current directory and drive selection are the kernel's own records: no disk access.
  EXPECT_EQ(dos.CurrentDirectory(1), "");
  Regs select;
  select.setDl(0);
  dos.Call(0x0E, select);
  EXPECT_EQ(dos.CurrentDrive(), 0);
  EXPECT_EQ(h.calls.size(), before);
}

TEST(DosCriticalErrors, RetryAfterTheDiskIsInSucceeds) {
  TempDir d1, d2, c;
  d1.Write("README", "hello");
  Dos dos(Machine2(d1, d2, c, -1));
  Handler h;
  h.answer = [&](Regs& r) {
    dos.machine().dos().InsertMedium('A', 0);
    r.setAl(1);
  };
  h.Install(dos.machine());
  uint16_t file = dos.Open("A:\\README", 0);
  EXPECT_EQ(h.calls.size(), 1u);
  EXPECT_EQ(dos.Read(file, 10), "hello");
}

TEST(DosCriticalErrors, DosTwoHandlerReturnsStraightToTheProgram) {
  TempDir d1, d2, c;
  Dos dos(Machine2(d1, d2, c, -1, false, 211));
  Handler h;
  h.answer = [](Regs&) { throw ReturnToProgram{}; };
  h.Install(dos.machine());
  Regs call;
  call.setAl(0);
  call.bx = 0x1234;
  call.cx = 0x5678;
  Regs r = dos.Path(0x3D, "A:\\FILE", call);
  ASSERT_EQ(h.calls.size(), 1u);
  EXPECT_EQ(h.calls[0].ah() & 0x38, 0);  // DOS 2 offers no fail, retry or ignore bits
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r.ax, 0x3D00);  // the registers of the call, as the program made it
  EXPECT_EQ(r.bx, 0x1234);
  EXPECT_EQ(r.cx, 0x5678);
}

TEST(DosCriticalErrors, TheMachinesOwnHandlerNeverAsks) {
  TempDir d1, d2, c;
  {
    Dos dos(Machine2(d1, d2, c, -1));
    Regs r = dos.Path(0x3D, "A:\\FILE");
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax, kFailOnInt24);
  }
  {
    Dos dos(Machine2(d1, d2, c, -1, false, 211));
    c.Write("KEEP", "");
    uint16_t keep = dos.Open("C:\\KEEP", 0);
    EXPECT_THROW(dos.Path(0x3D, "A:\\FILE"), ProgramExit);  // DOS 2: abort
    EXPECT_EQ(dos.Close(keep).ax, 6);                       // the program's handles were closed
  }
}

TEST(DosCriticalErrors, AbortAnswerEndsTheProgram) {
  TempDir d1, d2, c;
  Dos dos(Machine2(d1, d2, c, -1));
  Handler h;
  h.answer = [](Regs& r) { r.setAl(2); };
  h.Install(dos.machine());
  try {
    dos.Path(0x3B, "A:\\");
    FAIL() << "the program went on";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, kAbortExitStatus);
  }
}

TEST(DosCriticalErrors, WriteProtectedMediumRefusesEveryChange) {
  TempDir d1, d2, c;
  d1.Write("FILE.TXT", "original");
  d1.Write("DIR/X", "");
  Dos dos(Machine2(d1, d2, c, 0, true));
  Handler h;
  h.answer = [](Regs& r) { r.setAl(3); };
  h.Install(dos.machine());

  std::vector<Regs> results = {
      dos.Path(0x3C, "A:\\NEW.TXT"),
      dos.Path(0x3C, "A:\\FILE.TXT"),
      dos.Path(0x41, "A:\\FILE.TXT"),
      dos.Path(0x39, "A:\\NEWDIR"),
      dos.Path(0x3A, "A:\\DIR"),
      dos.Rename("A:\\FILE.TXT", "A:\\OTHER.TXT"),
      dos.SetAttributes("A:\\FILE.TXT", 0x21),
  };
  for (size_t i = 0; i < results.size(); ++i) {
    EXPECT_TRUE(results[i].carry()) << i;
    EXPECT_EQ(results[i].ax, kFailOnInt24) << i;
  }
  ASSERT_EQ(h.calls.size(), results.size());
  EXPECT_EQ(h.calls[0].ah(), 0x1D);  // write, directory area, fail and retry
  EXPECT_EQ(h.calls[0].di, 0);       // write protected
  EXPECT_EQ(d1.Read("FILE.TXT"), "original");
  EXPECT_FALSE(d1.Exists("NEW.TXT"));
  EXPECT_TRUE(d1.Exists("DIR"));
  EXPECT_FALSE(d1.Exists("NEWDIR"));

  // Reading needs no permission; writing file data may be ignored, which DOS reports as written.
  uint16_t file = dos.Open("A:\\FILE.TXT", 2);
  EXPECT_EQ(dos.Read(file, 4), "orig");
  h.answer = [](Regs& r) { r.setAl(0); };
  Regs w = dos.Write(file, "XYZ");
  EXPECT_FALSE(w.carry());
  EXPECT_EQ(w.ax, 3);
  EXPECT_EQ(h.calls.back().ah(), 0x3F);  // write, data area, all three answers
  EXPECT_EQ(d1.Read("FILE.TXT"), "original");
  // Where ignore was not offered, DOS 3 and later take it as fail.
  EXPECT_EQ(dos.Path(0x41, "A:\\FILE.TXT").ax, kFailOnInt24);
  EXPECT_TRUE(d1.Exists("FILE.TXT"));
}

TEST(DosCriticalErrors, HandleOnAMediumTakenOutFailsUntilItComesBack) {
  TempDir d1, d2, c;
  d1.Write("DATA", "abcdef");
  d2.Write("DATA", "other disk");
  Dos dos(Machine2(d1, d2, c, 0));
  Handler h;
  h.answer = [](Regs& r) { r.setAl(3); };
  h.Install(dos.machine());
  uint16_t file = dos.Open("A:\\DATA", 2);
  EXPECT_EQ(dos.Read(file, 2), "ab");

  for (int medium : {-1, 1}) {
    ASSERT_TRUE(dos.machine().dos().InsertMedium('A', medium));
    Regs r;
    r.bx = file;
    r.cx = 2;
    r.ds = fstest::kBufferSegment;
    r = dos.Call(0x3F, r);
    EXPECT_TRUE(r.carry()) << medium;
    EXPECT_EQ(r.ax, kFailOnInt24) << medium;
    EXPECT_EQ(h.calls.back().ah(), 0x3E);  // read, data area, all three answers
    EXPECT_EQ(h.calls.back().di, 2);
    EXPECT_EQ(dos.Write(file, "zz").ax, kFailOnInt24) << medium;
  }
  EXPECT_EQ(d2.Read("DATA"), "other disk");
  // The right disk back in: the handle goes on where it stopped.
  h.answer = [&](Regs& r) {
    dos.machine().dos().InsertMedium('A', 0);
    r.setAl(1);
  };
  ASSERT_TRUE(dos.machine().dos().InsertMedium('A', -1));
  EXPECT_EQ(dos.Read(file, 2), "cd");
  EXPECT_FALSE(dos.Close(file).carry());
}

TEST(DosMedia, HostSeesDrivesAndMediaAndAChangeIsSeenAtOnce) {
  TempDir d1, d2, c;
  d1.Write("SUB/ONE.TXT", "");
  d2.Write("TWO.TXT", "");
  Dos dos(Machine2(d1, d2, c, 0));
  DosFileSystem& files = dos.machine().dos().files();
  EXPECT_EQ(files.DriveLetters(), (std::vector<char>{'A', 'C'}));
  EXPECT_TRUE(files.IsDiskette('A'));
  EXPECT_FALSE(files.IsDiskette('C'));
  EXPECT_EQ(files.MediaCount('A'), 2);
  std::optional<MediumInfo> second = files.DescribeMedium('A', 1);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->label, "TWO");
  EXPECT_EQ(second->hostName, d2.path().string());
  EXPECT_FALSE(files.DescribeMedium('A', 2));
  EXPECT_FALSE(dos.machine().dos().InsertMedium('C', -1));
  EXPECT_FALSE(dos.machine().dos().InsertMedium('A', 2));
  EXPECT_FALSE(dos.machine().dos().InsertMedium('B', 0));
  EXPECT_EQ(dos.machine().dos().InsertedMedium('A'), 0);

  EXPECT_FALSE(dos.Path(0x3B, "A:\\SUB").carry());
  EXPECT_EQ(dos.FindAll("A:*.TXT"), (std::vector<std::string>{"ONE.TXT"}));
  ASSERT_TRUE(dos.machine().dos().InsertMedium('A', 1));
  EXPECT_EQ(dos.machine().dos().InsertedMedium('A'), 1);
  // The new disk is read in its root: the old disk's directory went with it.
  EXPECT_EQ(dos.CurrentDirectory(1), "");
  EXPECT_EQ(dos.FindAll("A:*.TXT"), (std::vector<std::string>{"TWO.TXT"}));
  EXPECT_EQ(dos.FindAll("A:*.*", 0x08), (std::vector<std::string>{"TWO"}));
}

TEST(DosCriticalErrors, AHostFileThatFailsToReadIsTheCriticalErrorGeneralFailure) {
  // The host's own memory file fails every read of an address it does not map with EIO: a real
  // disk failure, as a medium meets it, without a failing disk.
  if (!std::filesystem::is_regular_file("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem";
  TempDir c;
  MachineConfig config;
  config.drives.push_back(Diskette('A', {Disk("/proc/self", "PROC", true)}));
  config.drives.push_back(Fixed('C', c.path()));
  config.startDrive = 'C';
  Dos dos(config);
  Handler h;
  h.answer = [](Regs& r) { r.setAl(3); };
  h.Install(dos.machine());
  uint16_t file = dos.Open("A:\\MEM", 0);
  Regs r;
  r.bx = file;
  r.cx = 16;
  r.ds = fstest::kBufferSegment;
  r = dos.Call(0x3F, r);
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r.ax, kFailOnInt24);
  ASSERT_EQ(h.calls.size(), 1u);
  // Read, data area, fail allowed; drive A:, general failure.
  EXPECT_EQ(h.calls[0].ah() & 0x07, 0x06);
  EXPECT_EQ(h.calls[0].al(), 0);
  EXPECT_EQ(h.calls[0].di, 0x0C);
}

}  // namespace
}  // namespace pc
