#include "installer/entry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "crt/file_ops.h"
#include "dialogs/dialog_fixture.h"
#include "flow_machine.h"

namespace {

using flowtest::ScreenText;
using installertest::InstallerMachine;
using installertest::kKeyEnter;
using installertest::kKeyEsc;
namespace fs = std::filesystem;

constexpr const char* kDataHeader = "Vorlan Installation Data File V2.00\r\n";
constexpr const char* kSelfTestQuestion = "This is the Installation Self-Test Utility";
constexpr const char* kWelcome = "Welcome to the Zolt Installation & Configuration Program.";
// A run that ends before any task was done, the first time, with the built-in messages.
constexpr const char* kNotDoneOutput = "\nThe installation process has not been completed.\n\n\n";

// The machine with a data file on A:, ready to run the program with arguments.
struct EntryMachine : InstallerMachine {
  EntryMachine() { a.Write("INSTALL.DAT", std::string(kDataHeader) + "Program Name=Zolt\r\n"); }

  int Run(std::vector<std::string> arguments) {
    Boot();
    arguments.insert(arguments.begin(), "A:\\INSTMENU.EXE");
    return RunToExit([&arguments] {
      std::vector<const char*> argv;
      for (const std::string& argument : arguments) argv.push_back(argument.c_str());
      InstallerMain(int(argv.size()), argv.data());
    });
  }

