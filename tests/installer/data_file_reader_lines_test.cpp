#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crt/streams.h"
#include "installer/data_file_reader.h"
#include "installer_machine.h"

namespace {

using installertest::InstallerMachine;

// Every logical line of a file on A:, read to its end.
std::vector<std::string> LogicalLines(const std::string& contents) {
  InstallerMachine m;
  m.a.Write("LINES.DAT", contents);
  m.Boot();
  crt::File* file = crt::FOpen("A:lines.dat", "rt");
  EXPECT_NE(file, nullptr);
  std::vector<std::string> lines;
  for (const char* line = ReadLogicalLine(file); line != nullptr; line = ReadLogicalLine(file))
    lines.push_back(line);
  crt::FClose(file);
  return lines;
}

TEST(ReadLogicalLine, CommentsContinuationsAndWhiteSpace) {
  struct Case {
    const char* name;
    std::string contents;
    std::vector<std::string> lines;
  } cases[] = {
      {"plain lines, CR LF or LF", "one\r\ntwo\nthree", {"one", "two", "three"}},
      {"empty and blank lines are skipped", "\n   \t\none\n\n", {"one"}},
      {"comments in column 1", "; note\none\n;\n", {"one"}},
      {"an indented comment is text", "  ; note\n", {"; note"}},
      {"a comment ending in a backslash ends there", "; note \\\none\n", {"one"}},
      {"continuation", "ab\\\ncd\\\nef\ngh", {"abcdef", "gh"}},
      {"white space after the backslash", "ab\\  \t\ncd", {"abcd"}},
      {"white space before the backslash is kept", "ab \\\n cd", {"ab  cd"}},
      {"a continuation line starting with ; is text", "ab\\\n;cd", {"ab;cd"}},
      {"an empty line ends a continued line", "ab\\\n\ncd", {"ab", "cd"}},
      {"a continued last line is kept", "ab\\\ncd\\", {"abcd"}},
      {"leading white space is dropped", " \t ab c ", {"ab c"}},
      {"the file ends at a Ctrl-Z", "one\n\x1Atwo\n", {"one"}},
  };
  for (const Case& c : cases) EXPECT_EQ(LogicalLines(c.contents), c.lines) << c.name;
}

TEST(ReadLogicalLine, TakesLinesUpToTheLimitAndSkipsLongComments) {
  const std::string longest(kMaxLogicalLine, 'x');
  EXPECT_EQ(LogicalLines(longest + "\nnext\n"), (std::vector<std::string>{longest, "next"}));
  EXPECT_EQ(LogicalLines(longest.substr(0, 600) + "\\\n" + longest.substr(600) + "\n"),
            std::vector<std::string>{longest});
  // Trailing blanks beyond the buffer are not text.
  EXPECT_EQ(LogicalLines("ab" + std::string(3000, ' ') + "\ncd\n"),
            (std::vector<std::string>{"ab", "cd"}));
  EXPECT_EQ(LogicalLines(";" + std::string(3000, 'c') + "\nab\n"), std::vector<std::string>{"ab"});
}

TEST(LookAheadCounts, LeaveThePositionWhereItWas) {
  InstallerMachine m;
  m.a.Write("COUNT.DAT",
            "diskette name=One\n"
            "{\n"
            "; a comment\n"
            "a.exe\n"
            "b.exe, \\\n"
            "c.exe\n"
            "} rest ignored\n"
            "Diskette Name=Two\n"
            "message all done=\n"
            "{\n"
            "diskette names are counted in messages too\n"
            "}\n");
  m.Boot();
  crt::File* file = crt::FOpen("A:count.dat", "rt");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(CountDiskettes(file), 3);
  EXPECT_STREQ(ReadLogicalLine(file), "diskette name=One");
  EXPECT_EQ(CountBlockEntries(file), 3) << "the \"{\" line, a.exe and the continued line";
  EXPECT_STREQ(ReadLogicalLine(file), "{");
  EXPECT_EQ(CountBlockEntries(file), 2);
  EXPECT_STREQ(ReadLogicalLine(file), "a.exe");
  EXPECT_EQ(CountDiskettes(file), 2);
  EXPECT_STREQ(ReadLogicalLine(file), "b.exe, c.exe");
  crt::FClose(file);
}

}  // namespace
