#include "devices/config_sys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "copying/copy_test_support.h"
#include "installer/install_data.h"
#include "installer/installer_machine.h"

namespace {

using copytest::FatalText;
using copytest::RunOnInstallerScreen;
using installertest::InstallerMachine;
using installertest::kKeyEnter;
using installertest::kKeyEsc;

// Types keys the way a user does: each only once the program waits for one, so that no key is
// lost to the copies' Esc test. A wait after the last key throws pc::KeyboardExhausted.
void TypeWhenWaiting(InstallerMachine& m, std::vector<uint16_t> keys) {
  m.machine().hooks().keyboardEmpty = [&m, keys, next = size_t(0)](bool idle, bool) mutable {
    if (!idle) return;
    if (next == keys.size()) throw pc::KeyboardExhausted{};
    m.Press({keys[next++]});
  };
}

const std::string kOriginal =
    "FILES=20\r\nDEVICE=C:\\GSS\\GSSCGI.SYS /T\r\nDevice=c:\\drivers\\VDI.SYS\r\nBUFFERS=15";
const std::string kRewritten = "files=20\r\nbuffers=15\r\nDEVICE=C:\\ZOLT40\\cgistub.sys\r\n";

TEST(ConfigSysStep, WithoutGssDriverLinesDoesNothingAndStaysOnOffer) {
  for (bool withFile : {true, false}) {
    SCOPED_TRACE(withFile ? "no GSS line" : "no CONFIG.SYS");
    InstallerMachine m;
    if (withFile) m.c.Write("CONFIG.SYS", "FILES=20\r\nDEVICE=C:\\DOS\\ANSI.SYS\r\n");
    m.Boot();
    EXPECT_EQ(ConfigSysCheck(), 1);
    EXPECT_EQ(ConfigSysStep(), 0);  // a box would wait for a key that never comes
    EXPECT_FALSE(std::filesystem::exists(m.c.path() / "ZOLT40"));
    if (withFile) {
      EXPECT_EQ(m.c.Read("CONFIG.SYS"), "FILES=20\r\nDEVICE=C:\\DOS\\ANSI.SYS\r\n");
    }
    EXPECT_EQ(GetInstallData().ConfigSysHandled, 0);
    EXPECT_EQ(GetInstallData().ConfigSysModified, 0);
  }
}

TEST(ConfigSysStep, ReplacesTheGssLinesForEitherAnswer) {
  for (bool consent : {true, false}) {
    SCOPED_TRACE(consent ? "Enter" : "Esc");
    InstallerMachine m;
    m.c.Write("CONFIG.SYS", kOriginal);
    m.Boot();
    EXPECT_EQ(ConfigSysCheck(), 0);
    TypeWhenWaiting(m, {consent ? kKeyEnter : kKeyEsc, kKeyEnter});

    EXPECT_EQ(ConfigSysStep(), 0);
    EXPECT_EQ(m.c.Read("CONFIG.SYS"), consent ? kRewritten : kOriginal);
    EXPECT_EQ(m.c.Read("ZOLT40/CONFIG.OLD"), kOriginal);
    EXPECT_EQ(m.c.Read("ZOLT40/CONFIG.NEW"), kRewritten);
    EXPECT_FALSE(m.c.Exists("TEMPFILE"));
    EXPECT_FALSE(m.c.Exists("ZOLT40/TEMPFILE"));
    EXPECT_EQ(GetInstallData().ConfigSysHandled, 1);
    EXPECT_EQ(GetInstallData().ConfigSysModified, 1);

    // A later run finds config.new and offers nothing.
    GetInstallData().ConfigSysHandled = 0;
    EXPECT_EQ(ConfigSysCheck(), 1);
    EXPECT_EQ(ConfigSysStep(), 0);
  }
}

TEST(ConfigSysStep, AsksAndReportsWithTheProgramsTexts) {
  struct Case {
    std::vector<uint16_t> keys;  // the box on the screen waits for the next
    std::vector<std::string> shown;
  };
  const std::vector<Case> cases = {
      {{},
       {"In order for Vorlan to run properly, changes must be",
        "Press 'Enter' to have the install program to modify your",
        "Press 'Esc' if you wish to make the changes yourself."}},
      {{kKeyEnter},
       {"Your config.sys file has been modified",
        "The original file has been copied to \"config.old\"", "in the \"\\ZOLT40\""}},
      {{kKeyEsc},
       {"Sample file \"config.new\" has", "been created in the \"\\ZOLT40\" directory to assist",
        "you in making changes to your"}},
  };
  for (const Case& c : cases) {
    InstallerMachine m;
    m.c.Write("CONFIG.SYS", kOriginal);
    m.Boot();
    TypeWhenWaiting(m, c.keys);
    EXPECT_THROW(ConfigSysStep(), pc::KeyboardExhausted);
    for (const std::string& text : c.shown) EXPECT_TRUE(m.Shows(text)) << text;
  }
}

TEST(ModConfigSys, TreatsLongLinesWhole) {
  InstallerMachine m;
  // The first line is longer than a piece and names its driver in the second piece; in the third
  // line the name straddles two pieces.
  const std::string gssLine = "DEVICE=C:\\" + std::string(80, 'P') + "\\GSSVDI.SYS\r\n";
  const std::string longLine = "REM " + std::string(100, 'Y') + "\r\n";
  const std::string straddling = "DEVICE=" + std::string(68, 'Q') + "\\GSSCGI.SYS\r\n";
  m.c.Write("CONFIG.SYS", gssLine + longLine);
  m.c.Write("ZOLT40/CONFIG.NEW", straddling);
  m.Boot();

  ModConfigSys("C:", "\\", "config.sys");
  EXPECT_EQ(m.c.Read("CONFIG.SYS"),
            "rem " + std::string(100, 'y') + "\r\nDEVICE=C:\\ZOLT40\\cgistub.sys\r\n");
  ModConfigSys("C:", "\\ZOLT40", "config.new");
  EXPECT_EQ(m.c.Read("ZOLT40/CONFIG.NEW"), "DEVICE=C:\\ZOLT40\\cgistub.sys\r\n");
}

TEST(ConfigSysCheck, FindsANameAcrossPieces) {
  InstallerMachine m;
  m.c.Write("CONFIG.SYS", "DEVICE=" + std::string(68, 'Q') + "\\GSSCGI.SYS\r\n");
  m.Boot();
  EXPECT_EQ(ConfigSysCheck(), 0);
}

TEST(ModConfigSys, FailuresAreFatalAndKeepTheFile) {
  {
    InstallerMachine m;
    m.Boot();
    EXPECT_EQ(RunOnInstallerScreen(m, [] { ModConfigSys("C:", "\\ZOLT40", "config.new"); }), 1);
    EXPECT_EQ(m.console(),
              FatalText("Disk error encountered while reading", "C:\\ZOLT40\\config.new", ""));
  }
  {
    InstallerMachine m;
    std::filesystem::permissions(m.c.Write("CONFIG.SYS", kOriginal),
                                 std::filesystem::perms::owner_read);
    m.Boot();
    EXPECT_EQ(RunOnInstallerScreen(m, [] { ModConfigSys("C:", "\\", "config.sys"); }), 1);
    EXPECT_EQ(m.console(), FatalText("Error: Unable to delete previous file", "C:\\config.sys",
                                     "in ModConfigSys"));
    EXPECT_EQ(m.c.Read("CONFIG.SYS"), kOriginal);
  }
  {
    // The boot file must never be replaced by a copy a full disk cut short.
    InstallerMachine m;
    const std::string big = "REM " + std::string(3000, 'r') + "\r\nDEVICE=GSSCGI.SYS\r\n";
    m.c.Write("CONFIG.SYS", big);
    m.config.drives[1].capacity = big.size() + 500;
    m.Boot();
    EXPECT_EQ(RunOnInstallerScreen(m, [] { ModConfigSys("C:", "\\", "config.sys"); }), 1);
    EXPECT_EQ(m.console(),
              FatalText("Disk error encountered creating temporary file", "C:\\tempfile", ""));
    EXPECT_EQ(m.c.Read("CONFIG.SYS"), big);
    EXPECT_FALSE(m.c.Exists("TEMPFILE"));
  }
}

TEST(ConfigSysStep, TheBootFileIsRewrittenOnlyOverACompleteBackup) {
  // The driver line is long, so that its rewrite needs far less room than its backup: a full disk
  // can stop the backup and still let the rewrite through.
  const std::string original =
      "FILES=20\r\nDEVICE=C:\\GSS\\GSSCGI.SYS /T " + std::string(3000, 'o') + "\r\n";
  for (const bool room : {false, true}) {
    SCOPED_TRACE(room ? "room for the backup" : "no room for the backup");
    InstallerMachine m;
    m.c.Write("CONFIG.SYS", original);
    m.config.drives[1].capacity = original.size() + (room ? original.size() + 500 : 500);
    m.Boot();
    TypeWhenWaiting(m, {kKeyEnter, kKeyEnter});

    const int status = RunOnInstallerScreen(m, [] { ConfigSysStep(); });
    if (room) {
      EXPECT_EQ(status, installertest::kReturned);
      EXPECT_EQ(m.c.Read("CONFIG.SYS"), "files=20\r\nDEVICE=C:\\ZOLT40\\cgistub.sys\r\n");
      EXPECT_EQ(m.c.Read("ZOLT40/CONFIG.OLD"), original);
      continue;
    }
    EXPECT_EQ(status, 1);
    EXPECT_EQ(m.console(),
              FatalText("Disk error encountered creating backup file", "C:\\ZOLT40\\config.old",
                        "config.sys has not been modified."));
    EXPECT_EQ(m.c.Read("CONFIG.SYS"), original);
    EXPECT_FALSE(m.c.Exists("ZOLT40/CONFIG.OLD"));
    EXPECT_FALSE(m.c.Exists("ZOLT40/CONFIG.NEW"));
    EXPECT_FALSE(m.c.Exists("TEMPFILE"));
    EXPECT_EQ(GetInstallData().ConfigSysHandled, 0);
    EXPECT_EQ(GetInstallData().ConfigSysModified, 0);
  }
}

TEST(ConfigSysStep, OneLineOfMegabytesTakesTimeInProportion) {
  // Joining the pieces of a line must not look at the whole line again after every piece: at
  // 79 characters a piece that is the square of the line's length, some 9 s for this line.
  const std::string longLine = "REM " + std::string(6'000'000, 'X');
  InstallerMachine m;
  m.c.Write("CONFIG.SYS", longLine + "\r\nDEVICE=C:\\GSS\\GSSCGI.SYS\r\n");
  m.Boot();
  // Processor time, not wall time: a busy machine running other tests does not count.
  const auto cpu = [] {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
  };
  const double start = cpu();
  EXPECT_EQ(ConfigSysCheck(), 0);
  ModConfigSys("C:", "\\", "config.sys");
  EXPECT_LT(cpu() - start, 3.0);
  const std::string after = m.c.Read("CONFIG.SYS");
  EXPECT_EQ(after.size(), longLine.size() + 2 + 30);
  EXPECT_EQ(after.compare(0, 4, "rem "), 0);
  EXPECT_EQ(after.find_first_not_of('x', 4), longLine.size());
  EXPECT_EQ(after.substr(longLine.size()), "\r\nDEVICE=C:\\ZOLT40\\cgistub.sys\r\n");
}

}  // namespace
