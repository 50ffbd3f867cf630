#include "installer/data_file_reader_text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "installer_machine.h"

namespace {

using installertest::InstallerMachine;

// Every token NextToken gives for text in one context, "<none>" standing for a null answer.
std::vector<std::string> Tokens(std::string text, const char* delimiters) {
  std::vector<std::string> tokens;
  for (char* token = NextToken(text.data(), delimiters, 0); token != nullptr;
       token = NextToken(nullptr, delimiters, 0)) {
    tokens.push_back(token);
  }
  return tokens;
}

TEST(TrimRight, RemovesEveryKindOfTrailingWhiteSpaceOnly) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"abc \t\n\v\f\r", "abc"}, {"  a b  ", "  a b"}, {" \t ", ""}, {"", ""}, {"x\\", "x\\"}};
  for (const Case& c : cases) {
    std::string text = c.in;
    EXPECT_STREQ(TrimRight(text.data()), c.out.c_str()) << c.in;
  }
}

TEST(CopyBounded, CutsAtTheBoundAndAlwaysTerminates) {
  char dest[6];
  std::fill(std::begin(dest), std::end(dest), 'x');
  EXPECT_STREQ(CopyBounded(dest, "abcdefgh", 5), "abcde");
  EXPECT_STREQ(CopyBounded(dest, "ab", 5), "ab");
  char field[4] = "xyz";
  EXPECT_STREQ(CopyBounded(field, "1234567"), "123");
  EXPECT_STREQ(CopyBounded(field, ""), "");
}

TEST(NextToken, SplitsLikeTheStandardTokenizerButKeepsEmptyTokensAndQuotes) {
  InstallerMachine m;
  m.Boot();
  struct Case {
    std::string text;
    std::vector<std::string> tokens;
  } cases[] = {
      {"a,b,c", {"a", "b", "c"}},
      {"a,,c", {"a", "", "c"}},
      {",a", {"", "a"}},
      {"a,", {"a"}},
      {"  a,  b", {"a", "b"}},
      {"a ,b", {"a ", "b"}},
      {"\"x, y\",z", {"x, y", "z"}},
      {"\"x, y\" dropped, z", {"x, y", "z"}},
      {"\"open, end", {"open", "end"}},
      {"\"\",z", {"", "z"}},
      {"   ", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.text, ","), c.tokens) << c.text;
}

TEST(NextToken, KeepsOnePositionPerContext) {
  InstallerMachine m;
  m.Boot();
  std::string names = "a.exe+b.exe";
  std::string dests = "x.exe+y.exe";
  EXPECT_STREQ(NextToken(names.data(), "+", 0), "a.exe");
  EXPECT_STREQ(NextToken(dests.data(), "+", 1), "x.exe");
  EXPECT_STREQ(NextToken(nullptr, "+", 0), "b.exe");
  EXPECT_STREQ(NextToken(nullptr, "+", 1), "y.exe");
  EXPECT_EQ(NextToken(nullptr, "+", 0), nullptr);
  EXPECT_EQ(NextToken(nullptr, "+", 1), nullptr);
  EXPECT_EQ(NextToken(nullptr, "+", 2), nullptr) << "a context never given a text";
  EXPECT_EQ(NextToken(names.data(), "+", kTokenContexts), nullptr);
  EXPECT_EQ(NextToken(names.data(), "+", -1), nullptr);
}

TEST(SplitFields, FillsEveryFieldTrimmedAndCut) {
  InstallerMachine m;
  m.Boot();
  struct Case {
    std::string line;
    std::array<std::string, 3> fields;
  } cases[] = {
      {"readme.txt, readme.doc", {"readme.txt", "readme.doc", ""}},
      {"\"a,b.txt\" word, d", {"a,b.txt", "d", ""}},
      {"zolt.exe", {"zolt.exe", "", ""}},
      {"  one  ,\ttwo \t,  three  , four", {"one", "\ttwo", "thr"}},
      {",,x", {"", "", "x"}},
      {"0123456789abc, 0123456789", {"0123456789", "0123456789", ""}},
  };
  const std::array<int, 3> widths = {10, 10, 3};
  for (const Case& c : cases) {
    std::string line = c.line;
    std::array<char, 11> f0, f1;
    std::array<char, 4> f2;
    f0.fill('?');
    f1.fill('?');
    f2.fill('?');
    const std::array<char*, 3> fields = {f0.data(), f1.data(), f2.data()};
    SplitFields(line.data(), fields, widths);
    EXPECT_EQ(std::string(f0.data()), c.fields[0]) << c.line;
    EXPECT_EQ(std::string(f1.data()), c.fields[1]) << c.line;
    EXPECT_EQ(std::string(f2.data()), c.fields[2]) << c.line;
  }
}

}  // namespace
