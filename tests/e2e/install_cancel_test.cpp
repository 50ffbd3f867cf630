// The ways a user can back out of the sample's installation, with the real instmenu, headless:
// before the destination is confirmed nothing is written; after it the completion file records
// what was done, and every cancel brings the user back to where the step started.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "install_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Welcome, the three answers (with the directory created) and the confirmation.
constexpr const char* kToTheMainMenu = "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";
constexpr const char* kSourceQuestion = "Which drive should be used as the source drive?";
constexpr const char* kNotDoneTasks =
    "Vorlan Installation Completion File V2.10\r\n"
    "F-Option 0\r\nF-Option 1\r\nF-Option 2\r\nF-Option 3\r\nF-Option 4\r\nF-Option 5\r\n"
    "F-config.sys mods\r\nPointing: None\r\nDisplay:  None\r\n";

// A key script in which "{screen}" stands for a screen dump into the run's file "seen".
std::string Keys(const SampleInstall& run, const std::string& script) {
  std::string keys = script;
  const std::string mark = "{screen}";
  const size_t at = keys.find(mark);
  if (at != std::string::npos)
    keys.replace(at, mark.size(), "{screen " + run.ScreenFile("seen") + "}");
  return keys;
}

TEST(SampleCancel, BeforeTheDestinationIsConfirmedNothingIsWritten) {
  struct Case {
    const char* what;
    std::string keys;
    const char* seen;  // on the screen where "{screen}" stands
  } cases[] = {
      {"Cancel on the welcome screen", "{Esc}", nullptr},
      {"Esc at the source drive", "{Enter}{Esc}", nullptr},
      {"Esc at the destination drive", "{Enter}{Enter}{Esc}{screen}{Esc}", kSourceQuestion},
      {"Esc at the directory", "{Enter}{Enter}{Enter}{Esc}{screen}{Esc}", kSourceQuestion},
      {"Esc at the confirmation", "{Enter}{Enter}{Enter}{Enter}{Enter}{Esc}{screen}{Esc}",
       kSourceQuestion},
  };
  for (const Case& c : cases) {
    SampleInstall run;
    const CommandResult result = run.Run(Keys(run, c.keys));
    EXPECT_EQ(result.status, 0) << c.what << "\n" << run.LastScreen();
    EXPECT_EQ(result.output, kNotDoneOutput) << c.what;
    if (c.seen) {
      EXPECT_TRUE(ScreenShows(run.Screen("seen"), c.seen)) << c.what;
    }
    EXPECT_FALSE(fs::exists(run.C() / "ZOLT" / "WHATDONE")) << c.what;
    EXPECT_EQ(ReadHostFile(run.C() / "CONFIG.SYS"), kSampleConfigSys) << c.what;
  }
}

// Esc leaves a question with what was typed in its field, and the question shows it when the loop
// comes back to it; only the way out at the source drive asks for the installation disk in the
// drive the field held before.
TEST(SampleCancel, EscKeepsWhatWasTypedUntilTheQuestionComesAgain) {
  struct Case {
    const char* what;
    std::string keys;
    const char* seen;  // on the screen where "{screen}" stands
  } cases[] = {
      {"a directory typed over the suggested one",
       "{Enter}{Enter}{Enter}{Ctrl-End}\\OTHER{Esc}{Enter}{Enter}{screen}{Esc}{Esc}",
       "Directory:  ║\\OTHER"},
      {"a destination drive that was never checked",
       "{Enter}{Enter}Q:{Esc}{Enter}{screen}{Esc}{Esc}", "Destination Drive:  ║Q:"},
      // The run would wait for an answer to "into drive zz." and the script run out.
      {"a source drive that names no drive, on the way out", "{Enter}zz{Esc}", nullptr},
      {"a source drive typed on the second round, on the way out",
       "{Enter}{Enter}{Esc}{screen}zz{Esc}", "Source Drive:  ║A:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SampleInstall run;
    const CommandResult result = run.Run(Keys(run, c.keys));
    EXPECT_EQ(result.status, 0) << run.LastScreen();
    EXPECT_EQ(result.output, kNotDoneOutput);
    if (c.seen) {
      EXPECT_TRUE(ScreenShows(run.Screen("seen"), c.seen)) << run.Screen("seen");
    }
    EXPECT_FALSE(fs::exists(run.C() / "ZOLT")) << "no directory was confirmed";
    EXPECT_EQ(ReadHostFile(run.C() / "CONFIG.SYS"), kSampleConfigSys);
  }
}

TEST(SampleCancel, AfterTheConfirmationEachCancelReturnsToTheMainMenu) {
  struct Case {
    const char* what;
    std::string keys;
    const char* seen;
    std::vector<const char*> present, absent;  // below C:\ZOLT
  } cases[] = {
      {"Esc in the main menu, then at the exit question",
       "{Esc}{Esc}{screen}{Esc}{Enter}",
       "Main Menu",
       {"ZOLT.INI"},
       {"ZOLT.EXE"}},
      {"Esc in a device menu",
       "{Down}{Enter}{Esc}{screen}{Enter}{Esc}{Enter}",
       "has been cancelled at your request.",
       {"ZOLT.INI"},
       {"ZSERMO.SYS"}},
      {"Esc at a diskette prompt",
       "{Enter}{Esc}{screen}{Esc}{Enter}",
       "Main Menu",
       {"ZOLT.EXE", "GSSCGI.SYS"},
       {"ZOLT.HLP"}},
      // Keyboard polls of the copy: one before each file and one after each 16 KB piece.
      {"Esc between two files",
       "{Enter}{poll 12}{Esc}{screen}{Esc}{Enter}",
       "Main Menu",
       {"ZOLT.EXE"},
       {"README.DOC"}},
      {"Esc during a file",
       "{Enter}{poll 3}{Esc}{screen}{Enter}{Esc}{Enter}",
       "Copying halted at your request.",
       {"ZOLT.INI"},
       {"ZOLT.EXE", "README.DOC"}},
  };
  for (const Case& c : cases) {
    SampleInstall run;
    const CommandResult result = run.Run(Keys(run, std::string(kToTheMainMenu) + c.keys));
    EXPECT_EQ(result.status, 0) << c.what << "\n" << run.LastScreen();
    EXPECT_EQ(result.output, kNotDoneOutput) << c.what;
    EXPECT_TRUE(ScreenShows(run.Screen("seen"), c.seen)) << c.what << "\n" << run.Screen("seen");
    for (const char* name : c.present)
      EXPECT_TRUE(fs::exists(run.C() / "ZOLT" / name)) << c.what << ": " << name;
    for (const char* name : c.absent)
      EXPECT_FALSE(fs::exists(run.C() / "ZOLT" / name)) << c.what << ": " << name;
    EXPECT_EQ(ReadHostFile(run.C() / "ZOLT" / "WHATDONE"), kNotDoneTasks) << c.what;
  }
}

}  // namespace
}  // namespace e2e
