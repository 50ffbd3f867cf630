#include <gtest/gtest.h>

#include "pc/dos/dos_names.h"
#include "pc/dos/path_resolver.h"

namespace pc {
namespace {

TEST(DosNames, EightThreeRules) {
  struct Case {
    const char* name;
    bool valid;
    bool pattern;
  } cases[] = {
      {"README", true, true},       {"readme.txt", true, true},   {"A.B", true, true},
      {"ABCDEFGH.IJK", true, true}, {"NAME.", true, true},        {"$IN~1!#.%&-", true, true},
      {"ABCDEFGHI", false, false},  {"A.BCDE", false, false},     {"", false, false},
      {".", false, false},          {"..", false, false},         {".TXT", false, false},
      {"A.B.C", false, false},      {"A B", false, false},        {"A+B", false, false},
      {"A|B", false, false},        {"A:B", false, false},        {"A\tB", false, false},
      {"\xC4\x8D", false, false},   {"*.*", false, true},         {"?", false, true},
      {"LONGNAME*", false, true},   {"ABCDEFGHI*", false, false}, {"*.HTML", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidDosName(c.name), c.valid) << c.name;
    EXPECT_EQ(IsValidDosPattern(c.name), c.pattern) << c.name;
  }
}

TEST(DosNames, DevicesWithAnyExtension) {
  for (const char* name : {"CON", "nul", "Aux.txt", "PRN.X", "COM1", "COM4.DAT", "LPT3", "CLOCK$"})
    EXPECT_TRUE(IsDeviceName(name)) << name;
  for (const char* name : {"CONX", "COM5", "LPT4", "NULL", "XNUL"})
    EXPECT_FALSE(IsDeviceName(name)) << name;
  EXPECT_TRUE(IsNullDeviceName("nul.dat"));
  EXPECT_FALSE(IsNullDeviceName("CON"));
}

TEST(DosNames, HostNamesVisibleOnlyAsValidNonDeviceNames) {
  EXPECT_EQ(DosNameOfHostName("setup.exe"), "SETUP.EXE");
  EXPECT_EQ(DosNameOfHostName("Data"), "DATA");
  for (const char* name :
       {"long_file_name.txt", "a.", ".hidden", "con.txt", "nul", "a b", "x.tar.gz"})
    EXPECT_FALSE(DosNameOfHostName(name)) << name;
}

TEST(DosNames, WildcardsMatchOverTheDirectoryForm) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README", true},     {"*.*", ".", true},
      {"*.*", "..", true},         {"*", "README", true},
      {"*", "README.TXT", false},  {"*.TXT", "A.TXT", true},
      {"*.TXT", "A.TX", false},    {"A?.TXT", "A.TXT", true},
      {"A?.TXT", "AB.TXT", true},  {"A?.TXT", "ABC.TXT", false},
      {"A*B.C", "AXXXX.C", true},  {"read*.t*", "README.TXT", true},
      {"????????.???", "X", true}, {"*.", "README", true},
      {"*.", "A.B", false},        {".", ".", true},
      {"..", ".", false},          {"A", "a", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FcbMatch(ToFcbName(c.pattern), ToFcbName(c.name)), c.match)
        << c.pattern << " / " << c.name;
}

TEST(DosNames, DirectoryFormRoundTrip) {
  EXPECT_EQ(FromFcbName(ToFcbName("readme.txt")), "README.TXT");
  EXPECT_EQ(FromFcbName(ToFcbName("X")), "X");
  FcbName label;
  label.fill(' ');
  std::string text = "PROGRAMDISK";
  std::copy(text.begin(), text.end(), label.begin());
  EXPECT_EQ(FromFcbName(label), "PROGRAMD.ISK");
}

class PathParsing : public ::testing::Test {
 protected:
  PathParsing() {
    context_.currentDrive = 2;
    context_.currentDirectory = [this](uint8_t drive) -> const DosPath* {
      if (drive == 0) return &rootOfA_;
      if (drive == 2) return &currentOfC_;
      return nullptr;
    };
  }

