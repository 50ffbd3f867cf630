#include "devices/config_file_editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "copying/copy_test_support.h"
#include "crt/interrupts.h"
#include "editor_test_support.h"
#include "installer/installer_machine.h"
#include "pc/interface/dos_functions.h"
#include "pc/interface/interrupts.h"

namespace {

using copytest::FatalText;
using copytest::RunOnInstallerScreen;
using editortest::Dos;
using editortest::kIniDosPath;
using editortest::kIniHostPath;
using editortest::kTempHostPath;
using installertest::InstallerMachine;

const std::string kHeader = "Vorlan INI File Version 4.00\n";
const std::string kLongTail(300, 'x');

TEST(IsSectionLine, MatchesTheNameUpToTheFirstBracketInAnyCase) {
  struct Case {
    const char* line;
    const char* name;
    int16_t expected;
  };
  const std::vector<Case> cases = {
      {"[Environment]\n", "environment", 1}, {"[ENV]ironment]\n", "env", 1},
      {"[Environment]\n", nullptr, 1},       {"[Env]\n", "Environment", 0},
      {" [Environment]\n", nullptr, 0},      {"Environment\n", "Environment", 0},
      {"[Environment\n", "environment", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(IsSectionLine(c.line, c.name), c.expected);
  }
}

TEST(ReplaceAddIniLine, SetsTheKeyInItsSection) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  const std::vector<Case> cases = {
      {"replaces the first entry of the key and normalises blank lines",
       kHeader + "[Environment]\ndisplay=ega\nVKX=6.00\nvkx=5.00\n\n\n[Other]\nvkx=1\n",
       kHeader + "\n[Environment]\ndisplay=ega\nvkx=7.50\nvkx=5.00\n\n[Other]\nvkx=1\n"},
      {"adds the section at the end", kHeader + "[Other]\nvkx=1\n",
       kHeader + "\n[Other]\nvkx=1\n\n[Environment]\nvkx=7.50\n"},
      {"appends the entry to a last section without it", kHeader + "\n[environment]\nvky=4\n",
       kHeader + "\n[environment]\nvky=4\nvkx=7.50\n"},
      {"closes a section without it", kHeader + "[Environment]\nvkxx=1\n\n[Other]\na=1\n",
       kHeader + "\n[Environment]\nvkxx=1\nvkx=7.50\n\n[Other]\na=1\n"},
      {"ends an unended last line first", kHeader + "[Other]\na=1",
       kHeader + "\n[Other]\na=1\n\n[Environment]\nvkx=7.50\n"},
      {"a header only", kHeader, kHeader + "\n[Environment]\nvkx=7.50\n"},
      {"only a line's first piece counts, and a line end is never a blank line",
       kHeader + "[Environment]\n" + std::string(255, 'a') + "vkx=1\n" + std::string(255, 'b') +
           "[y]\n" + std::string(255, 'c') + "\n[x]\n",
       kHeader + "\n[Environment]\n" + std::string(255, 'a') + "vkx=1\n" + std::string(255, 'b') +
           "[y]\n" + std::string(255, 'c') + "\nvkx=7.50\n\n[x]\n"},
      {"a long entry is replaced whole", kHeader + "[Environment]\nvkx=" + kLongTail + "\na=1\n",
       kHeader + "\n[Environment]\nvkx=7.50\na=1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallerMachine m;
    m.c.Write(kIniHostPath, Dos(c.before));
    m.Boot();
    EXPECT_EQ(ReplaceAddIniLine(kIniDosPath, "vkx=", "Environment", "vkx=7.50"), kEditDone);
    EXPECT_EQ(m.c.Read(kIniHostPath), Dos(c.after));
    EXPECT_FALSE(m.c.Exists(kTempHostPath));
  }
}

TEST(ReplaceAddIniLine, ShowsTheUpdatingWindowOnlyWhileItWorks) {
  InstallerMachine m;
  m.c.Write(kIniHostPath, Dos(kHeader));
  pc::Machine& machine = m.Boot();
  bool shownWhileReading = false;
  const pc::FarPtr dos = machine.ReadVector(pc::kDosInterrupt);
  machine.WriteVector(pc::kDosInterrupt, machine.RegisterCallback([&](pc::Regs& regs) {
    if (regs.ah() == pc::kDosRead) shownWhileReading |= m.Shows("Updating Configuration File");
    const pc::FarPtr self = machine.ReadVector(pc::kDosInterrupt);
    machine.WriteVector(pc::kDosInterrupt, dos);
    machine.Int86(pc::kDosInterrupt, regs);
    machine.WriteVector(pc::kDosInterrupt, self);
  }));

  EXPECT_EQ(ReplaceAddIniLine(kIniDosPath, "vkx=", "Environment", "vkx=7.50"), kEditDone);
  machine.WriteVector(pc::kDosInterrupt, dos);
  EXPECT_TRUE(shownWhileReading);
  EXPECT_FALSE(m.Shows("Updating Configuration File"));
}

TEST(ReplaceAddIniLine, ReportsFilesItCannotUseAndKeepsTheFile) {
  {
    InstallerMachine m;
    m.Boot();
    EXPECT_EQ(ReplaceAddIniLine(kIniDosPath, "vkx=", "Environment", "vkx=7.50"),
              kEditTargetMissing);
    EXPECT_FALSE(m.c.Exists(kTempHostPath));
  }
  {
    InstallerMachine m;
    m.c.Write(kIniHostPath, Dos(kHeader));
    std::filesystem::create_directories(m.c.path() / kTempHostPath);
    m.Boot();
    EXPECT_EQ(ReplaceAddIniLine(kIniDosPath, "vkx=", "Environment", "vkx=7.50"), kEditFileError);
    EXPECT_EQ(m.c.Read(kIniHostPath), Dos(kHeader));
  }
  {
    // A full disk cuts the new copy short: it must not replace the file.
    InstallerMachine m;
    const std::string before = kHeader + "[Environment]\n" + std::string(4000, 'e') + "\n";
    m.c.Write(kIniHostPath, Dos(before));
    m.config.drives[1].capacity = std::filesystem::file_size(m.c.path() / kIniHostPath) + 1000;
    m.Boot();
    EXPECT_EQ(ReplaceAddIniLine(kIniDosPath, "vkx=", "Environment", "vkx=7.50"), kEditFileError);
    EXPECT_EQ(m.c.Read(kIniHostPath), Dos(before));
    EXPECT_FALSE(m.c.Exists(kTempHostPath));
  }
}

TEST(ReplaceAddIniLine, RewritesAFileOnAnotherDriveThanTheDestination) {
  InstallerMachine m;
  m.a.Write("ZOLT.INI", Dos(kHeader + "[Environment]\nvkx=1\n"));
  std::filesystem::create_directories(m.c.path() / "ZOLT40");
  m.Boot();
  EXPECT_EQ(ReplaceAddIniLine("A:\\ZOLT.INI", "vkx=", "Environment", "vkx=7.50"), kEditDone);
  EXPECT_EQ(m.a.Read("ZOLT.INI"), Dos(kHeader + "\n[Environment]\nvkx=7.50\n"));
  EXPECT_FALSE(m.c.Exists(kTempHostPath));
}

TEST(ConfigurationFileEdits, WrongHeaderIsFatalAndChangesNothing) {
  const std::string before = "Vorlan INI File Version 3.00\n[devices]\nmouse=1\n";
  const std::string expected =
      FatalText("Non .ini file or incorrect version:", "Expected: Vorlan INI File Version 4.00",
                "Read:     Vorlan INI File Version 3.00");
  for (bool removing : {false, true}) {
    SCOPED_TRACE(removing ? "FOpenForSectionAdd" : "ReplaceAddIniLine");
    InstallerMachine m;
    m.c.Write(kIniHostPath, Dos(before));
    m.Boot();
    EXPECT_EQ(RunOnInstallerScreen(m,
                                   [&] {
                                     if (removing)
                                       FOpenForSectionAdd("C:", "\\ZOLT40", "zolt.ini", "devices");
                                     else
                                       ReplaceAddIniLine(kIniDosPath, "vkx=", "Environment", "x");
                                   }),
              1);
    EXPECT_EQ(m.console(), expected);
    EXPECT_EQ(m.c.Read(kIniHostPath), Dos(before));
    EXPECT_FALSE(m.c.Exists(kTempHostPath));
  }
}

TEST(ConfigurationFileEdits, ReadOnlyFileIsFatal) {
  for (bool removing : {false, true}) {
    SCOPED_TRACE(removing ? "FOpenForSectionAdd" : "ReplaceAddIniLine");
    InstallerMachine m;
    std::filesystem::permissions(m.c.Write(kIniHostPath, Dos(kHeader + "[devices]\n")),
                                 std::filesystem::perms::owner_read);
    m.Boot();
    EXPECT_EQ(RunOnInstallerScreen(m,
                                   [&] {
                                     if (removing)
                                       FOpenForSectionAdd("C:", "\\ZOLT40", "ZOLT.INI", "devices");
                                     else
                                       ReplaceAddIniLine(kIniDosPath, "vkx=", "Environment", "x");
                                   }),
              1);
    EXPECT_EQ(m.console(), FatalText("Error: The attribute of the initialization file", kIniDosPath,
                                     "is read-only and the file must be modified."));
  }
}

TEST(FOpenForSectionAdd, RemovesTheSectionWithItsLines) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  const std::vector<Case> cases = {
      {"a section in the middle", kHeader + "\n[Environment]\na=1\n\n[DEVICES]\nm=1\n\n[ports]\n",
       kHeader + "\n[Environment]\na=1\n\n[ports]\n"},
      {"the last section", kHeader + "a=1\n\n[devices]\nm=1\n" + std::string(300, 'm') + "\n",
       kHeader + "a=1\n\n"},
      {"no such section", kHeader + "\n\n[Environment]\na=1\n\n\nb=2",
       kHeader + "\n\n[Environment]\na=1\n\n\nb=2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallerMachine m;
    m.c.Write(kIniHostPath, Dos(c.before));
    m.Boot();
    EXPECT_EQ(FOpenForSectionAdd("C:", "\\ZOLT40", "zolt.ini", "devices"), kEditDone);
    EXPECT_EQ(m.c.Read(kIniHostPath), Dos(c.after));
    EXPECT_FALSE(m.c.Exists(kTempHostPath));
  }
  InstallerMachine m;
  m.Boot();
  EXPECT_EQ(FOpenForSectionAdd("C:", "\\ZOLT40", "zolt.ini", "devices"), kEditTargetMissing);
}

}  // namespace
