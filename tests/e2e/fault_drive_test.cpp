// An empty diskette drive wherever the real instmenu asks for a diskette, headless: each request
// stays on the screen until the diskette is back, and the run then ends exactly as one that never
// met an empty drive.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "install_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDiskChange = "{disk A ";
constexpr const char* kEmptyDrive = "{disk A none}";
constexpr const char* kDisketteRequest = "Please insert the disk labelled";
constexpr const char* kInstallationDiskRequest = "Please insert the Installation Disk";
// The second line of the shipped script answers the source drive question.
constexpr size_t kSourceDriveLine = 1;
constexpr const char* kNextQuestion = "Destination Drive";

std::vector<std::string> ShippedScript() {
  std::ifstream in(fs::path(SAMPLE_DIR) / "keys" / "first-install.keys");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

TEST(EmptyDisketteDrive, EveryRequestStaysUntilTheDisketteIsBackAndNothingIsLost) {
  const std::vector<std::string> lines = ShippedScript();
  SampleInstall plain;
  std::string plainKeys;
  for (const std::string& line : lines) plainKeys += line;
  const CommandResult expected = plain.Run(plainKeys);
  ASSERT_EQ(expected.status, 0) << plain.LastScreen();

  // Each diskette change of the script is preceded by Enter with the drive empty; the source
  // drive is given with the drive empty and the diskette put back afterwards.
  SampleInstall run;
  std::string keys;
  std::vector<std::string> requestScreens;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == kSourceDriveLine) {
      keys += std::string(kEmptyDrive) + lines[i] + "{screen " + run.ScreenFile("source") + "}" +
              "{disk A 1}";
      continue;
    }
    if (lines[i].find(kDiskChange) != std::string::npos) {
      const std::string name = "request" + std::to_string(requestScreens.size());
      requestScreens.push_back(name);
      keys += std::string(kEmptyDrive) + "{Enter}{screen " + run.ScreenFile(name) + "}";
    }
    keys += lines[i];
  }
  const CommandResult result = run.Run(keys);

  EXPECT_EQ(result.status, expected.status) << run.LastScreen();
  EXPECT_EQ(result.output, expected.output);
  // A drive is a valid source whether or not a diskette is in it.
  EXPECT_TRUE(ScreenShows(run.Screen("source"), kNextQuestion)) << run.Screen("source");
  ASSERT_GE(requestScreens.size(), 3u);
  for (size_t i = 0; i < requestScreens.size(); ++i) {
    const std::string screen = run.Screen(requestScreens[i]);
    const bool last = i + 1 == requestScreens.size();
    EXPECT_TRUE(ScreenShows(screen, last ? kInstallationDiskRequest : kDisketteRequest))
        << requestScreens[i] << "\n"
        << screen;
  }
  EXPECT_EQ(FilesBelow(run.C()), FilesBelow(plain.C()));
}

}  // namespace
}  // namespace e2e