  DosPath rootOfA_;
  DosPath currentOfC_ = {"TOOLS", "BIN"};
  PathContext context_;
};

TEST_F(PathParsing, ResolvesDrivesSeparatorsDotsAndCase) {
  struct Case {
    const char* text;
    uint8_t drive;
    DosPath path;
  } cases[] = {
      {"file.txt", 2, {"TOOLS", "BIN", "FILE.TXT"}},
      {"\\file.txt", 2, {"FILE.TXT"}},
      {"/a/b", 2, {"A", "B"}},
      {"c:x", 2, {"TOOLS", "BIN", "X"}},
      {"a:x", 0, {"X"}},
      {"A:\\", 0, {}},
      {"..\\lib", 2, {"TOOLS", "LIB"}},
      {"..\\..", 2, {}},
      {".\\X\\.\\Y", 2, {"TOOLS", "BIN", "X", "Y"}},
      {"\\A\\..\\B/./C", 2, {"B", "C"}},
  };
  for (const Case& c : cases) {
    DosResult<ParsedPath> p = ParseDosPath(c.text, PathUse::ExistingFile, context_);
    ASSERT_TRUE(p.ok()) << c.text;
    EXPECT_EQ(p->drive, c.drive) << c.text;
    EXPECT_EQ(p->path, c.path) << c.text;
  }
}

TEST_F(PathParsing, RefusesWhatCannotBeADosPath) {
  struct Case {
    const char* text;
    PathUse use;
    DosError error;
  } cases[] = {
      {"..\\..\\..", PathUse::Directory, DosError::PathNotFound},
      {"\\..", PathUse::ExistingFile, DosError::PathNotFound},
      {"..\\..\\..\\etc\\passwd", PathUse::ExistingFile, DosError::PathNotFound},
      {"", PathUse::Directory, DosError::PathNotFound},
      {"C:", PathUse::Directory, DosError::PathNotFound},
      {"Q:\\X", PathUse::ExistingFile, DosError::PathNotFound},
      {"1:\\X", PathUse::ExistingFile, DosError::PathNotFound},
      {"A\\\\B", PathUse::ExistingFile, DosError::PathNotFound},
      {"A\\", PathUse::Directory, DosError::PathNotFound},
      {"LONGDIRNAME\\X", PathUse::ExistingFile, DosError::PathNotFound},
      {"D*R\\X", PathUse::ExistingFile, DosError::PathNotFound},
      {"LONGFILENAME.TXT", PathUse::ExistingFile, DosError::FileNotFound},
      {"LONGFILENAME.TXT", PathUse::NewEntry, DosError::PathNotFound},
      {"A.TEXT", PathUse::ExistingFile, DosError::FileNotFound},
      {"*.TXT", PathUse::ExistingFile, DosError::FileNotFound},
      {"*.TXT", PathUse::NewEntry, DosError::PathNotFound},
      {"A:B:C", PathUse::ExistingFile, DosError::FileNotFound},
      {"LONGDIRNAME", PathUse::Directory, DosError::PathNotFound},
  };
  for (const Case& c : cases) {
    DosResult<ParsedPath> p = ParseDosPath(c.text, c.use, context_);
    ASSERT_FALSE(p.ok()) << c.text;
    EXPECT_EQ(p.error(), c.error) << c.text;
  }
}

TEST_F(PathParsing, PatternsKeepTheirLastNameAsWritten) {
  DosResult<ParsedPattern> p = ParseDosPattern("a:\\sub\\*.t?t", context_);
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p->drive, 0);
  EXPECT_EQ(p->directory, (DosPath{"SUB"}));
  EXPECT_EQ(p->pattern, "*.T?T");
  DosResult<ParsedPattern> dots = ParseDosPattern("..", context_);
  ASSERT_TRUE(dots.ok());
  EXPECT_EQ(dots->directory, (DosPath{"TOOLS", "BIN"}));
  EXPECT_EQ(dots->pattern, "..");
  EXPECT_EQ(ParseDosPattern("*.HTML", context_).error(), DosError::FileNotFound);
  EXPECT_EQ(ParseDosPattern("\\", context_).error(), DosError::PathNotFound);
  EXPECT_EQ(ParseDosPattern("NO*DIR\\*.*", context_).error(), DosError::PathNotFound);
}

}  // namespace
}  // namespace pc
