#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "flow_machine.h"
#include "installer/destination.h"
#include "installer/install_data.h"
#include "installer/run_ends.h"

namespace {

using installertest::kKeyEnter;
using installertest::kKeyEsc;
namespace fs = std::filesystem;

// Answers the box on the screen with key once it shows text; counts the boxes seen.
struct BoxAnswers {
  installertest::InstallerMachine& m;
  int seen = 0;
  void Expect(const std::string& text, uint16_t key) {
    m.WhenWaiting([this, text, key] {
      EXPECT_TRUE(m.Shows(text)) << text;
      ++seen;
      m.Press({key});
    });
  }
};

TEST(ValidateDrive, AcceptsAnExistingDriveAndNamesTheWholeFieldOtherwise) {
  installertest::InstallerMachine m;
  m.Boot();
  SetUpScreen();
  char lower[] = "c:";
  EXPECT_EQ(ValidateDrive(lower), 1);  // no box: nothing is waiting for a key
  for (const char* text : {" :", "q:", "1"}) {
    char field[3];
    std::strcpy(field, text);
    BoxAnswers boxes{m};
    boxes.Expect("\"" + std::string(text) + "\" is not a valid DOS drive.", kKeyEnter);
    EXPECT_EQ(ValidateDrive(field), 0) << text;
    EXPECT_EQ(boxes.seen, 1);
    EXPECT_STREQ(field, text);
  }
}

TEST(ValidateDirectory, MakesTheFieldAbsoluteAndCreatesAMissingDirectoryOnRequest) {
  struct Case {
    const char* typed;
    const char* field;  // after the check
    uint16_t answer;    // to "Do you wish to create it?"
    int result;
  } cases[] = {
      {"zolt", "\\ZOLT", kKeyEnter, 1},
      {"\\Prog\\Zolt", "\\PROG\\ZOLT", kKeyEnter, 1},
      {"abcdefghijklmnopqrstuvwxyz12", "\\ABCDEFGHIJKLMNOPQRSTUVWXYZ1", kKeyEsc, 0},
      {"\\later", "\\LATER", kKeyEsc, 0},
  };
  for (const Case& c : cases) {
    installertest::InstallerMachine m;
    fs::create_directory(m.c.path() / "PROG");
    m.Boot();
    SetUpScreen();
    char* dir = GetInstallData().DestDir;
    std::strcpy(dir, c.typed);
    BoxAnswers boxes{m};
    boxes.Expect("The directory \"C:" + std::string(c.field) + "\" does not exist.", c.answer);
    EXPECT_EQ(ValidateDirectory(dir), c.result) << c.typed;
    EXPECT_STREQ(dir, c.field);
    EXPECT_EQ(boxes.seen, 1);
    std::string host = c.field + 1;
    for (char& ch : host)
      if (ch == '\\') ch = '/';
    testsupport::SettleDrives();
    EXPECT_EQ(fs::is_directory(m.c.path() / host), c.result == 1) << c.typed;
    EXPECT_EQ(GetInstallData().FirstTime, 1);
  }
}

TEST(ValidateDirectory, ReportsADirectoryThatCannotBeCreated) {
  for (const char* typed : {"\\NOPARENT\\ZOLT", "\\A+B"}) {
    installertest::InstallerMachine m;
    m.Boot();
    SetUpScreen();
    char* dir = GetInstallData().DestDir;
    std::strcpy(dir, typed);
    BoxAnswers boxes{m};
    boxes.Expect("does not exist.", kKeyEnter);
    m.WhenWaiting([&] {
      EXPECT_TRUE(m.Shows("The directory \"C:" + std::string(typed) + "\"")) << typed;
      EXPECT_TRUE(m.Shows("cannot be created.  The drive specified is invalid, or"));
      EXPECT_TRUE(m.Shows("there are illegal characters in the directory name."));
      ++boxes.seen;
      m.Press({kKeyEnter});
    });
    EXPECT_EQ(ValidateDirectory(dir), 0) << typed;
    EXPECT_EQ(boxes.seen, 2);
    EXPECT_TRUE(fs::is_empty(m.c.path())) << typed;
  }
}

TEST(ValidateDirectory, ATypedPathNeverLeadsOutOfTheDrive) {
  installertest::InstallerMachine m;
  m.Boot();
  SetUpScreen();
  char* dir = GetInstallData().DestDir;
  std::strcpy(dir, "..\\..\\OUTSIDE");
  BoxAnswers boxes{m};
  boxes.Expect("Do you wish to create it?", kKeyEnter);
  boxes.Expect("cannot be created.", kKeyEnter);
  EXPECT_EQ(ValidateDirectory(dir), 0);
  EXPECT_EQ(boxes.seen, 2);
  EXPECT_TRUE(fs::is_empty(m.c.path()));
  EXPECT_FALSE(fs::exists(m.c.path().parent_path() / "OUTSIDE"));
  EXPECT_FALSE(fs::exists(m.c.path().parent_path().parent_path() / "OUTSIDE"));
}

TEST(ValidateDirectory, JudgesAnExistingDirectoryByWhatItHolds) {
  struct Case {
    const char* file;  // in C:\ZOLT40, or null
    uint16_t answer;   // to "already has files in it.", 0 when no box is expected
    int result;
    uint8_t firstTime;
  } cases[] = {
      {nullptr, 0, 1, 1},
      {"WHATDONE", 0, 1, 0},
      {"whatdone", 0, 1, 0},
      {"README.TXT", kKeyEnter, 1, 1},
      {"README.TXT", kKeyEsc, 0, 1},
      {"SUB/INNER.TXT", 0, 1, 1},  // a subdirectory is not a file
  };
  for (const Case& c : cases) {
    installertest::InstallerMachine m;
    fs::create_directory(m.c.path() / "ZOLT40");
    if (c.file) m.c.Write(std::string("ZOLT40/") + c.file, "x");
    m.Boot();
    SetUpScreen();
    std::strcpy(GetInstallData().ProgramName, "Zolt");
    char* dir = GetInstallData().DestDir;
    std::strcpy(dir, "\\zolt40");
    int asked = 0;
    if (c.answer) {
      m.WhenWaiting([&] {
        asked += m.Shows("The directory \"\\ZOLT40\"") && m.Shows("already has files in it.") &&
                 m.Shows("Do you wish to install Zolt there anyway?");
        m.Press({c.answer});
      });
    }
    EXPECT_EQ(ValidateDirectory(dir), c.result) << (c.file ? c.file : "empty");
    EXPECT_EQ(asked, c.answer ? 1 : 0);
    EXPECT_EQ(GetInstallData().FirstTime, c.firstTime);
    EXPECT_STREQ(dir, "\\ZOLT40");
  }
}

TEST(EnsureIniFile, CreatesTheConfigurationFileWithItsHeaderOnce) {
  installertest::InstallerMachine m;
  fs::create_directory(m.c.path() / "ZOLT40");
  m.Boot();
  EnsureIniFile();
  EXPECT_EQ(m.c.Read("ZOLT40/ZOLT.INI"), "Vorlan INI File Version 4.00\r\n");

  m.c.Write("ZOLT40/ZOLT.INI", "Vorlan INI File Version 4.00\r\n[Environment]\r\nvkgrin=x\r\n");
  EnsureIniFile();
  EXPECT_EQ(m.c.Read("ZOLT40/ZOLT.INI"),
            "Vorlan INI File Version 4.00\r\n[Environment]\r\nvkgrin=x\r\n");
}

// An empty file is a new one; a read-only one is left for the first edit to report.
TEST(EnsureIniFile, AnEmptyFileGetsTheHeaderUnlessItIsReadOnly) {
  struct Case {
    const char* content;
    bool readOnly;
    const char* after;
  } cases[] = {
      {"", false, "Vorlan INI File Version 4.00\r\n"},
      {"\x1A", false, "Vorlan INI File Version 4.00\r\n"},
      {"", true, ""},
      // A line, even a blank one, is content: the editors judge its header.
      {"\r\n", false, "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.readOnly << " " << testing::PrintToString(c.content));
    installertest::InstallerMachine m;
    fs::create_directory(m.c.path() / "ZOLT40");
    m.c.Write("ZOLT40/ZOLT.INI", c.content);
    if (c.readOnly)
      fs::permissions(m.c.path() / "ZOLT40" / "ZOLT.INI", fs::perms::owner_write,
                      fs::perm_options::remove);
    m.Boot();
    SetUpScreen();
    EXPECT_EQ(m.RunToExit([] { EnsureIniFile(); }), installertest::kReturned);
    EXPECT_EQ(m.c.Read("ZOLT40/ZOLT.INI"), c.after);
    EXPECT_FALSE(m.c.Exists("ZOLT40/TEMPFILE"));
  }
}

TEST(EnsureIniFile, AFileThatCannotBeWrittenIsFatal) {
  const std::string fatal =
      "\n\n\n     Error writing to the file:\n     C:\\ZOLT40\\zolt.ini\n"
      "     Possible cause: out of space on the destination disk.\n\n";
  {
    installertest::InstallerMachine m;  // the directory is missing
    m.Boot();
    SetUpScreen();
    EXPECT_EQ(m.RunToExit([] { EnsureIniFile(); }), 1);
    EXPECT_EQ(m.console(), fatal);
  }
  // The disk is full before the header or within it: no part of it is left, which a later run
  // would take for the configuration file.
  for (const uint64_t capacity : {1, 9, 29}) {
    SCOPED_TRACE(capacity);
    installertest::InstallerMachine m;
    fs::create_directory(m.c.path() / "ZOLT40");
    m.config.drives[1].capacity = capacity;
    m.Boot();
    SetUpScreen();
    EXPECT_EQ(m.RunToExit([] { EnsureIniFile(); }), 1);
    EXPECT_EQ(m.console(), fatal);
    EXPECT_FALSE(m.c.Exists("ZOLT40/ZOLT.INI"));
  }
  // An empty file that cannot get its header stays as it was.
  {
    installertest::InstallerMachine m;
    fs::create_directory(m.c.path() / "ZOLT40");
    m.c.Write("ZOLT40/ZOLT.INI", "");
    m.config.drives[1].capacity = 9;
    m.Boot();
    SetUpScreen();
    EXPECT_EQ(m.RunToExit([] { EnsureIniFile(); }), 1);
    EXPECT_EQ(m.console(), fatal);
    EXPECT_EQ(m.c.Read("ZOLT40/ZOLT.INI"), "");
    EXPECT_FALSE(m.c.Exists("ZOLT40/TEMPFILE"));
  }
}

}  // namespace
