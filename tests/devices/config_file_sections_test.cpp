#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "copying/copy_test_support.h"
#include "copying/file_copier.h"
#include "devices/config_file_editor.h"
#include "editor_test_support.h"
#include "installer/installer_machine.h"
#include "support/host_tree.h"

namespace {

using copytest::FatalText;
using copytest::RunOnInstallerScreen;
using editortest::Dos;
using editortest::kIniHostPath;
using editortest::kTempHostPath;
using installertest::InstallerMachine;

const std::string kHeader = "Vorlan INI File Version 4.00\n";
const std::string kDrivers = "[mouse]\nm1=1\n\nm2=2\n[display]\nd=1\n\nd2=2\n";
const std::string kIni = kHeader + "\n[mouse]\nold=1\nold2=2\n\n[ports]\np=1\n";

struct Transfer {
  const char* srcName;
  const char* destName;
  std::string destBefore;  // empty: no such file
  const char* destHostPath;
  std::string destAfter;
};

void RunTransfers(const std::vector<Transfer>& transfers) {
  for (const Transfer& t : transfers) {
    SCOPED_TRACE(std::string(t.srcName) + " -> " + t.destName);
    InstallerMachine m;
    m.a.Write("DRIVERS.INI", Dos(kDrivers));
    m.a.Write("README", Dos("notes\n\n[later]\nno\n"));
    std::filesystem::create_directories(m.c.path() / "ZOLT40");
    if (!t.destBefore.empty()) m.c.Write(t.destHostPath, Dos(t.destBefore));
    m.Boot();
    EXPECT_EQ(CopyFileOrSection("A:", t.srcName, "C:", "\\ZOLT40", t.destName, 1), kEditDone);
    EXPECT_EQ(m.c.Read(t.destHostPath), Dos(t.destAfter));
    EXPECT_FALSE(m.c.Exists(kTempHostPath));
  }
}

TEST(SectionCopy, IntoASectionReplacesOrPrecedesItsLines) {
  RunTransfers({
      {"drivers.ini[mouse]", "zolt.ini[mouse]", kIni, kIniHostPath,
       kHeader + "\n[mouse]\nm1=1\nm2=2\n\n[ports]\np=1\n"},
      {"drivers.ini<mouse>", "zolt.ini<MOUSE>", kIni, kIniHostPath,
       kHeader + "\n[mouse]\nm1=1\nm2=2\nold=1\nold2=2\n\n[ports]\np=1\n"},
      {"drivers.ini[mouse]", "zolt.ini<mouse>", kIni, kIniHostPath,
       kHeader + "\n[mouse]\nm1=1\nm2=2\nold=1\nold2=2\n\n[ports]\np=1\n"},
      {"drivers.ini[display]", "zolt.ini[ports]", kIni, kIniHostPath,
       kHeader + "\n[mouse]\nold=1\nold2=2\n\n[ports]\nd=1\nd2=2\n"},
      {"drivers.ini[display]", "zolt.ini[serial]", kHeader + "p=1", kIniHostPath,
       kHeader + "p=1\n[serial]\nd=1\nd2=2\n"},
      {"readme", "zolt.ini[notes]", kHeader, kIniHostPath, kHeader + "[notes]\nnotes\n"},
  });
}

TEST(SectionCopy, AsAWholeFileReplacesOrAppends) {
  RunTransfers({
      {"drivers.ini[display]", "display.cfg", "old\n", "ZOLT40/DISPLAY.CFG", "d=1\n\nd2=2\n"},
      {"drivers.ini[display]", "display.cfg", "", "ZOLT40/DISPLAY.CFG", "d=1\n\nd2=2\n"},
      {"drivers.ini<display>", "display.cfg", "old\n", "ZOLT40/DISPLAY.CFG", "old\nd=1\n\nd2=2\n"},
      {"drivers.ini<display>", "display.cfg", "old", "ZOLT40/DISPLAY.CFG", "old\nd=1\n\nd2=2\n"},
  });
}

TEST(SectionCopy, AWholeFileOnAFullDiskIsReplacedWholeOrNotAtAll) {
  std::string lines = "[big]\n";
  for (int i = 0; i < 20; ++i) lines += "line" + std::to_string(i) + "=value\n";
  const std::string before = "old=1\nold=2";
  struct Case {
    const char* srcName;
    std::string after;
  };
  const std::string transferred = lines.substr(lines.find('\n') + 1);
  for (const Case& c :
       {Case{"lines.ini[big]", transferred}, Case{"lines.ini<big>", before + "\n" + transferred}}) {
    bool replaced = false;
    bool kept = false;
    // Every amount of room up to what the new content needs, and more.
    for (uintmax_t room = 0; room < 2 * Dos(c.after).size(); room += 31) {
      SCOPED_TRACE(std::string(c.srcName) + ", room " + std::to_string(room));
      InstallerMachine m;
      m.a.Write("LINES.INI", Dos(lines));
      m.c.Write("ZOLT40/LINES.CFG", Dos(before));
      m.config.drives[1].capacity = testsupport::BytesBelow(m.c.path()) + room;
      m.Boot();
      const int16_t result = CopyFileOrSection("A:", c.srcName, "C:", "\\ZOLT40", "lines.cfg", 1);
      ASSERT_TRUE(result == kEditDone || result == kEditFileError) << result;
      EXPECT_EQ(m.c.Read("ZOLT40/LINES.CFG"), Dos(result == kEditDone ? c.after : before));
      EXPECT_FALSE(m.c.Exists(kTempHostPath));
      (result == kEditDone ? replaced : kept) = true;
    }
    EXPECT_TRUE(replaced && kept) << c.srcName;
  }
}

TEST(CopyFileOrSection, PlainNamesCopyTheWholeFileAsItIs) {
  InstallerMachine m;
  const std::string bytes = "[mouse]\r\nm=1\n\x1a tail";
  m.a.Write("MOUSE.DRV", bytes);
  m.Boot();
  EXPECT_EQ(CopyFileOrSection("A:", "mouse.drv", "C:", "\\ZOLT40", "gmouse.drv", 1), kCopyDone);
  EXPECT_EQ(m.c.Read("ZOLT40/GMOUSE.DRV"), bytes);
  EXPECT_EQ(CopyFileOrSection("A:", "absent.drv", "C:", "\\ZOLT40", "absent.drv", 1),
            kCopySourceMissing);
}

TEST(SectionCopy, ReportsFilesItCannotUse) {
  InstallerMachine m;
  m.a.Write("DRIVERS.INI", Dos(kDrivers));
  m.c.Write("ZOLT40/OTHER.INI", Dos(kIni));
  m.Boot();
  EXPECT_EQ(SectionCopy("A:", "absent.ini", "mouse", "C:", "\\ZOLT40", "other.ini", "mouse", 0),
            kSectionSourceMissing);
  EXPECT_EQ(SectionCopy("A:", "drivers.ini", "mouse", "C:", "\\ZOLT40", "zolt.ini", "mouse", 0),
            kEditFileError);
  EXPECT_EQ(SectionCopy("A:", "drivers.ini", "mouse", "C:", "\\NOWHERE", "zolt.ini", nullptr, 0),
            kEditFileError);
  EXPECT_EQ(m.c.Read("ZOLT40/OTHER.INI"), Dos(kIni));
  EXPECT_FALSE(m.c.Exists(kTempHostPath));
  EXPECT_FALSE(m.c.Exists(kIniHostPath));
}

TEST(SectionCopy, MissingSourceSectionAndReadOnlyDestinationAreFatal) {
  {
    InstallerMachine m;
    m.a.Write("DRIVERS.INI", Dos(kDrivers));
    m.c.Write(kIniHostPath, Dos(kIni));
    m.Boot();
    EXPECT_EQ(RunOnInstallerScreen(m,
                                   [] {
                                     CopyFileOrSection("A:", "drivers.ini[serial]",
                                                       "C:", "\\ZOLT40", "zolt.ini[serial]", 1);
                                   }),
              1);
    EXPECT_EQ(m.console(), FatalText("Error in installation data file:",
                                     "Section 'serial' missing from file: drivers.ini", ""));
    EXPECT_EQ(m.c.Read(kIniHostPath), Dos(kIni));
  }
  {
    InstallerMachine m;
    m.a.Write("DRIVERS.INI", Dos(kDrivers));
    std::filesystem::permissions(m.c.Write(kIniHostPath, Dos(kIni)),
                                 std::filesystem::perms::owner_read);
    m.Boot();
    EXPECT_EQ(RunOnInstallerScreen(m,
                                   [] {
                                     SectionCopy("A:", "drivers.ini", "mouse", "C:", "\\ZOLT40",
                                                 "ZOLT.INI", "mouse", 0);
                                   }),
              1);
    EXPECT_EQ(m.console(), FatalText("Error: The attribute of the file", "C:\\ZOLT40\\ZOLT.INI",
                                     "is read-only and the file must be modified."));
  }
}

}  // namespace
