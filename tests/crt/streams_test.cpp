#include "crt/streams.h"

#include <gtest/gtest.h>

#include <string>

#include "crt/error_numbers.h"
#include "crt/handles.h"
#include "support/test_machine.h"

namespace crt {
namespace {

using testsupport::TestMachine;

std::string ReadAll(File* f) {
  std::string text;
  for (int c; (c = FGetc(f)) != kEOF;) text.push_back(char(c));
  return text;
}

TEST(Streams, TextModeWritesCrLfAndReadsItBackAsNewlines) {
  TestMachine m;
  m.Boot();
  File* out = FOpen("C:\\NOTES.TXT", "w");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(FPuts("one\ntwo\n", out), 0);
  EXPECT_EQ(FPrintf(out, "%s-Option %d\n", "A", 3), 11);
  EXPECT_EQ(FClose(out), 0);
  EXPECT_EQ(m.disk.Read("NOTES.TXT"), "one\r\ntwo\r\nA-Option 3\r\n");

  File* in = FOpen("c:\\notes.txt", "rt");
  ASSERT_NE(in, nullptr);
  char line[80];
  ASSERT_NE(FGets(line, sizeof line, in), nullptr);
  EXPECT_STREQ(line, "one\n");
  EXPECT_EQ(FTell(in), 5);  // the file's own position, CR included
  ASSERT_NE(FGets(line, sizeof line, in), nullptr);
  ASSERT_NE(FGets(line, sizeof line, in), nullptr);
  EXPECT_STREQ(line, "A-Option 3\n");
  EXPECT_EQ(FGets(line, sizeof line, in), nullptr);
  EXPECT_TRUE(FEof(in));
  EXPECT_EQ(FClose(in), 0);
}

TEST(Streams, BinaryModeKeepsEveryByte) {
  TestMachine m;
  m.Boot();
  const std::string bytes(
      "a\r\nb\n\x1A"
      "c",
      7);
  File* out = FOpen("C:\\DATA.BIN", "wb");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(FWrite(bytes.data(), 1, bytes.size(), out), bytes.size());
  EXPECT_EQ(FClose(out), 0);
  EXPECT_EQ(m.disk.Read("DATA.BIN"), bytes);

  File* in = FOpen("C:\\DATA.BIN", "rb");
  ASSERT_NE(in, nullptr);
  char back[16] = {};
  EXPECT_EQ(FRead(back, 1, sizeof back, in), bytes.size());
  EXPECT_EQ(std::string(back, bytes.size()), bytes);
  FClose(in);
}

TEST(Streams, TextReadingEndsAtCtrlZAndJoinsCrLfAcrossTheBuffer) {
  TestMachine m;
  m.Boot();
  // The CR LF pair straddles the stream's 512-byte buffer.
  const std::string head(511, 'x');
  m.disk.Write("SPLIT.TXT", head + "\r\nend\r\n\x1Ahidden");
  File* in = FOpen("C:\\SPLIT.TXT", "r");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(ReadAll(in), head + "\nend\n");
  EXPECT_TRUE(FEof(in));
  EXPECT_EQ(FGetc(in), kEOF);  // the file keeps ending at the Ctrl-Z
  FClose(in);

  m.disk.Write("LONE.TXT", "a\rb\r");
  in = FOpen("C:\\LONE.TXT", "r");
  EXPECT_EQ(ReadAll(in), "a\rb\r");  // a CR without its LF stays
  FClose(in);
}

TEST(Streams, AppendDropsTheClosingCtrlZAndWritesAtTheEnd) {
  TestMachine m;
  m.Boot();
  m.disk.Write("LOG.TXT", "first\r\n\x1A");
  File* f = FOpen("C:\\LOG.TXT", "a");
  ASSERT_NE(f, nullptr);
  FPuts("second\n", f);
  FClose(f);
  EXPECT_EQ(m.disk.Read("LOG.TXT"), "first\r\nsecond\r\n");

  f = FOpen("C:\\LOG.TXT", "a+");
  ASSERT_NE(f, nullptr);
  char line[20];
  ASSERT_NE(FGets(line, sizeof line, f), nullptr);
  EXPECT_STREQ(line, "first\n");
  FPuts("third\n", f);  // appended, although the stream was reading at the start
  FClose(f);
  EXPECT_EQ(m.disk.Read("LOG.TXT"), "first\r\nsecond\r\nthird\r\n");
}

TEST(Streams, UpdateModesSwitchBetweenReadingAndWriting) {
  TestMachine m;
  m.Boot();
  m.disk.Write("CFG.TXT", "abc\r\ndef\r\n");
  File* f = FOpen("C:\\CFG.TXT", "r+");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(FGetc(f), 'a');
  FPutc('X', f);  // overwrites at the stream's position, not at the end of the buffered input
  EXPECT_EQ(FGetc(f), 'c');
  EXPECT_EQ(FSeek(f, 0, kSEEK_SET), 0);
  EXPECT_EQ(ReadAll(f), "aXc\ndef\n");
  FClose(f);

  f = FOpen("C:\\NEW.TXT", "w+");
  ASSERT_NE(f, nullptr);
  FPuts("x\ny", f);
  EXPECT_EQ(FTell(f), 4);
  FSeek(f, 0, kSEEK_SET);
  EXPECT_EQ(ReadAll(f), "x\ny");
  FClose(f);
}

TEST(Streams, WrongDirectionAndBadModesAreErrors) {
  TestMachine m;
  m.Boot();
  m.disk.Write("R.TXT", "r");
  EXPECT_EQ(FOpen("C:\\R.TXT", "rw"), nullptr);
  EXPECT_EQ(Errno(), kEINVAL);
  EXPECT_EQ(FOpen("C:\\R.TXT", "x"), nullptr);
  EXPECT_EQ(FOpen("C:\\R.TXT", "rtb"), nullptr);
  EXPECT_EQ(FOpen("C:\\MISSING.TXT", "r"), nullptr);
  EXPECT_EQ(Errno(), kENOENT);

  File* f = FOpen("C:\\R.TXT", "r");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(FPutc('x', f), kEOF);
  EXPECT_TRUE(FError(f));
  ClearErr(f);
  EXPECT_FALSE(FError(f));
  FClose(f);
  EXPECT_EQ(m.disk.Read("R.TXT"), "r");
}

TEST(Streams, ConsoleStreamsReachTheHostAtOnceWithHostLineEnds) {
  TestMachine m;
  m.Boot();
  EXPECT_EQ(Printf("%d files\n", 3), 8);
  EXPECT_EQ(m.console, "3 files\n");
  FPuts("oops\n", Stderr());
  EXPECT_EQ(m.console, "3 files\noops\n");
}

TEST(Streams, AFullDiskIsAnErrorOfTheStream) {
  TestMachine m;
  m.drive('C').capacity = 1000;
  m.Boot();
  File* f = FOpen("C:\\BIG.TXT", "wb");
  ASSERT_NE(f, nullptr);
  const std::string block(600, 'z');
  EXPECT_EQ(FWrite(block.data(), 1, block.size(), f), block.size());
  EXPECT_FALSE(FError(f));
  EXPECT_LT(FWrite(block.data(), 1, block.size(), f), block.size());
  EXPECT_TRUE(FError(f));
  FPuts("more", f);  // buffered; the disk has no room for it either
  EXPECT_EQ(FClose(f), kEOF);
  EXPECT_EQ(m.disk.Read("BIG.TXT"), std::string(1000, 'z'));
}

}  // namespace
}  // namespace crt
