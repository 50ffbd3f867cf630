// The volume label of a diskette image is its root directory's label entry, wherever that
// stands, exactly as it is written; the label the boot sector repeats does not count.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "pc/dos/file_search.h"
#include "pc/dos/file_system.h"
#include "pc/dos_fs_fixture.h"
#include "pc/image_machine.h"
#include "support/fat_image_builder.h"

namespace pc {
namespace {

using fstest::Dos;
using testsupport::FatImageBuilder;
using testsupport::FindSlot;
using testsupport::Put16;
using testsupport::TempDir;

constexpr uint16_t kNoMoreFiles = 18;
constexpr uint8_t kFcbNotFound = 0xFF;
constexpr size_t kSlotBytes = 32;
constexpr size_t kSlotTime = 22;
constexpr size_t kSlotDate = 24;
constexpr char kDeleted = char(0xE5);

// The 11 characters of the label entry's name field, by an extended FCB search (11h).
struct FcbLabel {
  uint8_t al;
  std::string field;
};

FcbLabel ReadLabelByFcb(Dos& dos) {
  uint32_t fcb = FarPtr{fstest::kScratch, fstest::kFcbOffset}.Linear();
  Memory& m = dos.memory();
  m.Fill(fcb, 0, 44);
  m.Write8(fcb, 0xFF);  // extended FCB
  m.Write8(fcb + 6, kAttrVolumeLabel);
  m.Write8(fcb + 7, 1);  // drive A:
  m.Fill(fcb + 8, '?', kFcbNameLength);
  Regs r;
  r.ds = fstest::kScratch;
  r.dx = fstest::kFcbOffset;
  r = dos.Call(0x11, r);
  std::string field(kFcbNameLength, ' ');
  m.ReadBlock(FarPtr{fstest::kScratch, fstest::kDtaOffset}.Linear() + 8, field.data(),
              kFcbNameLength);
  return {r.al(), field};
}

class DosImageLabel : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    // mkfs.fat writes the label into the boot sector and as the root's first entry.
    FatImageBuilder labelled(dir_->path() / "labelled.img", 720, {"-n", "PROGRAM 1"});
    labelled.AddFile("A.TXT", "a").AddFile("B.TXT", "b");
    labelled_ = new std::string(testsupport::ReadImage(labelled.path()));
    FatImageBuilder unlabelled(dir_->path() / "unlabelled.img", 720);
    unlabelled.AddFile("A.TXT", "a");
    unlabelled_ = new std::string(testsupport::ReadImage(unlabelled.path()));
  }
  static void TearDownTestSuite() {
    delete labelled_;
    delete unlabelled_;
    delete dir_;
  }

  Dos& Boot(const std::string& bytes) { return disk_.Boot(bytes); }

  static TempDir* dir_;
  static std::string* labelled_;
  static std::string* unlabelled_;
  fstest::ImageMachine disk_;
};

TempDir* DosImageLabel::dir_ = nullptr;
std::string* DosImageLabel::labelled_ = nullptr;
std::string* DosImageLabel::unlabelled_ = nullptr;

TEST_F(DosImageLabel, TheRootsLabelEntryAloneNamesTheDisk) {
  using Patch = std::function<void(std::string&)>;
  struct Case {
    const char* what;
    const std::string* base;
    Patch patch;
    const char* label;  // nullptr: none
  } cases[] = {
      {"as mkfs.fat wrote it", labelled_, [](std::string&) {}, "PROGRAM 1"},
      {"blanks and full stops inside", labelled_,
       [](std::string& b) { b.replace(FindSlot(b, "PROGRAM 1  "), 11, "MY.DISK  A "); },
       "MY.DISK  A"},
      {"deleted, the boot sector still naming it", labelled_,
       [](std::string& b) { b[FindSlot(b, "PROGRAM 1  ")] = kDeleted; }, nullptr},
      {"behind the files, its old entry deleted", labelled_,
       [](std::string& b) {
         size_t first = FindSlot(b, "PROGRAM 1  ");
         size_t behind = FindSlot(b, "B       TXT") + kSlotBytes;
         b.replace(behind, kSlotBytes, b.substr(first, kSlotBytes));
         b.replace(behind, 11, "SECOND     ");
         b[first] = kDeleted;
       },
       "SECOND"},
      {"never given", unlabelled_, [](std::string&) {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = *c.base;
    c.patch(bytes);
    Dos& dos = Boot(bytes);
    FcbLabel byFcb = ReadLabelByFcb(dos);
    Regs byPath;
    byPath.cx = kAttrVolumeLabel;
    byPath = dos.Path(0x4E, "A:\\*.*", byPath);
    std::optional<MediumInfo> info = dos.machine().dos().files().DescribeMedium('A', 0);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->hostName, disk_.image().string());
    if (!c.label) {
      EXPECT_EQ(byFcb.al, kFcbNotFound);
      EXPECT_TRUE(byPath.carry());
      EXPECT_EQ(byPath.ax, kNoMoreFiles);
      EXPECT_EQ(info->label, "");
      continue;
    }
    std::string field = c.label;
    field.resize(kFcbNameLength, ' ');
    EXPECT_EQ(byFcb.al, 0);
    EXPECT_EQ(byFcb.field, field);
    EXPECT_FALSE(byPath.carry());
    EXPECT_EQ(dos.FoundAttribute(), kAttrVolumeLabel);
    EXPECT_EQ(info->label, c.label);
  }
}

TEST_F(DosImageLabel, ALabelSearchReportsTheLabelEntrysDateAndTime) {
  std::string bytes = *labelled_;
  size_t slot = FindSlot(bytes, "PROGRAM 1  ");
  constexpr uint16_t kDate = (1991 - 1980) << 9 | 3 << 5 | 7;
  constexpr uint16_t kTime = 9 << 11 | 30 << 5;
  Put16(bytes, slot + kSlotDate, kDate);
  Put16(bytes, slot + kSlotTime, kTime);
  Dos& dos = Boot(bytes);
  Regs find;
  find.cx = kAttrVolumeLabel;
  ASSERT_FALSE(dos.Path(0x4E, "A:\\*.*", find).carry());
  const uint32_t dta = FarPtr{fstest::kScratch, fstest::kDtaOffset}.Linear();
  EXPECT_EQ(dos.memory().Read16(dta + kDtaDate), kDate);
  EXPECT_EQ(dos.memory().Read16(dta + kDtaTime), kTime);
  // The label is no file: a search for files does not see it.
  EXPECT_EQ(dos.FindAll("A:\\*.*", kAttrHidden | kAttrSystem | kAttrDirectory),
            (std::vector<std::string>{"A.TXT", "B.TXT"}));
}

}  // namespace
}  // namespace pc