  // Expects text on the screen at the next wait, then presses key.
  void Answer(const std::string& text, uint16_t key) {
    WhenWaiting([this, text, key] {
      EXPECT_TRUE(Shows(text)) << text << "\n" << ScreenText(*this, 0, 24);
      Press({key});
    });
  }
};

TEST(InstallerMain, TheSelfTestSwitchInAnyCaseAsTheFirstArgumentSelectsTheSelfTest) {
  struct Case {
    std::vector<std::string> arguments;
    bool selfTest;
  } cases[] = {
      {{"/test"}, true},       {{"/TEST"}, true},   {{"/Test", "C:\\LOG"}, true},
      {{"x", "/test"}, false}, {{"/tests"}, false}, {{}, false},
  };
  for (const Case& c : cases) {
    EntryMachine m;
    m.Answer(c.selfTest ? kSelfTestQuestion : kWelcome, kKeyEsc);
    EXPECT_EQ(m.Run(c.arguments), 0);
    EXPECT_EQ(m.console(), kNotDoneOutput);
    EXPECT_EQ(m.Row(24).find("Vorlan"), std::string::npos) << "the screen is restored";
  }
}

TEST(InstallerMain, TheSelfTestLogsToItsDefaultFileOrTheOneNamedAndAsksForTheDiskAfterwards) {
  struct Case {
    std::vector<std::string> arguments;
    const char* shownName;
    const char* hostFile;  // on A: or C:
    bool onC;
  } cases[] = {
      {{"/test"}, "install.err", "INSTALL.ERR", false},
      {{"/test", "C:\\SELF.LOG"}, "C:\\SELF.LOG", "SELF.LOG", true},
  };
  for (const Case& c : cases) {
    EntryMachine m;
    m.Answer(kSelfTestQuestion, kKeyEnter);
    m.WhenWaiting([&m] {
      // The installation disk is taken out while the log file is named; it is asked for again.
      fs::remove(m.a.path() / "INSTMENU.EXE");
      m.Press({kKeyEnter});
    });
    m.Answer("No errors or warnings were generated.", kKeyEnter);
    m.Answer("Please insert the Installation Disk", kKeyEsc);
    EXPECT_EQ(m.Run(c.arguments), 0);
    const testsupport::TempDir& drive = c.onC ? m.c : m.a;
    EXPECT_EQ(drive.Read(c.hostFile).rfind("Test of install.dat.  Performed at ", 0), 0u);
    EXPECT_EQ(m.console(), kNotDoneOutput) << "the not-done and first-time messages";
  }
}

TEST(InstallerMain, TheDataFileIsReadFromTheDriveTheProgramCameFrom) {
  struct Case {
    bool programOnC;
    const char* expected;  // the program name shown
  } cases[] = {
      {true, "Other"},  // found along PATH under DOS 2
      {false, "Zolt"},  // found nowhere: drive A:
  };
  for (const Case& c : cases) {
    EntryMachine m;
    m.config.dosVersion = 211;  // DOS 2 does not tell a program where it came from
    fs::remove(m.a.path() / "INSTMENU.EXE");
    if (c.programOnC) {
      m.c.Write("INSTMENU.EXE", "program");
      m.c.Write("INSTALL.DAT", std::string(kDataHeader) + "Program Name=Other\r\n");
    }
    m.Answer(std::string("Welcome to the ") + c.expected + " Installation", kKeyEsc);
    // A drive after B: is no diskette drive: the installation disk is asked for in A:.
    m.Answer("into drive A:.", kKeyEsc);
    EXPECT_EQ(m.Run({}), 0);
  }
}

TEST(InstallerMain, AResumedRunStartsOnTheFirstTaskToDoAndEndsInTheDestination) {
  EntryMachine m;
  m.c.Write("ZOLT40/WHATDONE",
            "Vorlan Installation Completion File V2.10\r\nT-Option 0\r\nT-Option 1\r\n"
            "T-Option 2\r\nT-Option 3\r\nF-Option 4\r\nF-Option 5\r\nT-config.sys mods\r\n"
            "Pointing: Mouse\r\nDisplay:  VGA\r\n");
  std::string welcome;
  m.WhenWaiting([&] {
    welcome = ScreenText(m, 0, 24);
    m.Press({dialogtest::kKeyWordF1});
  });
  m.WhenWaiting([&] {
    EXPECT_EQ(ScreenText(m, 0, 24), welcome) << "F1 shows nothing";
    m.Press({kKeyEnter});
  });
  for (const char* prompt :
       {"Which drive should be used as the source drive?",
        "To which drive should the files be copied?",
        "In what directory do you wish to install Zolt?", "Destination Directory: \\ZOLT40"})
    m.Answer(prompt, kKeyEnter);
  m.WhenWaiting([&m] {
    for (int row = 10; row < 14; ++row) EXPECT_EQ(m.Char(row, 24), 0xFB) << row;
    EXPECT_EQ(m.Char(14, 24), ' ');
    EXPECT_EQ(m.Attr(14, 24), 0x7E) << "the summary is highlighted";
    m.Press({kKeyEsc});
  });
  m.Answer("Exit the installation program now?", kKeyEnter);
  EXPECT_EQ(m.Run({}), 0);
  EXPECT_EQ(m.console(), "\nThe program has been successfully installed.\n\n");
  EXPECT_EQ(m.c.Read("ZOLT40/WHATDONE"),
            "Vorlan Installation Completion File V2.10\r\nT-Option 0\r\nT-Option 1\r\n"
            "T-Option 2\r\nT-Option 3\r\nF-Option 4\r\nF-Option 5\r\nT-config.sys mods\r\n"
            "Pointing: Mouse\r\nDisplay:  VGA\r\n");
  EXPECT_EQ(m.c.Read("ZOLT40/ZOLT.INI"), "Vorlan INI File Version 4.00\r\n");
  char cwd[80];
  EXPECT_STREQ(crt::GetCwd(cwd, sizeof cwd), "C:\\ZOLT40");
}

TEST(InstallerMain, AFatalErrorAfterTheDestinationWasConfirmedWritesTheCompletionFile) {
  EntryMachine m;
  m.c.Write("ZOLT40/WHATDONE", "Another Completion File V9\r\nT-Option 0\r\n");
  for (const char* prompt :
       {kWelcome, "Which drive should be used as the source drive?",
        "To which drive should the files be copied?",
        "In what directory do you wish to install Zolt?", "Destination Directory: \\ZOLT40"})
    m.Answer(prompt, kKeyEnter);
  EXPECT_EQ(m.Run({}), 1);
  EXPECT_EQ(m.console(),
            "\n\n\n     Incorrect version number in file:whatdone. Expected/Read:\n"
            "     Vorlan Installation Completion File V2.10\n\n"
            "     Another Completion File V9\n\n\n");
  EXPECT_EQ(m.c.Read("ZOLT40/WHATDONE"),
            "Vorlan Installation Completion File V2.10\r\nF-Option 0\r\nF-Option 1\r\n"
            "F-Option 2\r\nF-Option 3\r\nF-Option 4\r\nF-Option 5\r\nF-config.sys mods\r\n"
            "Pointing: None\r\nDisplay:  None\r\n");
}

}  // namespace
