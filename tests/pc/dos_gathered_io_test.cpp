// A file read through or written piece after piece on a host directory drive moves in large host
// calls, and whatever the program does in between (another handle, a seek back, a new time, a
// full disk) it sees the file exactly as if every piece had gone to the host at once.
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "pc/dos/file_system.h"
#include "pc/dos/host_directory_medium.h"
#include "pc/dos/host_root.h"
#include "pc/dos_fs_fixture.h"

namespace pc {
namespace {

namespace fs = std::filesystem;
using fstest::Dos;
using fstest::FixedDiskMachine;
using testsupport::TempDir;

constexpr uint16_t kPiece = 16 * 1024;

std::string Pattern(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  for (char& c : bytes) c = char((seed = seed * 1103515245 + 12345) >> 16);
  return bytes;
}

uint64_t DataCalls(Dos& dos) {
  return dynamic_cast<HostDirectoryMedium&>(*dos.machine().dos().files().MediumIn('C')).dataCalls();
}

TEST(GatheredIo, AFileReadThroughOrWrittenPieceAfterPieceMovesInLargeHostCalls) {
  TempDir c;
  Dos dos(FixedDiskMachine(c));
  const std::string bytes = Pattern(3 * 1024 * 1024 + 123, 7);
  const size_t pieces = (bytes.size() + kPiece - 1) / kPiece;

  uint64_t before = DataCalls(dos);
  uint16_t h = dos.Create("BIG.DAT");
  for (size_t at = 0; at < bytes.size(); at += kPiece) {
    Regs w = dos.Write(h, bytes.substr(at, kPiece));
    ASSERT_FALSE(w.carry());
    ASSERT_EQ(w.ax, std::min<size_t>(kPiece, bytes.size() - at));
  }
  dos.Close(h);
  EXPECT_LE(DataCalls(dos) - before, pieces / 8);

  before = DataCalls(dos);
  h = dos.Open("BIG.DAT", 0);
  std::string read;
  for (std::string piece; !(piece = dos.Read(h, kPiece)).empty();) read += piece;
  dos.Close(h);
  EXPECT_TRUE(read == bytes);
  EXPECT_LE(DataCalls(dos) - before, pieces / 8);
  EXPECT_TRUE(c.Read("BIG.DAT") == bytes);
}

// What a program may do to a file being written, checked against the bytes it must hold.
struct Step {
  const char* what;
  std::function<void(Dos&, uint16_t writer, std::string& expected)> act;
};

std::string ReadThrough(Dos& dos, const std::string& path) {
  uint16_t h = dos.Open(path, 0);
  std::string bytes;
  for (std::string piece; !(piece = dos.Read(h, kPiece)).empty();) bytes += piece;
  dos.Close(h);
  return bytes;
}

TEST(GatheredIo, WhatIsGatheredIsSeenAsIfItWereOnTheHost) {
  const std::string first = Pattern(5 * kPiece, 1);
  const Step steps[] = {
      {"another handle reads it",
       [](Dos& dos, uint16_t, std::string& expected) {
         EXPECT_TRUE(ReadThrough(dos, "F.DAT") == expected);
       }},
      {"another handle asks its size",
       [](Dos& dos, uint16_t, std::string& expected) {
         uint16_t h = dos.Open("F.DAT", 0);
         Regs end = dos.Seek(h, 0, 2);
         EXPECT_EQ((uint32_t(end.dx) << 16) | end.ax, expected.size());
         dos.Close(h);
       }},
      {"a search lists its size",
       [](Dos& dos, uint16_t, std::string& expected) {
         ASSERT_EQ(dos.FindAll("F.DAT"), (std::vector<std::string>{"F.DAT"}));
         const uint32_t size =
             dos.memory().Read32(FarPtr{fstest::kScratch, fstest::kDtaOffset + 26}.Linear());
         EXPECT_EQ(size, expected.size());
       }},
      {"it seeks back into what is gathered and writes over it",
       [](Dos& dos, uint16_t writer, std::string& expected) {
         dos.Seek(writer, int32_t(expected.size() - kPiece - 10), 0);
         const std::string over = Pattern(100, 9);
         dos.Write(writer, over);
         expected.replace(expected.size() - kPiece - 10, over.size(), over);
         dos.Seek(writer, 0, 2);
       }},
      {"another handle writes behind it",
       [](Dos& dos, uint16_t, std::string& expected) {
         uint16_t h = dos.Open("F.DAT", 2);
         dos.Seek(h, 3, 0);
         dos.Write(h, "XYZ");
         expected.replace(3, 3, "XYZ");
         dos.Close(h);
       }},
      {"it is cut short and goes on",
       [](Dos& dos, uint16_t writer, std::string& expected) {
         dos.Seek(writer, int32_t(expected.size() - 7000), 0);
         dos.Write(writer, "");
         expected.resize(expected.size() - 7000);
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    TempDir c;
    Dos dos(FixedDiskMachine(c));
    uint16_t writer = dos.Create("F.DAT");
    std::string expected;
    for (size_t at = 0; at < first.size(); at += kPiece) {
      dos.Write(writer, first.substr(at, kPiece));
      expected += first.substr(at, kPiece);
    }
    step.act(dos, writer, expected);
    const std::string more = Pattern(3 * kPiece, 2);
    for (size_t at = 0; at < more.size(); at += kPiece) dos.Write(writer, more.substr(at, kPiece));
    expected += more;
    EXPECT_TRUE(ReadThrough(dos, "F.DAT") == expected);
    dos.Close(writer);
    EXPECT_TRUE(c.Read("F.DAT") == expected);
  }
}

TEST(GatheredIo, AFileReadToItsEndAsksTheHostOnceAndStillSeesWhatIsAddedLater) {
  TempDir c;
  const std::string bytes = Pattern(100, 3);
  c.Write("F.DAT", bytes);
  Dos dos(FixedDiskMachine(c));
  uint16_t reader = dos.Open("F.DAT", 0);
  const uint64_t before = DataCalls(dos);
  EXPECT_TRUE(dos.Read(reader, 4096) == bytes);
  EXPECT_EQ(dos.Read(reader, 3996), "");
  EXPECT_EQ(dos.Read(reader, 4096), "");
  EXPECT_EQ(DataCalls(dos) - before, 1u);

  uint16_t writer = dos.Open("F.DAT", 2);
  dos.Seek(writer, 0, 2);
  dos.Write(writer, "MORE");
  dos.Close(writer);
  EXPECT_EQ(dos.Read(reader, 4096), "MORE");
  dos.Close(reader);
}

TEST(GatheredIo, ADateAndTimeSetAfterGatheredWritesStays) {
  TempDir c;
  Dos dos(FixedDiskMachine(c));
  uint16_t h = dos.Create("STAMPED");
  for (int i = 0; i < 4; ++i) dos.Write(h, Pattern(kPiece, i));
  Regs set;
  set.setAl(1);
  set.bx = h;
  set.cx = (10 << 11) | (20 << 5);                // 10:20:00
  set.dx = ((1995 - 1980) << 9) | (6 << 5) | 15;  // 15 June 1995
  ASSERT_FALSE(dos.Call(0x57, set).carry());
  dos.Close(h);
  h = dos.Open("STAMPED", 0);
  Regs get;
  get.setAl(0);
  get.bx = h;
  get = dos.Call(0x57, get);
  EXPECT_EQ(get.cx, set.cx);
  EXPECT_EQ(get.dx, set.dx);
  dos.Close(h);
}

// Runs check in a child process with drive C: on a fresh file system of size bytes of its own
// (tmpfs, in a mount namespace of the child's). Skips when the host does not allow it.
void OnASmallFileSystem(size_t size, const std::function<int(const fs::path&)>& check) {
  TempDir mountPoint;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    const std::string options = "size=" + std::to_string(size);
    const bool mounted =
        unshare(CLONE_NEWNS) == 0 &&
        mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        mount("tmpfs", mountPoint.path().c_str(), "tmpfs", 0, options.c_str()) == 0;
    const char answer = mounted ? 1 : 0;
    (void)!write(ready[1], &answer, 1);
    if (!mounted) _exit(0);
    _exit(check(mountPoint.path()));
  }
  close(ready[1]);
  char mounted = 0;
  (void)!read(ready[0], &mounted, 1);
  close(ready[0]);
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  if (!mounted) GTEST_SKIP() << "no file system of our own can be mounted here";
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(GatheredIo, AFullDiskIsMetByTheWriteThatRunsOutOfRoomAndTheRestIsKept) {
  for (uint16_t piece : {uint16_t(kPiece), uint16_t(1000), uint16_t(65535)}) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    OnASmallFileSystem(4 * 1024 * 1024, [piece](const fs::path& dir) {
      Dos dos(FixedDiskMachine(dir));
      const std::string bytes = Pattern(8 * 1024 * 1024, 3);
      uint16_t h = dos.Create("FILL.DAT");
      size_t written = 0;
      bool full = false;
      for (size_t at = 0; at < bytes.size(); at += piece) {
        Regs w = dos.Write(h, bytes.substr(at, piece));
        if (w.carry()) return 1;
        // Once one write comes back short, nothing more goes out.
        if (full && w.ax != 0) return 2;
        if (w.ax < piece) full = true;
        written += w.ax;
      }
      dos.Close(h);
      if (!full) return 3;
      for (const CommitResult& result : HostRoot::CommitAll())
        if (!result.ok) return 4;
      // Every byte DOS was told went out is there, and nothing else.
      std::error_code error;
      if (fs::file_size(dir / "FILL.DAT", error) != written) return 5;
      std::ifstream in(dir / "FILL.DAT", std::ios::binary);
      std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      return kept == bytes.substr(0, written) ? 0 : 6;
    });
  }
}

TEST(GatheredIo, SmallFilesKeptOffTheHostAreSavedWhenTheRunFillsTheDiskAfterThem) {
  // Undated, the files are held in memory until the commit; dated, as a copy leaves them, they
  // go to the host while the run goes on.
  for (const bool dated : {false, true})
    OnASmallFileSystem(4 * 1024 * 1024, [dated](const fs::path& dir) {
      Dos dos(FixedDiskMachine(dir));
      if (dos.Path(0x39, "NEW").carry()) return 1;
      // Small files of a new directory, more than the room kept for the commit record: held in
      // memory, the room for them kept. Dated, enough of them for the stage's writer to take
      // some.
      const int files = dated ? 150 : 60;
      for (int i = 0; i < files; ++i) {
        const uint16_t h = dos.Create("NEW\\F" + std::to_string(i) + ".TXT");
        if (dos.Write(h, Pattern(4000, uint32_t(i))).ax != 4000) return 2;
        if (dated) {
          Regs set;
          set.setAl(1);
          set.bx = h;
          set.cx = 0x6000;
          set.dx = 0x5A21;
          if (dos.Call(0x57, set).carry()) return 9;
        }
        dos.Close(h);
      }
      for (const auto& entry : fs::recursive_directory_iterator(dir / ".instmenu-staging"))
        if (!dated && entry.is_regular_file() && entry.path().filename() != "reserve") return 8;
      // Then the disk filled to its last byte.
      const uint16_t h = dos.Create("FILL.DAT");
      size_t written = 0;
      for (int i = 0; i < 400; ++i) {
        const Regs w = dos.Write(h, Pattern(kPiece, 100 + uint32_t(i)));
        if (w.carry()) return 3;
        written += w.ax;
        if (w.ax < kPiece) break;
      }
      dos.Close(h);
      std::error_code error;
      if (written >= 4 * 1024 * 1024 || written == 0) return 4;
      for (const CommitResult& result : HostRoot::CommitAll())
        if (!result.ok) return 5;
      for (int i = 0; i < files; ++i) {
        std::ifstream in(dir / "NEW" / ("F" + std::to_string(i) + ".TXT"), std::ios::binary);
        const std::string kept((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        if (kept != Pattern(4000, uint32_t(i))) return 6;
      }
      return fs::file_size(dir / "FILL.DAT", error) == written ? 0 : 7;
    });
}

TEST(GatheredIo, WritesGatheredWhenSomeoneElseFillsTheDiskAreNeverTakenForSaved) {
  OnASmallFileSystem(6 * 1024 * 1024, [](const fs::path& dir) {
    Dos dos(FixedDiskMachine(dir));
    uint16_t h = dos.Create("FILL.DAT");
    for (int i = 0; i < 8; ++i)
      if (dos.Write(h, Pattern(kPiece, i)).ax != kPiece) return 1;
    // Another program takes every byte left while the last pieces wait to go out together.
    {
      std::ofstream other(dir / "other", std::ios::binary);
      const std::string block(64 * 1024, 'x');
      while (other.write(block.data(), std::streamsize(block.size()))) {
      }
    }
    for (int i = 0; i < 80; ++i) dos.Write(h, Pattern(kPiece, i));
    dos.Close(h);
    // The program may or may not have heard of it; the commit must.
    bool saved = true;
    for (const CommitResult& result : HostRoot::CommitAll()) saved = saved && result.ok;
    if (saved) return 2;
    return fs::exists(dir / "FILL.DAT") ? 3 : 0;
  });
}

}  // namespace
}  // namespace pc
