// A writable host directory drive during a run and at its end: DOS sees every change at once, the
// host sees none of them until the run's changes are committed, and then all of them; dropped
// changes leave nothing behind, and what an interrupted run left is recovered at the next start.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "pc/dos/dos_datetime.h"
#include "pc/dos/file_system.h"
#include "pc/dos/host_root.h"
#include "pc/dos_fs_fixture.h"
#include "support/host_tree.h"

namespace pc {
namespace {

namespace fs = std::filesystem;
using fstest::Dos;
using fstest::FixedDiskMachine;
using testsupport::TempDir;

constexpr const char* kStage = ".instmenu-staging";

// What DOS or a host directory holds: by path with '/' between the names, "dir", or a file's
// bytes after 'r' (read-only) or 'w'.
using Tree = std::map<std::string, std::string>;

// The host tree below dir in the same terms, as the host holds it now (reading commits nothing).
Tree HostTree(const fs::path& dir, bool withStage = false) {
  Tree tree;
  for (const auto& [name, entry] : testsupport::ReadHostTree(dir)) {
    if (!withStage && name.rfind(kStage, 0) == 0) continue;
    tree[name] = entry.IsDirectory() ? "dir" : ((entry.mode & S_IWUSR) ? "w" : "r") + entry.bytes;
  }
  return tree;
}

std::string DosName(const std::string& path) {
  std::string name = path;
  for (char& c : name)
    if (c == '/') c = '\\';
  return name;
}

// The tree as DOS sees it on drive C:.
void DosTreeBelow(Dos& dos, const std::string& dir, Tree& tree) {
  const std::string prefix = dir.empty() ? "" : dir + "/";
  for (const std::string& name : dos.FindAll(DosName(prefix + "*.*"), 0x11)) {
    if (name == "." || name == "..") continue;
    const std::string path = prefix + name;
    Regs attributes = dos.Attributes(DosName(path));
    if (attributes.cx & 0x10) {
      tree[path] = "dir";
      DosTreeBelow(dos, path, tree);
      continue;
    }
    uint16_t h = dos.Open(DosName(path), 0);
    std::string bytes, piece;
    while (!(piece = dos.Read(h, 4096)).empty()) bytes += piece;
    dos.Close(h);
    tree[path] = std::string((attributes.cx & 0x01) ? "r" : "w") + bytes;
  }
}

Tree DosTree(Dos& dos) {
  Tree tree;
  DosTreeBelow(dos, "", tree);
  return tree;
}

void ExpectDone(const Regs& r, const std::string& what) {
  EXPECT_FALSE(r.carry()) << what << ": error " << r.ax;
}

// Random changes, each made through DOS on the drive and directly on a reference copy of the
// host directory: whatever order and mix of them, DOS sees the reference at every step, the host
// keeps what it had until the commit, and after it holds the reference exactly.
class Changes {
 public:
  Changes(uint32_t seed, Dos& dos, const fs::path& reference)
      : random_(seed), dos_(dos), reference_(reference) {}

