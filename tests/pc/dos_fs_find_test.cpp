#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "pc/dos/dos_datetime.h"
#include "pc/dos_fs_fixture.h"

namespace pc {
namespace {

using fstest::Disk;
using fstest::Diskette;
using fstest::Dos;
using fstest::Fixed;
using fstest::FixedDiskMachine;
using testsupport::TempDir;

using Names = std::vector<std::string>;

// A root with an ordinary, a read-only, a hidden, a system and a backed-up file, and a directory.
class DosFind : public ::testing::Test {
 protected:
  DosFind() {
    c_.Write("PLAIN.TXT", "12345");
    c_.Write("RDONLY.TXT", "");
    c_.Write("HIDDEN.SYS", "");
    c_.Write("SYSTEM.SYS", "");
    c_.Write("SAVED.TXT", "");
    c_.Write("SUB/INNER.TXT", "");
    dos_ = std::make_unique<Dos>(FixedDiskMachine(c_));
    dos_->SetAttributes("RDONLY.TXT", 0x21);
    dos_->SetAttributes("HIDDEN.SYS", 0x22);
    dos_->SetAttributes("SYSTEM.SYS", 0x24);
    dos_->SetAttributes("SAVED.TXT", 0x00);
  }

  TempDir c_;
  std::unique_ptr<Dos> dos_;
};

TEST_F(DosFind, AttributeMaskAdmitsHiddenSystemAndDirectoriesOnlyWhenAsked) {
  const Names ordinary = {"PLAIN.TXT", "RDONLY.TXT", "SAVED.TXT"};
  auto with = [&](Names extra) {
    Names all = ordinary;
    all.insert(all.end(), extra.begin(), extra.end());
    std::sort(all.begin(), all.end());
    return all;
  };
  struct Case {
    uint16_t mask;
    Names found;
  } cases[] = {
      {0x00, with({})},
      {0x01, with({})},  // read-only and archive never narrow or widen a search
      {0x20, with({})},
      {0x02, with({"HIDDEN.SYS"})},
      {0x04, with({"SYSTEM.SYS"})},
      {0x10, with({"SUB"})},
      {0x16, with({"HIDDEN.SYS", "SYSTEM.SYS", "SUB"})},
  };
  for (const Case& c : cases) {
    Names found = dos_->FindAll("*.*", c.mask);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, c.found) << std::hex << c.mask;
  }
}

TEST_F(DosFind, TheTransferAreaHoldsTheEntry) {
  Regs r;
  r.cx = 0;
  r = dos_->Path(0x4E, "c:\\plain.*", r);
  ASSERT_FALSE(r.carry());
  Memory& m = dos_->memory();
  uint32_t dta = FarPtr{fstest::kScratch, fstest::kDtaOffset}.Linear();
  EXPECT_EQ(m.Read8(dta + 21), 0x20);
  EXPECT_EQ(m.Read32(dta + 26), 5u);
  EXPECT_EQ(dos_->FoundName(), "PLAIN.TXT");
  struct stat info;
  ASSERT_EQ(stat((c_.path() / "PLAIN.TXT").c_str(), &info), 0);
  DosDateTime expected = ToDosDateTime(info.st_mtime);
  EXPECT_EQ(m.Read16(dta + 24), expected.date);
  EXPECT_EQ(m.Read16(dta + 22), expected.time);
  EXPECT_EQ(m.Read8(dta + 30 + 9), 0);  // NUL-terminated
  EXPECT_EQ(dos_->FoundAttribute(), 0x20);
  EXPECT_TRUE(dos_->Call(0x4F).carry());
}

TEST_F(DosFind, SubdirectoriesHaveDotEntriesTheRootHasNone) {
  EXPECT_EQ(dos_->FindAll("SUB\\*.*", 0x10), (Names{".", "..", "INNER.TXT"}));
  EXPECT_EQ(dos_->FindAll("SUB\\*.*", 0x00), (Names{"INNER.TXT"}));
  EXPECT_EQ(dos_->FindAll("\\*", 0x10), (Names{"SUB"}));
  dos_->Path(0x3B, "SUB");
  EXPECT_EQ(dos_->FindAll("..", 0x10), (Names{".."}));
}

TEST_F(DosFind, WildcardsAndFailures) {
  EXPECT_EQ(dos_->FindAll("?????.TXT"), (Names{"PLAIN.TXT", "SAVED.TXT"}));
  EXPECT_EQ(dos_->FindAll("*.T?T"), (Names{"PLAIN.TXT", "RDONLY.TXT", "SAVED.TXT"}));
  EXPECT_EQ(dos_->FindAll("SUB\\inner.txt"), (Names{"INNER.TXT"}));
  std::filesystem::create_directory(c_.path() / "EMPTY");
  struct Case {
    const char* pattern;
    uint16_t error;
  } failures[] = {{"NONE.*", 18}, {"EMPTY\\*.*", 18}, {"NODIR\\*.*", 3},
                  {"*.HTML", 2},  {"\\", 3},          {"Q:*.*", 3}};
  for (const Case& f : failures) {
    Regs r;
    r = dos_->Path(0x4E, f.pattern, r);
    EXPECT_TRUE(r.carry()) << f.pattern;
    EXPECT_EQ(r.ax, f.error) << f.pattern;
  }
  // Find next without a search before it, or after its end, finds nothing.
  dos_->memory().Fill(FarPtr{fstest::kScratch, fstest::kDtaOffset}.Linear(), 0x55, 43);
  Regs next = dos_->Call(0x4F);
  EXPECT_TRUE(next.carry());
  EXPECT_EQ(next.ax, 18);
}

TEST_F(DosFind, SearchesInTwoTransferAreasGoOnIndependently) {
  FarPtr first{fstest::kScratch, 0x0400};
  FarPtr second{fstest::kScratch, 0x0500};
  DosProcess& process = dos_->machine().dos().process();
  auto nameAt = [&](FarPtr dta) { return dos_->memory().ReadString(dta.Linear() + 30); };
  process.setDta(first);
  dos_->Path(0x4E, "*.TXT");
  process.setDta(second);
  dos_->Path(0x4E, "SUB\\*.*");
  EXPECT_EQ(nameAt(second), "INNER.TXT");
  EXPECT_TRUE(dos_->Call(0x4F).carry());
  process.setDta(first);
  EXPECT_EQ(nameAt(first), "PLAIN.TXT");
  EXPECT_FALSE(dos_->Call(0x4F).carry());
  EXPECT_EQ(nameAt(first), "RDONLY.TXT");
  EXPECT_FALSE(dos_->Call(0x4F).carry());
  EXPECT_EQ(nameAt(first), "SAVED.TXT");
  EXPECT_TRUE(dos_->Call(0x4F).carry());
}

// The volume label through an extended FCB (11h), the way a program reads it.
struct FcbLabel {
  uint8_t al;
  std::string name;  // the 11 characters of the returned entry's name field
};

FcbLabel ReadLabelByFcb(Dos& dos, uint8_t drive) {
  uint32_t fcb = FarPtr{fstest::kScratch, fstest::kFcbOffset}.Linear();
  Memory& m = dos.memory();
  m.Fill(fcb, 0, 44);
  m.Write8(fcb, 0xFF);
  m.Write8(fcb + 6, 0x08);
  m.Write8(fcb + 7, drive);
  m.Fill(fcb + 8, '?', 11);
  Regs r;
  r.ds = fstest::kScratch;
  r.dx = fstest::kFcbOffset;
  r = dos.Call(0x11, r);
  std::string name(11, ' ');
  m.ReadBlock(FarPtr{fstest::kScratch, fstest::kDtaOffset}.Linear() + 8, name.data(), 11);
  return {r.al(), name};
}

TEST(DosVolumeLabel, SixAndElevenCharacterLabelsByPathAndByFcb) {
  TempDir d1, d2, c;
  d1.Write("FILE.TXT", "");
  MachineConfig config;
  config.drives.push_back(
      Diskette('A', {Disk(d1.path(), "DISK 1"), Disk(d2.path(), "PROGRAMDISK")}));
  config.drives.push_back(Fixed('C', c.path()));
  Dos dos(config);

  EXPECT_EQ(dos.FindAll("A:*.*", 0x08), (Names{"DISK 1"}));
  EXPECT_EQ(dos.FoundAttribute(), 0x08);
  FcbLabel byFcb = ReadLabelByFcb(dos, 1);
  EXPECT_EQ(byFcb.al, 0);
  EXPECT_EQ(byFcb.name, "DISK 1     ");
  uint32_t dta = FarPtr{fstest::kScratch, fstest::kDtaOffset}.Linear();
  EXPECT_EQ(dos.memory().Read8(dta), 0xFF);
  EXPECT_EQ(dos.memory().Read8(dta + 7), 1);          // drive A:
  EXPECT_EQ(dos.memory().Read8(dta + 8 + 11), 0x08);  // the entry's attribute

  ASSERT_TRUE(dos.machine().dos().InsertMedium('A', 1));
  // By path the label shows as a name and an extension; by FCB it is the whole field.
  EXPECT_EQ(dos.FindAll("A:\\*.*", 0x08), (Names{"PROGRAMD.ISK"}));
  EXPECT_EQ(ReadLabelByFcb(dos, 1).name, "PROGRAMDISK");
  // Label searches find only the label, and only in the root.
  EXPECT_EQ(dos.FindAll("A:*.*", 0x3F), (Names{"PROGRAMD.ISK"}));
  EXPECT_EQ(dos.FindAll("A:\\*.*", 0x00), (Names{}));
  // The fixed disk has no label; an absent drive answers FFh too.
  EXPECT_EQ(ReadLabelByFcb(dos, 3).al, 0xFF);
  EXPECT_EQ(ReadLabelByFcb(dos, 5).al, 0xFF);
  EXPECT_EQ(dos.FindAll("C:*.*", 0x08), (Names{}));
}

TEST(DosVolumeLabel, FcbSearchWithoutLabelBitFindsFilesInTheCurrentDirectory) {
  TempDir c;
  c.Write("SETUP.EXE", "12");
  Dos dos(FixedDiskMachine(c));
  uint32_t fcb = FarPtr{fstest::kScratch, fstest::kFcbOffset}.Linear();
  dos.memory().Fill(fcb, ' ', 12);
  dos.memory().Write8(fcb, 0);  // the current drive
  dos.memory().WriteBlock(fcb + 1, "SETUP???EXE", 11);
  Regs r;
  r.ds = fstest::kScratch;
  r.dx = fstest::kFcbOffset;
  EXPECT_EQ(dos.Call(0x11, r).al(), 0);
  uint32_t dta = FarPtr{fstest::kScratch, fstest::kDtaOffset}.Linear();
  EXPECT_EQ(dos.memory().Read8(dta), 3);
  EXPECT_EQ(dos.memory().ReadString(dta + 1, 11), "SETUP   EXE");
  EXPECT_EQ(dos.memory().Read32(dta + 1 + 28), 2u);
}

}  // namespace
}  // namespace pc
