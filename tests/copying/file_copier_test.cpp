#include "copying/file_copier.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "copy_test_support.h"
#include "crt/interrupts.h"
#include "dosutil/disk_services.h"
#include "dosutil/system_services.h"
#include "installer/installer_machine.h"
#include "pc/interface/bios_keys.h"
#include "pc/interface/dos_functions.h"
#include "pc/interface/interrupts.h"

namespace {

using copytest::DosStamp;
using copytest::FatalText;
using copytest::MakeOld;
using copytest::PatternBytes;
using copytest::RunOnInstallerScreen;
using installertest::InstallerMachine;

constexpr uint16_t kKeyX = pc::keys::PrintableKey('x');
constexpr int kSeveralMegabytes = 3 * 1024 * 1024 + 1234;
constexpr int kDriveC = 3;

// Records the int 21h calls the program makes while it lives: the read and write counts, and the
// directories it asks DOS to make.
class DosCallRecorder {
 public:
  explicit DosCallRecorder(pc::Machine& machine) : machine_(machine) {
    original_ = machine.ReadVector(pc::kDosInterrupt);
    machine.WriteVector(pc::kDosInterrupt,
                        machine.RegisterCallback([this](pc::Regs& regs) { Forward(regs); }));
  }
  ~DosCallRecorder() { machine_.WriteVector(pc::kDosInterrupt, original_); }

  std::vector<uint16_t> reads, writes;
  std::vector<std::string> madeDirs;

 private:
  void Forward(pc::Regs& regs) {
    if (regs.ah() == pc::kDosRead) reads.push_back(regs.cx);
    if (regs.ah() == pc::kDosWrite) writes.push_back(regs.cx);
    if (regs.ah() == pc::kDosMakeDir)
      madeDirs.push_back(machine_.memory().ReadString(pc::FarPtr{regs.ds, regs.dx}.Linear()));
    const pc::FarPtr self = machine_.ReadVector(pc::kDosInterrupt);
    machine_.WriteVector(pc::kDosInterrupt, original_);
    machine_.Int86(pc::kDosInterrupt, regs);
    machine_.WriteVector(pc::kDosInterrupt, self);
  }

  pc::Machine& machine_;
  pc::FarPtr original_;
};

class FileCopierTest : public ::testing::TestWithParam<uint8_t> {
 protected:
  uint8_t keepOpen() const { return GetParam(); }