  void Step() {
    Tree now = HostTree(reference_);
    std::vector<std::string> files, dirs{""}, writable;
    for (const auto& [path, state] : now) {
      if (state == "dir")
        dirs.push_back(path);
      else
        files.push_back(path);
      if (state != "dir" && state[0] == 'w') writable.push_back(path);
    }
    const std::string dir = Pick(dirs);
    const std::string fresh = (dir.empty() ? "" : dir + "/") + FreshName(now, dir);
    switch (random_() % 8) {
      case 0:  // a new file, or one emptied and written again
      case 1: {
        const std::string path = writable.empty() || random_() % 2 ? fresh : Pick(writable);
        const std::string bytes = Bytes();
        uint16_t h = dos_.Create(DosName(path));
        dos_.Write(h, bytes);
        ExpectDone(dos_.Close(h), "close " + path);
        Write(path, bytes, std::ios::trunc);
        break;
      }
      case 2: {  // more at the end
        if (writable.empty()) return;
        const std::string path = Pick(writable);
        const std::string bytes = Bytes();
        uint16_t h = dos_.Open(DosName(path), 2);
        dos_.Seek(h, 0, 2);
        dos_.Write(h, bytes);
        ExpectDone(dos_.Close(h), "close " + path);
        Write(path, bytes, std::ios::app);
        break;
      }
      case 3: {
        if (writable.empty()) return;
        const std::string path = Pick(writable);
        ExpectDone(dos_.Path(0x41, DosName(path)), "delete " + path);
        fs::remove(reference_ / path);
        break;
      }
      case 4: {  // a file to another name, in any directory
        if (files.empty()) return;
        const std::string path = Pick(files);
        ExpectDone(dos_.Rename(DosName(path), DosName(fresh)), "rename " + path);
        fs::rename(reference_ / path, reference_ / fresh);
        break;
      }
      case 5: {  // a directory made, or an empty one removed
        std::vector<std::string> empty;
        for (const std::string& d : dirs)
          if (!d.empty() && fs::is_empty(reference_ / d)) empty.push_back(d);
        if (!empty.empty() && random_() % 2) {
          const std::string path = Pick(empty);
          ExpectDone(dos_.Path(0x3A, DosName(path)), "rmdir " + path);
          fs::remove(reference_ / path);
        } else if (fresh.size() < 40) {
          ExpectDone(dos_.Path(0x39, DosName(fresh)), "mkdir " + fresh);
          fs::create_directory(reference_ / fresh);
        }
        break;
      }
      case 6: {  // a directory renamed where it is, with all it holds
        if (dirs.size() < 2) return;
        const std::string path = Pick(std::vector<std::string>(dirs.begin() + 1, dirs.end()));
        const fs::path parent = fs::path(path).parent_path();
        const std::string to = (parent.empty() ? "" : parent.generic_string() + "/") +
                               FreshName(now, parent.generic_string());
        ExpectDone(dos_.Rename(DosName(path), DosName(to)), "rename " + path);
        fs::rename(reference_ / path, reference_ / to);
        break;
      }
      case 7: {  // the read-only mark
        if (files.empty()) return;
        const std::string path = Pick(files);
        const bool readOnly = random_() % 2;
        ExpectDone(dos_.SetAttributes(DosName(path), readOnly ? 0x21 : 0x20), "attributes " + path);
        fs::permissions(reference_ / path, fs::perms::owner_write,
                        readOnly ? fs::perm_options::remove : fs::perm_options::add);
        break;
      }
    }
  }

 private:
  std::string Pick(const std::vector<std::string>& from) { return from[random_() % from.size()]; }

  std::string FreshName(const Tree& now, const std::string& dir) {
    for (;;) {
      std::string name = "N" + std::to_string(random_() % 1000);
      if (random_() % 2) name += ".TXT";
      if (!now.contains((dir.empty() ? "" : dir + "/") + name)) return name;
    }
  }

  std::string Bytes() { return std::string(random_() % 3000, char('a' + random_() % 26)); }

  void Write(const std::string& path, const std::string& bytes, std::ios::openmode mode) {
    std::ofstream(reference_ / path, std::ios::binary | std::ios::out | mode) << bytes;
  }

