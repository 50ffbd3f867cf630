#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "flow_machine.h"
#include "installer/destination.h"
#include "installer/install_data.h"
#include "installer/run_ends.h"

namespace {

using flowtest::Type;
using installertest::InstallerMachine;
using installertest::kKeyEnter;
using installertest::kKeyEsc;
using installertest::kReturned;
namespace fs = std::filesystem;

constexpr const char* kSource = "Source Drive";
constexpr const char* kDestDrive = "Destination Drive";
constexpr const char* kDestDir = "Destination Directory";
constexpr const char* kConfirm = "reenter the information.";
constexpr const char* kCreate = "Do you wish to create it?";

// The dialog on top: a message box by a line, else a prompt by the title on its frame.
std::string Showing(const InstallerMachine& m) {
  for (const char* line : {kConfirm, kCreate})
    if (m.Shows(line)) return line;
  for (const char* title : {kSource, kDestDrive, kDestDir})
    if (m.Shows("\xCD" + std::string(title) + "\xCD")) return title;
  return "nothing";
}

// One step of the user: expects a dialog, then types and presses a key.
struct Step {
  const char* dialog;
  std::string typed;
  uint16_t key;
};

void Script(InstallerMachine& m, const std::vector<Step>& steps, std::vector<std::string>& seen) {
  for (const Step& step : steps) {
    m.WhenWaiting([&m, &seen, step] {
      seen.push_back(Showing(m));
      EXPECT_EQ(seen.back(), step.dialog);
      Type(m, step.typed);
      m.Press({step.key});
    });
  }
}

struct DestinationMachine : InstallerMachine {
  DestinationMachine() {
    fs::create_directory(c.path() / "ZOLT40");
    Boot();
    SetUpScreen();
    std::strcpy(GetInstallData().ProgramName, "Zolt");
  }
};

TEST(AskSourceAndDestination, ThreeAnswersAndTheConfirmationEnableTheCompletionFile) {
  DestinationMachine m;
  std::vector<std::string> seen;
  std::string confirmation;
  Script(m, {{kSource, "c", kKeyEnter}, {kDestDrive, "", kKeyEnter}, {kDestDir, "", kKeyEnter}},
         seen);
  m.WhenWaiting([&] {
    for (int row = 0; row < 25; ++row) confirmation += m.Row(row) + "|";
    m.Press({kKeyEnter});
  });
  EXPECT_EQ(m.RunToExit([] { AskSourceAndDestination(); }), kReturned);
  const InstallData& data = GetInstallData();
  EXPECT_STREQ(data.SourceDrive, "C:") << "typed in lower case";
  EXPECT_STREQ(data.DestDrive, "C:");
  EXPECT_STREQ(data.DestDir, "\\ZOLT40");
  EXPECT_EQ(data.CompletionFileEnabled, 1);
  for (const char* line :
       {"Source Drive: C:", "Destination Drive: C:", "Destination Directory: \\ZOLT40",
        "Press 'Enter' if this is correct, or press 'Esc' to", kConfirm})
    EXPECT_NE(confirmation.find(line), std::string::npos) << line;
}

TEST(AskSourceAndDestination, TheDirectoryQuestionNamesTheProgramAndCreatesTheDirectory) {
  DestinationMachine m;
  std::vector<std::string> seen;
  bool namesProgram = false;
  Script(m, {{kSource, "", kKeyEnter}, {kDestDrive, "", kKeyEnter}}, seen);
  m.WhenWaiting([&] {
    namesProgram = m.Shows("In what directory do you wish to install Zolt?") &&
                   m.Shows("'Delete' key to delete it, and type in a new directory name.");
    m.Press({dialogtest::kKeyWordDel});
    Type(m, "newdir");
    m.Press({kKeyEnter});
  });
  Script(m, {{kCreate, "", kKeyEnter}, {kConfirm, "", kKeyEnter}}, seen);
  m.RunToExit([] { AskSourceAndDestination(); });
  EXPECT_TRUE(namesProgram);
  EXPECT_STREQ(GetInstallData().DestDir, "\\NEWDIR");
  EXPECT_TRUE(fs::is_directory(m.c.path() / "NEWDIR"));
  EXPECT_EQ(GetInstallData().CompletionFileEnabled, 1);
}

TEST(AskSourceAndDestination, EscAtALaterQuestionStartsAgainWithTheAnswersSoFar) {
  for (const char* leftAt : {kDestDrive, kDestDir, kConfirm}) {
    DestinationMachine m;
    std::vector<std::string> seen;
    std::vector<Step> steps = {{kSource, "", kKeyEnter},
                               {kDestDrive, "a", kKeyEnter},
                               {kDestDir, "", kKeyEnter},
                               {kConfirm, "", kKeyEnter}};
    // A:, which has no \ZOLT40: the directory is created on the way.
    steps.insert(steps.begin() + 3, {kCreate, "", kKeyEnter});
    for (size_t i = 0; i < steps.size(); ++i) {
      if (steps[i].dialog == std::string(leftAt)) {
        steps.resize(i + 1);
        steps.back().typed = "";
        steps.back().key = kKeyEsc;
        break;
      }
    }
    steps.push_back({kSource, "", kKeyEnter});
    // The destination drive field still holds the answer given before.
    steps.push_back({kDestDrive, "", kKeyEnter});
    Script(m, steps, seen);
    bool driveKept = false;
    m.WhenWaiting([&] {
      driveKept = GetInstallData().DestDrive == std::string("A:");
      m.Press({kKeyEsc});
    });
    Script(m, {{kSource, "", kKeyEsc}}, seen);
    EXPECT_EQ(m.RunToExit([] { AskSourceAndDestination(); }), 0) << leftAt;
    EXPECT_EQ(GetInstallData().CompletionFileEnabled, 0) << leftAt;
    EXPECT_EQ(driveKept, leftAt != std::string(kDestDrive)) << leftAt;
  }
}

TEST(AskSourceAndDestination, EscAtTheSourceDriveEndsTheRunOnTheDriveItHad) {
  DestinationMachine m;
  std::vector<std::string> seen;
  Script(m, {{kSource, "z", kKeyEsc}}, seen);
  EXPECT_EQ(m.RunToExit([] { AskSourceAndDestination(); }), 0);
  EXPECT_EQ(m.console(), "\nThe installation process has not been completed.\n\n\n");
  EXPECT_STREQ(GetInstallData().SourceDrive, "A:");
  EXPECT_TRUE(fs::is_empty(m.c.path() / "ZOLT40")) << "no completion file";
}

TEST(AskSourceAndDestination, ARefusedDriveKeepsTheQuestionOpen) {
  DestinationMachine m;
  std::vector<std::string> seen;
  bool refused = false;
  Script(m, {{kSource, "q", kKeyEnter}}, seen);
  m.WhenWaiting([&] {
    refused = m.Shows("\"q:\" is not a valid DOS drive.");
    m.Press({kKeyEnter});
  });
  Script(m, {{kSource, "a", kKeyEnter}, {kDestDrive, "", kKeyEsc}, {kSource, "", kKeyEsc}}, seen);
  EXPECT_EQ(m.RunToExit([] { AskSourceAndDestination(); }), 0);
  EXPECT_TRUE(refused);
  EXPECT_STREQ(GetInstallData().SourceDrive, "A:");
}

}  // namespace
