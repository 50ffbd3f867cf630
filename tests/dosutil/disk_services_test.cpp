#include "dosutil/disk_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "crt/far_memory.h"
#include "crt/file_ops.h"
#include "crt/handles.h"
#include "dosutil/paths.h"
#include "dosutil/system_services.h"
#include "pc/dos/dos_attributes.h"
#include "pc/dos/kernel.h"
#include "pc/interface/dos_functions.h"
#include "support/test_machine.h"

namespace {

using testsupport::TestMachine;

void SetAttributes(const char* path, uint16_t attributes) {
  const pc::FarPtr name{0x6000, 0};
  crt::WriteFarString(name, path);
  pc::Regs r;
  r.setAh(pc::kDosAttributes);
  r.setAl(pc::kDosSetSubfunction);
  r.cx = attributes;
  r.ds = name.seg;
  r.dx = name.off;
  DosCall(&r, &r);
  ASSERT_FALSE(r.carry()) << path;
}

struct Visit {
  std::string path;
  int32_t size;
  uint16_t attribute, date, time, a1, a2;
};
std::vector<Visit> visits;

void Record(const char* path, int32_t size, uint16_t attribute, uint16_t date, uint16_t time,
            uint16_t a1, uint16_t a2) {
  visits.push_back(Visit{path, size, attribute, date, time, a1, a2});
}

std::vector<std::string> VisitedPaths() {
  std::vector<std::string> paths;
  for (const Visit& v : visits) paths.push_back(v.path);
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST(IsDirectory, OnlyThePlainDirectoryAttributeCounts) {
  TestMachine m;
  m.disk.Write("PLAIN/F", "");
  m.disk.Write("MARKED/F", "");
  m.disk.Write("FILE.TXT", "");
  m.Boot();
  SetAttributes("C:\\MARKED", pc::kAttrDirectory | pc::kAttrArchive);
  EXPECT_EQ(IsDirectory("C:", "\\PLAIN"), 1);
  EXPECT_EQ(IsDirectory("c:", "\\plain"), 1);
  EXPECT_EQ(IsDirectory("C:", "\\MARKED"), 0);
  EXPECT_EQ(IsDirectory("C:", "\\FILE.TXT"), 0);
  EXPECT_EQ(IsDirectory("C:", "\\NONE"), 0);
  EXPECT_EQ(IsDirectory("Q:", "\\PLAIN"), 0);
}

TEST(StripTrailingBackslash, Table) {
  struct Case {
    std::string in, out;
  } cases[] = {{"C:\\ZOLT\\", "C:\\ZOLT"}, {"C:\\", "C:\\"}, {"C:\\ZOLT", "C:\\ZOLT"}, {"", ""},
               {"AB\\", "AB\\"},           {"\\", ""}};
  for (const Case& c : cases) {
    char path[32];
    std::strcpy(path, c.in.c_str());
    StripTrailingBackslash(path);
    EXPECT_EQ(path, c.out) << c.in;
  }
}

TEST(ChangeDriveDir, SelectsTheDriveAndDirectory) {
  TestMachine m;
  m.disk.Write("ZOLT40/F", "");
  m.Boot();
  char dir[kMaxDir];

  char absent[] = "Q:\\ZOLT40";
  EXPECT_EQ(ChangeDriveDir(absent), kChangeDriveAbsent);
  EXPECT_EQ(CurrentDrive(), 0);
  EXPECT_EQ(DosErrorCode(), 15);

  char deeper[] = "c:\\ZOLT40\\";
  EXPECT_EQ(ChangeDriveDir(deeper), 0);
  EXPECT_STREQ(deeper, "c:\\ZOLT40");
  EXPECT_EQ(CurrentDrive(), 2);
  GetCurrentDir(dir, 0);
  EXPECT_STREQ(dir, "\\ZOLT40");

  char root[] = "C:\\";
  EXPECT_EQ(ChangeDriveDir(root), 0);
  GetCurrentDir(dir, 0);
  EXPECT_STREQ(dir, "");

  SelectDrive(0);
  char missing[] = "C:\\NONE";
  EXPECT_EQ(ChangeDriveDir(missing), -3);
  EXPECT_EQ(CurrentDrive(), 2);  // the drive is selected before the directory fails

  char driveOnly[] = "A:";
  EXPECT_EQ(ChangeDriveDir(driveOnly), -3);
  EXPECT_EQ(CurrentDrive(), 0);
}

TEST(ForEachFile, CallsForEveryMatchWithItsDetails) {
  TestMachine m;
  m.disk.Write("DIR/ONE.TXT", "1");
  m.disk.Write("DIR/TWO.TXT", "22");
  m.disk.Write("DIR/SKIP.DAT", "333");
  m.disk.Write("DIR/SUB/INNER.TXT", "");
  m.Boot();
  const pc::FarPtr callersDta{0x7000, 0x0080};
  pc::Regs r;
  r.setAh(pc::kDosSetDta);
  r.ds = callersDta.seg;
  r.dx = callersDta.off;
  DosCall(&r, &r);

  visits.clear();
  EXPECT_EQ(ForEachFile(Record, "C:", "\\DIR", "*", "TXT", 0, 0, 7, 9), 2);
  EXPECT_EQ(VisitedPaths(), (std::vector<std::string>{"C:\\DIR\\ONE.TXT", "C:\\DIR\\TWO.TXT"}));
  for (const Visit& v : visits) {
    EXPECT_EQ(v.size, v.path == "C:\\DIR\\ONE.TXT" ? 1 : 2);
    EXPECT_EQ(v.attribute, pc::kAttrArchive);
    EXPECT_EQ(v.a1, 7);
    EXPECT_EQ(v.a2, 9);
    const int h = crt::Open(v.path.c_str(), crt::kO_RDONLY);
    uint16_t date, time;
    crt::DosGetFileTime(h, &date, &time);
    crt::Close(h);
    EXPECT_EQ(v.date, date);
    EXPECT_EQ(v.time, time);
  }
  EXPECT_EQ(DosErrorCode(), 0);

  r = pc::Regs{};
  r.setAh(pc::kDosGetDta);
  DosCall(&r, &r);
  EXPECT_EQ((pc::FarPtr{r.es, r.bx}), callersDta);  // the caller's transfer area is back
}

TEST(ForEachFile, EmptyAndMissingDirectories) {
  TestMachine m;
  m.disk.Write("EMPTY/.keep-invisible", "");  // not an 8.3 name: DOS does not see it
  m.Boot();
  visits.clear();
  SetDosError(5);
  EXPECT_EQ(ForEachPlainFile(Record, "C:", "\\EMPTY", "*", "*"), 0);
  EXPECT_EQ(DosErrorCode(), 0);
  EXPECT_EQ(ForEachPlainFile(Record, "C:", "\\NONE", "*", "*"), 0);
  EXPECT_EQ(DosErrorCode(), 3);
  EXPECT_TRUE(visits.empty());
}

TEST(ForEachFile, AttributeFilterKeepsOnlyEntriesWithTheMasksBits) {
  TestMachine m;
  m.disk.Write("PLAIN.TXT", "");
  m.disk.Write("HIDDEN.TXT", "");
  m.disk.Write("SUBDIR/F", "");
  m.Boot();
  SetAttributes("C:\\HIDDEN.TXT", pc::kAttrHidden | pc::kAttrArchive);

  visits.clear();
  EXPECT_EQ(ForEachFile(Record, "C:", "\\", "*", "*", pc::kAttrHidden, 1, 0, 0), 1);
  EXPECT_EQ(VisitedPaths(), std::vector<std::string>{"C:\\HIDDEN.TXT"});

  visits.clear();
  EXPECT_EQ(ForEachFile(Record, "C:", "\\", "*", "*", pc::kAttrHidden, 0, 0, 0), 2);
  EXPECT_EQ(VisitedPaths(), (std::vector<std::string>{"C:\\HIDDEN.TXT", "C:\\PLAIN.TXT"}));

  visits.clear();
  EXPECT_EQ(ForEachPlainFile(Record, "C:", "\\", "*", "*"), 1);
  EXPECT_EQ(VisitedPaths(), std::vector<std::string>{"C:\\PLAIN.TXT"});
}

void RecordAndSearchInside(const char* path, int32_t size, uint16_t attribute, uint16_t date,
                           uint16_t time, uint16_t a1, uint16_t a2) {
  Record(path, size, attribute, date, time, a1, a2);
  EXPECT_EQ(ForEachPlainFile(Record, "C:", "\\INNER", "*", "*"), 1);
}

TEST(ForEachFile, TheCallbackMaySearchToo) {
  TestMachine m;
  m.disk.Write("OUTER/A.TXT", "");
  m.disk.Write("OUTER/B.TXT", "");
  m.disk.Write("OUTER/C.TXT", "");
  m.disk.Write("INNER/X.TXT", "");
  m.Boot();
  visits.clear();
  EXPECT_EQ(ForEachPlainFile(RecordAndSearchInside, "C:", "\\OUTER", "*", "*"), 3);
  EXPECT_EQ(visits.size(), 6u);
}

TEST(DiskFree, FreeSpaceOfDrivesAndOfNone) {
  TestMachine m;
  m.drive('C').capacity = 1'000'000;
  m.disk.Write("USED.BIN", std::string(100'000, 'u'));
  m.Boot();
  DiskFreeInfo info;
  ASSERT_EQ(GetDiskFree(3, &info), 0);
  const int64_t free = int64_t(info.freeClusters) * info.sectorsPerCluster * info.bytesPerSector;
  EXPECT_EQ(DiskFreeBytes(3), free);
  EXPECT_GT(free, 800'000);
  EXPECT_LE(free, 900'000);
  EXPECT_EQ(GetDiskFree(20, &info), -1);
  EXPECT_EQ(DiskFreeBytes(20), 0);
}

TEST(DiskFree, AnEmptyDisketteDriveHasNoFreeSpaceAndReports83Once) {
  TestMachine m;
  m.drive('A').inserted = -1;
  m.Boot();
  HookCriticalError(1);
  EXPECT_EQ(DiskFreeBytes(1), 0);
  EXPECT_EQ(DosErrorCode(), kCriticalErrorCode);
  SetDosError(0);
  EXPECT_EQ(DosErrorCode(), 0);
  EXPECT_EQ(m.console, "");
  HookCriticalError(0);
}

TEST(FileLength, KeepsThePosition) {
  TestMachine m;
  m.disk.Write("F.BIN", std::string(1234, 'f'));
  m.Boot();
  const int h = crt::Open("C:\\F.BIN", crt::kO_RDONLY | crt::kO_BINARY);
  crt::Seek(h, 10, crt::kSEEK_SET);
  EXPECT_EQ(FileLength(h), 1234);
  EXPECT_EQ(crt::Seek(h, 0, crt::kSEEK_CUR), 10);
  crt::Close(h);
  EXPECT_EQ(FileLength(h), -1);
}

TEST(ReadVolumeLabel, LabelsComeBackExactly) {
  TestMachine m;
  testsupport::TempDir second, third;
  m.drive('A').media = {pc::MediumConfig{m.diskette.path(), "DISK 1", false},
                        pc::MediumConfig{second.path(), "ZOLTPROGRAM", false},
                        pc::MediumConfig{third.path(), "", false}};
  m.Boot();
  struct Case {
    int medium;
    int letter;
    int result;
    const char* label;
  } cases[] = {{0, 'A', kVolumeLabelFound, "DISK 1"},
               {1, 'a', kVolumeLabelFound, "ZOLTPROGRAM"},
               {2, 'A', kVolumeLabelNone, ""}};
  for (const Case& c : cases) {
    ASSERT_TRUE(m.machine->dos().InsertMedium('A', c.medium));
    char label[kVolumeLabelBytes] = "leftover";
    EXPECT_EQ(ReadVolumeLabel(c.letter, label), c.result) << c.medium;
    EXPECT_STREQ(label, c.label) << c.medium;
  }
  char label[kVolumeLabelBytes];
  EXPECT_EQ(ReadVolumeLabel('C', label), kVolumeLabelNone);
  EXPECT_EQ(ReadVolumeLabel('%', label), kVolumeLabelNone);
}

}  // namespace