  std::mt19937 random_;
  Dos& dos_;
  fs::path reference_;
};

TEST(StagedDrive, AnyChangesAreSeenByDosAtOnceAndOnTheHostOnlyWhenCommittedAllTogether) {
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TempDir c, reference;
    for (const TempDir* d : {&c, &reference}) {
      fs::create_directories(d->path() / "A" / "C");
      fs::create_directories(d->path() / "B");
      std::ofstream(d->path() / "ROOT.TXT") << "root";
      std::ofstream(d->path() / "A" / "IN.TXT") << "in a";
      std::ofstream(d->path() / "A" / "C" / "DEEP") << "deep";
    }
    Dos dos(FixedDiskMachine(c));
    Changes changes(seed, dos, reference.path());
    Tree saved = HostTree(c.path());
    for (int step = 1; step <= 60; ++step) {
      changes.Step();
      if (step % 20 == 0) {
        ASSERT_EQ(DosTree(dos), HostTree(reference.path())) << "step " << step;
        ASSERT_EQ(HostTree(c.path()), saved) << "step " << step;
        // Half the time the run goes on after a commit, as a test of the open handles' files.
        if (step == 20 && seed % 2) continue;
        testsupport::SettleDrives();
        saved = HostTree(c.path(), true);
        ASSERT_EQ(saved, HostTree(reference.path())) << "step " << step;
      }
    }
  }
}

size_t OpenDescriptors() {
  return size_t(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

TEST(StagedDrive, ARunKeepsOnlyTheFilesItHasOpenOpenOnTheHost) {
  TempDir c;
  for (int i = 0; i < 50; ++i) c.Write("OLD" + std::to_string(i), "old");
  Dos dos(FixedDiskMachine(c));
  const size_t before = OpenDescriptors();
  // Thousands of files staged, changed in place, read and given attributes: far more than the
  // usual limit of a process's descriptors if each stayed open.
  constexpr int kFiles = 1500;
  for (int i = 0; i < kFiles; ++i) {
    uint16_t h = dos.Create("F" + std::to_string(i));
    dos.Write(h, std::to_string(i));
    dos.Close(h);
  }
  for (int i = 0; i < 50; ++i) {
    const std::string name = "OLD" + std::to_string(i);
    uint16_t h = dos.Open(name, 2);
    dos.Write(h, "new");
    dos.Close(h);
    ExpectDone(dos.SetAttributes(name, 0x21), "attributes");
    h = dos.Open(name, 0);
    EXPECT_EQ(dos.Read(h, 10), "new");
    dos.Close(h);
  }
  EXPECT_LE(OpenDescriptors(), before + 8);
  testsupport::SettleDrives();
  EXPECT_EQ(c.Read("F1499"), "1499");
  EXPECT_EQ(c.Read("OLD7"), "new");
}

TEST(StagedDrive, AnOutsideFileLinkedIntoTheDriveIsNeverWritten) {
  TempDir base;
  base.Write("outside/SECRET.TXT", "secret");
  fs::create_directory(base.path() / "c");
  fs::create_hard_link(base.path() / "outside/SECRET.TXT", base.path() / "c/WHATDONE");
  fs::create_hard_link(base.path() / "outside/SECRET.TXT", base.path() / "c/ZOLT.EXE");
  MachineConfig config;
  config.drives.push_back(fstest::Fixed('C', base.path() / "c"));
  config.startDrive = 'C';
  Dos dos(config);
  // Rewritten through a create, and changed in place through a handle open for writing.
  uint16_t h = dos.Create("WHATDONE");
  dos.Write(h, "rewritten");
  dos.Close(h);
  h = dos.Open("ZOLT.EXE", 2);
  dos.Write(h, "XX");
  dos.Close(h);
  ExpectDone(dos.SetAttributes("ZOLT.EXE", 0x21), "read-only");
  testsupport::SettleDrives();
  EXPECT_EQ(base.Read("outside/SECRET.TXT"), "secret");
  EXPECT_EQ(base.Read("c/WHATDONE"), "rewritten");
  EXPECT_EQ(base.Read("c/ZOLT.EXE"), "XXcret");
  struct stat info {};
  ASSERT_EQ(stat((base.path() / "outside/SECRET.TXT").c_str(), &info), 0);
  EXPECT_NE(info.st_mode & S_IWUSR, 0u);
}

TEST(StagedDrive, DroppedChangesLeaveTheHostAsItWas) {
  TempDir c;
  c.Write("CONFIG.SYS", "FILES=30\r\n");
  c.Write("OLD/KEEP.TXT", "keep");
  const Tree before = HostTree(c.path(), true);
  Dos dos(FixedDiskMachine(c));
  uint16_t h = dos.Create("CONFIG.SYS");
  dos.Write(h, "new");
  ExpectDone(dos.Path(0x39, "NEW"), "mkdir");
  ExpectDone(dos.Path(0x41, "OLD\\KEEP.TXT"), "delete");
  ExpectDone(dos.Rename("OLD", "GONE"), "rename");
  dos.machine().dos().files().DropChanges();
  EXPECT_EQ(HostTree(c.path(), true), before);
  EXPECT_EQ(dos.FindAll("*.*", 0x10), (std::vector<std::string>{"CONFIG.SYS", "OLD"}));
}

TEST(StagedDrive, WhatAnInterruptedRunLeftIsFinishedOrDroppedBeforeTheDriveIsUsed) {
  const std::string record =
      "instmenu commit 1\n2 mkdir R:NEW\n2 place S:f1 R:NEW/FILE.TXT\nend 2\n";
  struct Case {
    const char* what;
    const char* recordName;
    std::string record;
    Recovery recovery;
    Tree after;
  } cases[] = {
      {"no record", "", "", Recovery::Dropped, {{"KEEP", "wkeep"}}},
      {"a record of the second phase",
       "commit.placing",
       record,
       Recovery::Finished,
       {{"KEEP", "wkeep"}, {"NEW", "dir"}, {"NEW/FILE.TXT", "wstaged"}}},
      {"a record written into the room kept for it, zeros after its end",
       "commit.placing",
       record + std::string(4096, '\0'),
       Recovery::Finished,
       {{"KEEP", "wkeep"}, {"NEW", "dir"}, {"NEW/FILE.TXT", "wstaged"}}},
      {"a record that puts a directory made in the stage in place",
       "commit.placing",
       "instmenu commit 1\n2 placenew S:d1 R:MADE\nend 1\n",
       Recovery::Finished,
       {{"KEEP", "wkeep"}, {"MADE", "dir"}, {"MADE/IN", "dir"}, {"MADE/IN/DEEP.TXT", "wdeep"}}},
      {"a record of the first phase",
       "commit",
       "instmenu commit 1\n1 unlink R:KEEP\n2 place S:f1 R:KEEP.NEW\nend 2\n",
       Recovery::Finished,
       {{"KEEP.NEW", "wstaged"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::ofstream(dir.path() / "KEEP") << "keep";
    fs::create_directory(dir.path() / kStage);
    std::ofstream(dir.path() / kStage / "f1") << "staged";
    // A directory the run made, with what was made in it; dropped unless a record names it.
    fs::create_directories(dir.path() / kStage / "d1" / "IN");
    std::ofstream(dir.path() / kStage / "d1" / "IN" / "DEEP.TXT") << "deep";
    if (*c.recordName) std::ofstream(dir.path() / kStage / c.recordName) << c.record;
    std::shared_ptr<HostRoot> root = HostRoot::Hold(dir.path(), true);
    EXPECT_EQ(root->recovery(), c.recovery);
    EXPECT_EQ(HostTree(dir.path(), true), c.after);
  }
}

// The run's changes to its one writable drive, committed as the end of a run commits them.
void ExpectCommitted(Dos& dos) {
  const std::vector<DriveCommit> commits = dos.machine().dos().files().CommitChanges();
  ASSERT_EQ(commits.size(), 1u);
  EXPECT_TRUE(commits[0].result.ok) << commits[0].result.failure;
}

TEST(StagedDrive, FilesInADirectoryTheRunMadeKeepTheirOwnThroughDeletesAndMoves) {
  TempDir c;
  Dos dos(FixedDiskMachine(c));
  ExpectDone(dos.Path(0x39, "NEW"), "mkdir");
  // A file deleted while a handle still has it open, and a new one of its name.
  uint16_t open = dos.Create("NEW\\A.TXT");
  dos.Write(open, "first");
  ExpectDone(dos.Path(0x41, "NEW\\A.TXT"), "delete");
  uint16_t h = dos.Create("NEW\\A.TXT");
  dos.Write(h, "second");
  ExpectDone(dos.Close(h), "close");
  EXPECT_EQ(dos.Read(dos.Open("NEW\\A.TXT", 0), 100), "second");
  dos.Write(open, " and more");
  ExpectDone(dos.Close(open), "close the deleted file");
  // Out of the new directory, into one made inside it, and the directory renamed.
  ExpectDone(dos.Rename("NEW\\A.TXT", "B.TXT"), "rename out");
  h = dos.Create("NEW\\C.TXT");
  dos.Write(h, "c");
  ExpectDone(dos.Close(h), "close");
  ExpectDone(dos.Path(0x39, "NEW\\SUB"), "mkdir inside");
  ExpectDone(dos.Rename("NEW\\C.TXT", "NEW\\SUB\\C.TXT"), "rename inside");
  ExpectDone(dos.Rename("NEW", "MOVED"), "rename the directory");
  ExpectDone(dos.Path(0x39, "EMPTY"), "mkdir");
  ExpectDone(dos.Path(0x3A, "EMPTY"), "rmdir");
  const Tree expected{
      {"B.TXT", "wsecond"}, {"MOVED", "dir"}, {"MOVED/SUB", "dir"}, {"MOVED/SUB/C.TXT", "wc"}};
  EXPECT_EQ(DosTree(dos), expected);
  EXPECT_EQ(HostTree(c.path()), Tree{});
  ExpectCommitted(dos);
  EXPECT_EQ(HostTree(c.path(), true), expected);
}

// The regular files the stage holds on the host, the room kept for the record aside.
size_t FilesInStage(const fs::path& c) {
  size_t files = 0;
  for (const auto& [name, entry] : testsupport::ReadHostTree(c / kStage))
    if (!entry.IsDirectory() && name != "reserve") ++files;
  return files;
}

TEST(StagedDrive, ASmallFileInANewDirectoryIsKeptOffTheHostUntilTheCommitAsDosSawIt) {
  TempDir c;
  Dos dos(FixedDiskMachine(c));
  ExpectDone(dos.Path(0x39, "NEW"), "mkdir");
  uint16_t h = dos.Create("NEW\\ZOLT.INI");
  dos.Write(h, "[ZOLT]\r\n");
  ExpectDone(dos.Close(h), "close");
  // Rewritten through a temporary file again and again, as a settings file is.
  std::string expected = "[ZOLT]\r\n";
  for (int i = 0; i < 10; ++i) {
    const uint16_t in = dos.Open("NEW\\ZOLT.INI", 0);
    const std::string old = dos.Read(in, 4096);
    dos.Close(in);
    const uint16_t out = dos.Create("NEW\\TEMPFILE");
    dos.Write(out, old + "line=" + std::to_string(i) + "\r\n");
    ExpectDone(dos.Close(out), "close");
    ExpectDone(dos.Path(0x41, "NEW\\ZOLT.INI"), "delete");
    ExpectDone(dos.Rename("NEW\\TEMPFILE", "NEW\\ZOLT.INI"), "rename");
    expected += "line=" + std::to_string(i) + "\r\n";
  }
  // Written past its end and cut again: zeros between, as a host file reads.
  h = dos.Create("NEW\\GAP.DAT");
  dos.Write(h, "ab");
  dos.Seek(h, 6, 0);
  dos.Write(h, "cd");
  dos.Seek(h, 7, 0);
  dos.Write(h, "");
  EXPECT_EQ(FilesInStage(c.path()), 0u);
  // A date and time of its own: a copy done, which goes to the host at once.
  Regs stamp;
  stamp.setAl(1);
  stamp.bx = h;
  stamp.cx = 0x6000;  // 12:00:00
  stamp.dx = 0x5A21;  // 2025-01-01
  ExpectDone(dos.Call(0x57, stamp), "set the date and time");
  ExpectDone(dos.Close(h), "close");
  // Seen through a search: its size and time.
  EXPECT_EQ(dos.FindAll("NEW\\GAP.DAT"), (std::vector<std::string>{"GAP.DAT"}));
  Regs seen;
  seen.setAl(0);
  seen.bx = dos.Open("NEW\\GAP.DAT", 0);
  seen = dos.Call(0x57, seen);
  EXPECT_EQ(seen.cx, 0x6000);
  EXPECT_EQ(seen.dx, 0x5A21);
  Regs rewritten;
  rewritten.setAl(0);
  rewritten.bx = dos.Open("NEW\\ZOLT.INI", 0);
  rewritten = dos.Call(0x57, rewritten);

  const Tree dosTree{{"NEW", "dir"},
                     {"NEW/GAP.DAT", std::string("wab\0\0\0\0c", 8)},
                     {"NEW/ZOLT.INI", "w" + expected}};
  EXPECT_EQ(DosTree(dos), dosTree);
  EXPECT_EQ(FilesInStage(c.path()), 1u);
  ExpectCommitted(dos);
  EXPECT_EQ(HostTree(c.path(), true), dosTree);
  struct stat info {};
  ASSERT_EQ(stat((c.path() / "NEW" / "GAP.DAT").c_str(), &info), 0);
  EXPECT_EQ(ToDosDateTime(info.st_mtime), (DosDateTime{0x5A21, 0x6000}));
  ASSERT_EQ(stat((c.path() / "NEW" / "ZOLT.INI").c_str(), &info), 0);
  EXPECT_EQ(ToDosDateTime(info.st_mtime), (DosDateTime{rewritten.dx, rewritten.cx}));
}

// The date and time of a file, as DOS reads them through a handle.
DosDateTime DosStamp(Dos& dos, const std::string& path) {
  Regs r;
  r.setAl(0);
  r.bx = dos.Open(path, 0);
  r = dos.Call(0x57, r);
  dos.Close(r.bx);
  return DosDateTime{r.dx, r.cx};
}

TEST(StagedDrive, DatedSmallFilesGoToTheHostWhileTheRunGoesOnAndStayWhatDosSaw) {
  TempDir c;
  Dos dos(FixedDiskMachine(c));
  ExpectDone(dos.Path(0x39, "NEW"), "mkdir");
  Tree expected{{"NEW", "dir"}};
  std::map<std::string, DosDateTime> stamps;
  // Copies done one after the other, each touched again at once in one way or another while it
  // may still be on its way to the host.
  for (int i = 0; i < 200; ++i) {
    std::string name = "NEW\\F" + std::to_string(i) + ".DAT";
    std::string bytes = std::string(size_t(500 + 37 * i), char('a' + i % 26));
    const DosDateTime stamp{uint16_t(0x5A21 + i % 28), uint16_t(0x6000 + 32 * (i % 30))};
    uint16_t h = dos.Create(name);
    dos.Write(h, bytes);
    Regs set;
    set.setAl(1);
    set.bx = h;
    set.cx = stamp.time;
    set.dx = stamp.date;
    ExpectDone(dos.Call(0x57, set), "set the date and time");
    switch (i % 7) {
      case 0:  // read back through the same handle
        dos.Seek(h, 0, 0);
        EXPECT_EQ(dos.Read(h, 60000), bytes) << name;
        break;
      case 1:  // written on a little
        bytes += "more";
        dos.Write(h, "more");
        break;
      case 2:  // written on past what is held in memory
        bytes += std::string(20000, 'z');
        dos.Write(h, std::string(20000, 'z'));
        break;
      case 3:  // cut
        bytes.resize(100);
        dos.Seek(h, 100, 0);
        dos.Write(h, "");
        break;
      default:
        break;
    }
    ExpectDone(dos.Close(h), "close");
    switch (i % 7) {
      case 4: {  // renamed
        const std::string to = "NEW\\R" + std::to_string(i) + ".DAT";
        ExpectDone(dos.Rename(name, to), "rename");
        name = to;
        break;
      }
      case 5:  // deleted
        ExpectDone(dos.Path(0x41, name), "delete");
        continue;
      case 6:  // its date and time read back
        EXPECT_EQ(DosStamp(dos, name), stamp) << name;
        break;
      default:
        break;
    }
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    expected[path] = "w" + bytes;
    // What was written after the date and time were set does not change them.
    stamps[path] = stamp;
  }
  EXPECT_EQ(DosTree(dos), expected);
  ExpectCommitted(dos);
  EXPECT_EQ(HostTree(c.path(), true), expected);
  for (const auto& [path, stamp] : stamps) {
    struct stat info {};
    ASSERT_EQ(stat((c.path() / path).c_str(), &info), 0) << path;
    EXPECT_EQ(ToDosDateTime(info.st_mtime), stamp) << path;
  }
}

TEST(StagedDrive, ANewDirectorySomeoneElseMadeMeanwhileGetsTheRunsFilesMergedIn) {
  TempDir c;
  Dos dos(FixedDiskMachine(c));
  ExpectDone(dos.Path(0x39, "NEW"), "mkdir");
  ExpectDone(dos.Path(0x39, "NEW\\SUB"), "mkdir");
  for (const char* name : {"NEW\\A.TXT", "NEW\\SUB\\B.TXT"}) {
    uint16_t h = dos.Create(name);
    dos.Write(h, "run");
    ExpectDone(dos.Close(h), "close");
  }
  // Written past the drive (TempDir::Write would commit the run first).
  fs::create_directories(c.path() / "NEW" / "SUB");
  std::ofstream(c.path() / "NEW" / "A.TXT") << "theirs";
  std::ofstream(c.path() / "NEW" / "OTHER") << "other";
  std::ofstream(c.path() / "NEW" / "SUB" / "THEIRS") << "t";
  ExpectCommitted(dos);
  EXPECT_EQ(HostTree(c.path(), true), (Tree{{"NEW", "dir"},
                                            {"NEW/A.TXT", "wrun"},
                                            {"NEW/OTHER", "wother"},
                                            {"NEW/SUB", "dir"},
                                            {"NEW/SUB/B.TXT", "wrun"},
                                            {"NEW/SUB/THEIRS", "wt"}}));
}

TEST(StagedDrive, ACommitThatCannotBeCarriedOutIsFinishedByTheNextStart) {
  TempDir c;
  {
    Dos dos(FixedDiskMachine(c));
    ExpectDone(dos.Path(0x39, "NEW"), "mkdir");
    uint16_t h = dos.Create("NEW\\FILE.TXT");
    dos.Write(h, "made");
    dos.Close(h);
    // Someone puts a file where the new directory goes, after the run checked the name.
    std::ofstream(c.path() / "NEW") << "in the way";
    const std::vector<DriveCommit> commits = dos.machine().dos().files().CommitChanges();
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_FALSE(commits[0].result.ok);
    EXPECT_TRUE(commits[0].result.pending);
    // Neither a second commit nor the machine going may lose the record.
    EXPECT_TRUE(dos.machine().dos().files().CommitChanges()[0].result.pending);
  }
  EXPECT_TRUE(fs::exists(c.path() / kStage / "commit.placing"));
  fs::remove(c.path() / "NEW");
  std::shared_ptr<HostRoot> root = HostRoot::Hold(c.path(), true);
  EXPECT_EQ(root->recovery(), Recovery::Finished);
  EXPECT_EQ(HostTree(c.path(), true), (Tree{{"NEW", "dir"}, {"NEW/FILE.TXT", "wmade"}}));
}

TEST(StagedDrive, ADriveWhoseLeftoversCannotBeRecoveredIsNotUsed) {
  const char* const broken[] = {"a torn record", "a record with more after its end",
                                "a foreign entry of the stage's name"};
  for (const char* what : broken) {
    SCOPED_TRACE(what);
    TempDir dir;
    if (std::string(what) == "a torn record") {
      fs::create_directory(dir.path() / kStage);
      std::ofstream(dir.path() / kStage / "commit") << "instmenu commit 1\n2 mkdir R:NEW\n";
    } else if (std::string(what) == "a record with more after its end") {
      fs::create_directory(dir.path() / kStage);
      std::ofstream(dir.path() / kStage / "commit") << "instmenu commit 1\n2 mkdir R:NEW\nend 1\n"
                                                    << std::string(8, '\0') << "2 mkdir R:X\n";
    } else {
      std::ofstream(dir.path() / kStage) << "mine";
    }
    const Tree before = HostTree(dir.path(), true);
    EXPECT_THROW(HostRoot::Hold(dir.path(), true), DriveUnavailable);
    EXPECT_EQ(HostTree(dir.path(), true), before);
  }
}

TEST(StagedDrive, AHostFileSystemThatIsFullMakesWritesComeBackShort) {
  TempDir c;
  c.Write("OLD.DAT", std::string(5000, 'o'));
  constexpr rlim_t kLargestFile = 8192;
  // The limit on file sizes stands in for a full disk; it is the child's alone.
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{kLargestFile, kLargestFile};
    setrlimit(RLIMIT_FSIZE, &limit);
    Dos dos(FixedDiskMachine(c));
    int failed = 0;
    uint16_t h = dos.Create("NEW.DAT");
    Regs w = dos.Write(h, std::string(10000, 'n'));
    if (w.carry() || w.ax != kLargestFile) failed |= 1;
    dos.Close(h);
    // A file changed in place is copied first: the copy fits, the rest of the write does not.
    h = dos.Open("OLD.DAT", 2);
    dos.Seek(h, 0, 2);
    w = dos.Write(h, std::string(5000, 'p'));
    if (w.carry() || w.ax != kLargestFile - 5000) failed |= 2;
    dos.Close(h);
    for (const CommitResult& result : HostRoot::CommitAll())
      if (!result.ok) failed |= 4;
    _exit(failed);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(c.Read("NEW.DAT"), std::string(kLargestFile, 'n'));
  EXPECT_EQ(c.Read("OLD.DAT"), std::string(5000, 'o') + std::string(kLargestFile - 5000, 'p'));
}

TEST(StagedDrive, AWritableDriveIsOneProcessesAtATime) {
  TempDir c;
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    close(done[1]);
    std::shared_ptr<HostRoot> held = HostRoot::Hold(c.path(), true);
    char byte = 1;
    (void)!write(ready[1], &byte, 1);
    (void)!read(done[0], &byte, 1);
    _exit(0);
  }
  close(ready[1]);
  close(done[0]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  try {
    HostRoot::Hold(c.path(), true);
    ADD_FAILURE() << "a drive another process holds was taken";
  } catch (const DriveUnavailable& unavailable) {
    EXPECT_NE(std::string(unavailable.what()).find("in use by another"), std::string::npos);
  }
  // Reading it is no one's alone.
  EXPECT_NO_THROW(HostRoot::Hold(c.path(), false));
  close(done[1]);
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(status, 0);
  // The same directory twice in one process is one drive, held once.
  std::shared_ptr<HostRoot> held = HostRoot::Hold(c.path(), true);
  EXPECT_EQ(HostRoot::Hold(c.path() / ".", true), held);
  close(ready[0]);
}

}  // namespace
}  // namespace pc
