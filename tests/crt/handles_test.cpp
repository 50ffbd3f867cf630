#include "crt/handles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "crt/error_numbers.h"
#include "crt/far_memory.h"
#include "crt/file_ops.h"
#include "pc/interface/dos_errors.h"
#include "support/test_machine.h"

namespace crt {
namespace {

using testsupport::TestMachine;

std::string ReadHandle(int handle, unsigned piece) {
  std::string text;
  char buffer[64];
  for (int got; (got = Read(handle, buffer, piece)) > 0;) text.append(buffer, size_t(got));
  return text;
}

TEST(Handles, TextHandlesTranslateLineEndsBinaryHandlesDoNot) {
  TestMachine m;
  m.Boot();
  int h = Open("C:\\T.TXT", kO_WRONLY | kO_CREAT | kO_TRUNC);
  ASSERT_GE(h, 0);
  EXPECT_EQ(Write(h, "ab\ncd\n", 6), 6);
  EXPECT_EQ(Close(h), 0);
  EXPECT_EQ(m.disk.Read("T.TXT"), "ab\r\ncd\r\n");

  // Pieces of 3 raw bytes end on the CR: its LF is fetched from the file.
  h = Open("C:\\T.TXT", kO_RDONLY | kO_TEXT);
  EXPECT_EQ(ReadHandle(h, 3), "ab\ncd\n");
  Close(h);

  h = Open("C:\\T.TXT", kO_RDONLY | kO_BINARY);
  EXPECT_EQ(ReadHandle(h, 3), "ab\r\ncd\r\n");
  Close(h);
}

TEST(Handles, TextReadsStopInFrontOfCtrlZ) {
  TestMachine m;
  m.Boot();
  m.disk.Write("Z.TXT",
               "12\x1A"
               "34");
  const int h = Open("C:\\Z.TXT", kO_RDONLY);
  char buffer[8];
  EXPECT_EQ(Read(h, buffer, sizeof buffer), 2);
  EXPECT_EQ(Read(h, buffer, sizeof buffer), 0);
  EXPECT_EQ(Seek(h, 0, kSEEK_CUR), 2);
  Close(h);
}

TEST(Handles, CreateFlagsAndPermissions) {
  TestMachine m;
  m.Boot();
  m.disk.Write("OLD.DAT", "old contents");
  int h = Open("C:\\OLD.DAT", kO_RDWR | kO_BINARY);
  EXPECT_EQ(Seek(h, 0, kSEEK_END), 12);
  Close(h);

  h = Open("C:\\OLD.DAT", kO_WRONLY | kO_BINARY | kO_CREAT);  // no kO_TRUNC: contents stay
  EXPECT_EQ(Write(h, "NEW", 3), 3);
  Close(h);
  EXPECT_EQ(m.disk.Read("OLD.DAT"), "NEW contents");

  EXPECT_EQ(Open("C:\\OLD.DAT", kO_WRONLY | kO_CREAT | kO_EXCL), -1);
  EXPECT_EQ(Errno(), kEEXIST);
  EXPECT_EQ(DosErrno(), uint16_t(pc::DosError::FileExists));

  h = Open("C:\\OLD.DAT", kO_WRONLY | kO_TRUNC | kO_BINARY);
  Close(h);
  EXPECT_EQ(m.disk.Read("OLD.DAT"), "");

  // The probe for a missing file leaves no error behind a successful create.
  SetErrno(0);
  SetDosErrno(0);
  h = Open("C:\\FRESH.DAT", kO_WRONLY | kO_CREAT | kO_BINARY, kS_IREAD);
  ASSERT_GE(h, 0);
  EXPECT_EQ(Errno(), 0);
  EXPECT_EQ(DosErrno(), 0);
  Close(h);
  EXPECT_EQ(Access("C:\\FRESH.DAT", kW_OK), -1);  // created without write permission
  EXPECT_EQ(Errno(), kEACCES);
}

TEST(Handles, AppendWritesAtTheEnd) {
  TestMachine m;
  m.Boot();
  m.disk.Write("A.BIN", "123");
  const int h = Open("C:\\A.BIN", kO_RDWR | kO_APPEND | kO_BINARY);
  Seek(h, 0, kSEEK_SET);
  Write(h, "45", 2);
  Close(h);
  EXPECT_EQ(m.disk.Read("A.BIN"), "12345");
}

TEST(Handles, DosErrorsMapToErrno) {
  TestMachine m;
  m.Boot();
  m.disk.Write("SUB/F.TXT", "x");
  m.diskette.Write("A.TXT", "x");
  const std::string tooLong = "C:\\" + std::string(130, 'x');
  char byte;
  struct Case {
    const char* what;
    std::function<int()> call;
    int errnoValue;
    pc::DosError dosError;
  } cases[] = {
      {"missing file", [] { return Open("C:\\NONE.TXT", kO_RDONLY); }, kENOENT,
       pc::DosError::FileNotFound},
      {"missing directory", [] { return Open("C:\\NODIR\\F.TXT", kO_RDONLY); }, kENOENT,
       pc::DosError::PathNotFound},
      {"directory", [] { return Open("C:\\SUB", kO_RDONLY); }, kEACCES, pc::DosError::AccessDenied},
      {"close", [] { return Close(77); }, kEBADF, pc::DosError::InvalidHandle},
      {"read", [&] { return Read(77, &byte, 1); }, kEBADF, pc::DosError::InvalidHandle},
      {"rename across drives", [] { return Rename("A:\\A.TXT", "C:\\A.TXT"); }, kEXDEV,
       pc::DosError::NotSameDevice},
      {"path too long", [&] { return Open(tooLong.c_str(), kO_RDONLY); }, kENOENT,
       pc::DosError::PathNotFound},
  };
  for (const Case& c : cases) {
    SetErrno(0);
    SetDosErrno(0);
    EXPECT_EQ(c.call(), -1) << c.what;
    EXPECT_EQ(Errno(), c.errnoValue) << c.what;
    EXPECT_EQ(DosErrno(), uint16_t(c.dosError)) << c.what;
  }
}

TEST(Handles, RunningOutOfHandlesIsEmfile) {
  TestMachine m;
  m.Boot();
  m.disk.Write("F.TXT", "x");
  std::vector<int> handles;
  for (int h; (h = Open("C:\\F.TXT", kO_RDONLY)) >= 0 && handles.size() < 300;)
    handles.push_back(h);
  EXPECT_FALSE(handles.empty());
  EXPECT_LT(handles.size(), 300u);
  EXPECT_EQ(Errno(), kEMFILE);
  EXPECT_EQ(DosErrno(), uint16_t(pc::DosError::TooManyOpenFiles));
  for (int h : handles) Close(h);
}

TEST(Handles, ErrnoTableOfTheDosCLibraries) {
  struct Case {
    uint16_t dosError;
    int errnoValue;
  } cases[] = {{1, kEINVAL},  {2, kENOENT},  {3, kENOENT},  {4, kEMFILE},  {5, kEACCES},
               {6, kEBADF},   {8, kENOMEM},  {9, kENOMEM},  {10, kE2BIG},  {11, kENOEXEC},
               {12, kEINVAL}, {15, kENOENT}, {17, kEXDEV},  {18, kENOENT}, {19, kEACCES},
               {21, kEACCES}, {36, kEACCES}, {37, kEINVAL}, {80, kEEXIST}, {83, kEACCES}};
  for (const Case& c : cases) EXPECT_EQ(ErrnoOfDosError(c.dosError), c.errnoValue) << c.dosError;
}

TEST(Handles, ShortWritesOnAFullDisk) {
  TestMachine m;
  m.drive('C').capacity = 100;
  m.Boot();
  const int h = Open("C:\\FULL.TXT", kO_WRONLY | kO_CREAT | kO_TRUNC);
  const std::string lines(60, '\n');  // 120 bytes on the disk
  EXPECT_EQ(Write(h, lines.data(), unsigned(lines.size())), 50);
  EXPECT_EQ(Write(h, "x", 1), -1);
  EXPECT_EQ(Errno(), kENOSPC);
  Close(h);
  std::string expected;
  for (int i = 0; i < 50; ++i) expected += "\r\n";
  EXPECT_EQ(m.disk.Read("FULL.TXT"), expected);
}

TEST(Handles, FarTransfersAndFileTimes) {
  TestMachine m;
  m.Boot();
  m.disk.Write("SRC.BIN", "far data");
  const int h = Open("C:\\SRC.BIN", kO_RDWR | kO_BINARY);
  const pc::FarPtr buffer{0x5000, 0};
  EXPECT_EQ(ReadFar(h, buffer, 100), 8);
  EXPECT_EQ(ReadFarString(buffer, 8), "far data");
  EXPECT_EQ(Seek(h, 3, kSEEK_SET), 3);
  EXPECT_EQ(WriteFar(h, buffer, 0), 0);  // DOS truncates at the position
  EXPECT_EQ(DosSetFileTime(h, 0x2A21, 0x6000), 0);
  uint16_t date = 0, time = 0;
  EXPECT_EQ(DosGetFileTime(h, &date, &time), 0);
  EXPECT_EQ(date, 0x2A21);
  EXPECT_EQ(time, 0x6000);
  Close(h);
  EXPECT_EQ(m.disk.Read("SRC.BIN"), "far");
}

}  // namespace
}  // namespace crt