  InstallerMachine m;
};

INSTANTIATE_TEST_SUITE_P(BothModes, FileCopierTest, ::testing::Values(uint8_t(0), uint8_t(1)),
                         [](const auto& info) { return info.param ? "KeepOpen" : "Reopen"; });

TEST_P(FileCopierTest, CopiesByteForByteWithTheSourcesDateAndTime) {
  for (int size : {0, 100000, kSeveralMegabytes}) {
    SCOPED_TRACE(size);
    const std::string bytes = PatternBytes(size_t(size));
    MakeOld(m.a.Write("DATA.BIN", bytes));
    std::filesystem::create_directories(m.c.path() / "ZOLT40");
    m.Boot();

    EXPECT_EQ(InstFileCopy("A:", "data.bin", "C:", "\\ZOLT40", "copy.bin", keepOpen()), kCopyDone);
    EXPECT_EQ(m.c.Read("ZOLT40/COPY.BIN"), bytes);
    EXPECT_EQ(DosStamp("C:\\ZOLT40\\COPY.BIN"), DosStamp("A:\\DATA.BIN"));
    EXPECT_EQ(m.a.Read("DATA.BIN"), bytes);
  }
}

TEST_P(FileCopierTest, MovesTwoChunksInPiecesOfSixteenKilobytes) {
  m.a.Write("DATA.BIN", PatternBytes(100000));
  m.Boot();
  DosCallRecorder dos(m.machine());

  EXPECT_EQ(InstFileCopy("A:", "DATA.BIN", "C:", "", "DATA.BIN", keepOpen()), kCopyDone);
  // 64,512 bytes, then the remaining 35,488.
  const std::vector<uint16_t> pieces = {16384, 16384, 16384, 15360, 16384, 16384, 2720};
  EXPECT_EQ(dos.reads, pieces);
  EXPECT_EQ(dos.writes, pieces);
}

TEST_P(FileCopierTest, MissingSourceReturnsOneAndRemovesAnOlderCopy) {
  m.c.Write("ZOLT40/ZOLT.EXE", "an older version");
  m.Boot();

  EXPECT_EQ(InstFileCopy("A:", "ZOLT.EXE", "C:", "\\ZOLT40", "ZOLT.EXE", keepOpen()),
            kCopySourceMissing);
  EXPECT_FALSE(m.c.Exists("ZOLT40/ZOLT.EXE"));
  EXPECT_EQ(m.console(), "");
  EXPECT_EQ(DosErrorCode(), 0);
}

TEST_P(FileCopierTest, EscDuringTheCopyHaltsItAndLeavesNoFile) {
  m.a.Write("BIG.BIN", PatternBytes(kSeveralMegabytes));
  m.Boot();
  // An "x" waits from the start and is thrown away; Esc comes after a few chunks have been
  // written.
  m.Press({kKeyX});
  int emptyPolls = 0;
  m.machine().hooks().keyboardEmpty = [&](bool, bool) {
    if (++emptyPolls == 20) m.Press({installertest::kKeyEsc});
  };
  DosCallRecorder dos(m.machine());

  EXPECT_EQ(InstFileCopy("A:", "BIG.BIN", "C:", "", "BIG.BIN", keepOpen()), kCopyHalted);
  EXPECT_GT(dos.writes.size(), 4u);
  EXPECT_FALSE(m.c.Exists("BIG.BIN"));
  EXPECT_TRUE(m.machine().keyboard().empty());
}

// Another program writes to the source while it is being copied, between two pieces of its first
// chunk: the copy would be part old file and part new, so it fails like a read, whether the file
// grows, keeps its size or gets shorter, and an older copy goes too.
TEST_P(FileCopierTest, ASourceThatChangesDuringTheCopyFailsAsARead) {
  struct Change {
    const char* what;
    void (*apply)(int fd);
  };
  static const std::string kNewBytes = "new bytes";
  const Change changes[] = {
      {"grown",
       [](int fd) { ASSERT_GT(pwrite(fd, kNewBytes.data(), kNewBytes.size(), 100000), 0); }},
      {"rewritten in place in its second chunk",
       [](int fd) { ASSERT_GT(pwrite(fd, kNewBytes.data(), kNewBytes.size(), 80000), 0); }},
      {"cut short", [](int fd) { ASSERT_EQ(ftruncate(fd, 50000), 0); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    InstallerMachine m;
    const std::filesystem::path file = m.a.Write("DATA.BIN", PatternBytes(100000));
    MakeOld(file);
    m.c.Write("ZOLT40/DATA.BIN", "an older copy");
    m.Boot();
    int polls = 0;
    m.machine().hooks().keyboardEmpty = [&](bool, bool) {
      if (++polls != 2) return;
      const int fd = open(file.c_str(), O_WRONLY);
      ASSERT_GE(fd, 0);
      change.apply(fd);
      close(fd);
    };

    EXPECT_EQ(InstFileCopy("A:", "DATA.BIN", "C:", "\\ZOLT40", "DATA.BIN", keepOpen()),
              kCopySourceMissing);
    EXPECT_GT(polls, 2);
    EXPECT_FALSE(m.c.Exists("ZOLT40/DATA.BIN"));
    EXPECT_EQ(m.console(), "");
  }
}

TEST_P(FileCopierTest, FullDiskReturnsTenAndLeavesNoFile) {
  m.a.Write("BIG.BIN", PatternBytes(kSeveralMegabytes));
  m.config.drives[1].capacity = 200000;
  m.Boot();
  const int32_t freeBefore = DiskFreeBytes(kDriveC);

  EXPECT_EQ(InstFileCopy("A:", "BIG.BIN", "C:", "\\ZOLT40", "BIG.BIN", keepOpen()), kCopyDiskFull);
  EXPECT_FALSE(m.c.Exists("ZOLT40/BIG.BIN"));
  EXPECT_EQ(DiskFreeBytes(kDriveC), freeBefore);
}

TEST_P(FileCopierTest, CreatesMissingDirectoriesLevelByLevel) {
  m.a.Write("README", "read me");
  std::filesystem::create_directories(m.c.path() / "ZOLT40");
  m.Boot();
  DosCallRecorder dos(m.machine());

  EXPECT_EQ(InstFileCopy("A:", "README", "C:", "\\zolt40\\docs\\en", "README", keepOpen()),
            kCopyDone);
  EXPECT_EQ(dos.madeDirs, (std::vector<std::string>{"C:\\ZOLT40\\DOCS", "C:\\ZOLT40\\DOCS\\EN"}));
  EXPECT_EQ(m.c.Read("ZOLT40/DOCS/EN/README"), "read me");
}

TEST_P(FileCopierTest, AFileCopiedOntoItselfIsLeftAsItWas) {
  struct Case {
    const char* name;
    const char* srcDrive;
    const char* srcName;
    const char* destDrive;
    const char* destDir;
    const char* destName;
    const char* hostFile;  // below drive C:'s directory
    const char* diskAOn;   // the directory below drive C:'s that is the disk in A:, if any
  };
  const Case cases[] = {
      {"the same path", "C:", "ZOLT.EXE", "C:", "", "ZOLT.EXE", "ZOLT.EXE", nullptr},
      {"two spellings", "c:", "zolt.exe", "C:", "\\ZOLT40\\..", "./Zolt.Exe", "ZOLT.EXE", nullptr},
      {"two drives on one directory", "A:", "ZOLT.EXE", "C:", "", "zolt.exe", "ZOLT.EXE", ""},
      {"a diskette on a directory of the destination disk", "A:", "ZOLT.EXE", "C:", "\\ZOLT40",
       "ZOLT.EXE", "ZOLT40/ZOLT.EXE", "ZOLT40"},
  };
  const std::string bytes = PatternBytes(100000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallerMachine m;
    const std::filesystem::path file = m.c.Write(c.hostFile, bytes);
    MakeOld(file);
    const auto stamp = std::filesystem::last_write_time(file);
    if (c.diskAOn) m.config.drives[0].media[0].hostPath = m.c.path() / c.diskAOn;
    m.Boot();
    DosCallRecorder dos(m.machine());

    EXPECT_EQ(InstFileCopy(c.srcDrive, c.srcName, c.destDrive, c.destDir, c.destName, keepOpen()),
              kCopyDone);
    EXPECT_EQ(m.c.Read(c.hostFile), bytes);
    EXPECT_EQ(std::filesystem::last_write_time(file), stamp);
    EXPECT_TRUE(dos.writes.empty());
    EXPECT_EQ(DosErrorCode(), 0);
  }
}

TEST_P(FileCopierTest, AFileOfTheSameNameElsewhereIsStillCopied) {
  m.c.Write("ZOLT.EXE", "source");
  m.c.Write("ZOLT40/ZOLT.EXE", "older");
  m.config.drives[0].media[0].hostPath = m.c.path() / "ZOLT40";
  m.Boot();

  EXPECT_EQ(InstFileCopy("C:", "ZOLT.EXE", "A:", "", "ZOLT.EXE", keepOpen()), kCopyDone);
  EXPECT_EQ(m.c.Read("ZOLT40/ZOLT.EXE"), "source");
  EXPECT_EQ(InstFileCopy("A:", "ZOLT.EXE", "C:", "\\ZOLT40\\..\\ZOLT40", "COPY.EXE", keepOpen()),
            kCopyDone);
  EXPECT_EQ(m.c.Read("ZOLT40/COPY.EXE"), "source");
}

TEST_P(FileCopierTest, UnexpectedFailuresAreFatal) {
  struct Case {
    const char* name;
    std::function<void(InstallerMachine&)> prepare;
    const char* srcName;
    const char* destDir;
    std::string output;
  };
  const std::vector<Case> cases = {
      {"level blocked by a file", [](InstallerMachine& m) { m.c.Write("ZOLT40/DOCS", "x"); },
       "README", "\\ZOLT40\\DOCS\\EN",
       FatalText("Unable to create a subdirectory on the destination disk.",
                 "Please check that the disk is not write-protected,",
                 "and that there is sufficient disk space.")},
      {"read-only destination",
       [](InstallerMachine& m) {
         std::filesystem::permissions(m.c.Write("ZOLT40/README", "old"),
                                      std::filesystem::perms::owner_read);
       },
       "README", "\\ZOLT40",
       FatalText("Unable to copy the file to the destination disk.",
                 "Please check that the disk is not write-protected,",
                 "and that there is sufficient disk space.")},
      {"source is a directory",
       [](InstallerMachine& m) { std::filesystem::create_directories(m.a.path() / "DRIVERS"); },
       "DRIVERS", "\\ZOLT40",
       FatalText("Internal or installation data file error for the file:", "A:\\DRIVERS",
                 "The filename refers to a directory")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallerMachine m;
    m.a.Write("README", "read me");
    c.prepare(m);
    m.Boot();
    EXPECT_EQ(RunOnInstallerScreen(
                  m, [&] { InstFileCopy("A:", c.srcName, "C:", c.destDir, "README", keepOpen()); }),
              1);
    EXPECT_EQ(m.console(), c.output);
  }
}

TEST(FileCopier, OutOfMemoryIsFatal) {
  InstallerMachine m;
  m.a.Write("README", "read me");
  m.Boot();
  // Leaves less than the copy buffer free.
  while (!DosAllocBytes(0x8000).IsNull()) {
  }

  EXPECT_EQ(RunOnInstallerScreen(m, [] { InstFileCopy("A:", "README", "C:", "", "README", 1); }),
            1);
  EXPECT_EQ(m.console(),
            FatalText("Out of memory error.  Your computer does not have enough available",
                      "memory to run the installation program.  If you have any resident",
                      "programs, remove them and try again."));
  EXPECT_FALSE(m.c.Exists("README"));
}

TEST(FileCopier, SourceDisketteTakenOutIsFatalWithItsErrorNumber) {
  InstallerMachine m;
  m.config.drives[0].inserted = -1;
  m.Boot();
  HookCriticalError(1);
  m.Press({installertest::kKeyEsc});  // declines the request for the installation disk

  EXPECT_EQ(RunOnInstallerScreen(m, [] { InstFileCopy("A:", "README", "C:", "", "README", 1); }),
            1);
  EXPECT_EQ(m.console(), FatalText("Internal or installation data file error for the file:",
                                   "A:\\README", "DOS error number 83"));
}

}  // namespace
