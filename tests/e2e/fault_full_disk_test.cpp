// Drive C: full from the first run on, with the real instmenu, headless: whatever write the disk
// cuts short, the run leaves the configuration file and the completion file whole or not there,
// the runs that follow on the same full disk end as usual, and one with room finishes the job.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "install_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Welcome, source drive, destination drive and directory; then Ok for the directory question
// and the confirmation. An empty directory has no question: its second Ok reaches the main menu,
// where Ok is no key.
constexpr const char* kToTheMainMenu = "{Enter}{Enter}{Enter}{Enter}oo";
// Whatever boxes a task ends with, Ok closes them; then out of the menu and Ok.
constexpr const char* kBoxesThenLeave = "oooo{Esc}o";
// Installs the first pointing device, which has no files: "No Pointing Device".
constexpr const char* kNoPointingDevice = "{Down}{Enter}{Enter}";

constexpr const char* kIniHeader = "Vorlan INI File Version 4.00\r\n";
constexpr const char* kIniWriteFatal =
    "\n\n\n     Error writing to the file:\n     C:\\ZOLT\\zolt.ini\n"
    "     Possible cause: out of space on the destination disk.\n\n";

fs::path Ini(const SampleInstall& run) {
  return run.C() / "ZOLT" / "ZOLT.INI";
}
fs::path Completion(const SampleInstall& run) {
  return run.C() / "ZOLT" / "WHATDONE";
}

bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

// A completion file as the program writes it: the header, the six task lines, the CONFIG.SYS
// line, the two device lines and any hardcopy lines, nothing cut off.
void ExpectWholeCompletionFile(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "an unended last line:\n" << text;
  ASSERT_GE(lines.size(), 10u) << text;
  EXPECT_EQ(lines[0], "Vorlan Installation Completion File V2.10");
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(lines[1 + i].substr(1), "-Option " + std::to_string(i)) << text;
  EXPECT_EQ(lines[7].substr(1), "-config.sys mods") << text;
  EXPECT_TRUE(StartsWith(lines[8], "Pointing: ")) << text;
  EXPECT_TRUE(StartsWith(lines[9], "Display:  ")) << text;
  for (size_t i = 10; i < lines.size(); ++i)
    EXPECT_TRUE(StartsWith(lines[i], "Hardcopy: ")) << text;
}

// What a run may leave on a full disk: no new copy of a file, and the configuration and
// completion files whole or absent.
void ExpectNothingCutShort(const SampleInstall& run) {
  EXPECT_FALSE(fs::exists(run.C() / "ZOLT" / "TEMPFILE"));
  if (fs::exists(Ini(run))) {
    EXPECT_TRUE(StartsWith(ReadHostFile(Ini(run)), kIniHeader));
  }
  if (fs::exists(Completion(run))) ExpectWholeCompletionFile(ReadHostFile(Completion(run)));
}

// The room left on C: beside its CONFIG.SYS, in steps that let every write of the first run be
// the one the disk stops: the configuration file's header, the edits of the device installation
// and the completion file.
constexpr int kRoomStep = 29;
constexpr int kRoomSteps = 14;

class FullDiskFromTheFirstRun : public ::testing::TestWithParam<int> {};

TEST_P(FullDiskFromTheFirstRun, LeavesWholeFilesAndLocksNoLaterRunOut) {
  const int room = GetParam() * kRoomStep;
  SampleInstall run;
  const std::string capacity = "C=" + std::to_string(fs::file_size(run.C() / "CONFIG.SYS") + room);
  const std::string keys = std::string(kToTheMainMenu) + kNoPointingDevice + kBoxesThenLeave;

  // The first run, and one more on the disk as full as it left it.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("run " + std::to_string(i + 1) + " with room " + std::to_string(room));
    const CommandResult result = run.Run(keys, {"--capacity", capacity});
    if (result.status == 1) {
      EXPECT_EQ(result.output, kIniWriteFatal);
      EXPECT_FALSE(fs::exists(Ini(run)));
      EXPECT_FALSE(fs::exists(Completion(run)));
    } else {
      EXPECT_EQ(result.status, 0) << run.LastScreen();
      EXPECT_TRUE(fs::exists(Ini(run)));
    }
    ExpectNothingCutShort(run);
  }

  // With room the installation goes on where it stands.
  SCOPED_TRACE("a run with room after room " + std::to_string(room));
  const CommandResult result = run.Run(keys);
  EXPECT_EQ(result.status, 0) << result.output << run.LastScreen();
  ExpectNothingCutShort(run);
  EXPECT_NE(ReadHostFile(Ini(run)).find("vkgrin=NUL\r\n"), std::string::npos);
  const std::string done = ReadHostFile(Completion(run));
  EXPECT_NE(done.find("T-Option 1\r\n"), std::string::npos) << done;
  EXPECT_NE(done.find("Pointing: No Pointing Device\r\n"), std::string::npos) << done;
  EXPECT_EQ(ReadHostFile(run.C() / "CONFIG.SYS"), kSampleConfigSys);
}

INSTANTIATE_TEST_SUITE_P(Rooms, FullDiskFromTheFirstRun, ::testing::Range(0, kRoomSteps));

// The laser printer's lines go to the end of the configuration file as a whole-file transfer in
// add mode, instead of into a section.
constexpr const char* kSectionEntry = "zlaser.drv+zprint.ini[laser], zlaser.drv+zolt.ini<Hardcopy>";
constexpr const char* kWholeFileEntry = "zlaser.drv+zprint.ini<laser>, zlaser.drv+zolt.ini";
// The hardcopy task, the laser printer, Program Disk 2 for its files and Program Disk 1 back.
constexpr const char* kLaserPrinter = "{Down}{Down}{Down}{Enter}{Enter}{disk A 2}{Enter}{disk A 1}";
// Where the room runs out: in the driver's copy, in the transfer, in the sections removed after
// it, and in the completion file.
constexpr int kTransferRoomStep = 37;
constexpr int kTransferRoomSteps = 12;

class FullDiskInAWholeFileTransfer : public ::testing::TestWithParam<int> {};

TEST_P(FullDiskInAWholeFileTransfer, LeavesTheConfigurationFileAsItWasOrComplete) {
  const int room = GetParam() * kTransferRoomStep;
  SCOPED_TRACE("room " + std::to_string(room));
  SampleInstall run;
  const fs::path data = run.Disk(0) / "install.dat";
  std::string text = ReadHostFile(data);
  ASSERT_NE(text.find(kSectionEntry), std::string::npos);
  text.replace(text.find(kSectionEntry), std::string(kSectionEntry).size(), kWholeFileEntry);
  std::ofstream(data, std::ios::binary) << text;
  // A configuration file from an earlier run.
  const std::string before = std::string(kIniHeader) + "[Environment]\r\nvkgrin=NUL\r\n";
  fs::create_directory(run.C() / "ZOLT");
  std::ofstream(Ini(run), std::ios::binary) << before;
  const std::string capacity =
      "C=" + std::to_string(fs::file_size(run.C() / "CONFIG.SYS") + fs::file_size(Ini(run)) + room);

  const CommandResult result = run.Run(std::string(kToTheMainMenu) + kLaserPrinter + "{screen " +
                                           run.ScreenFile("outcome") + "}" + kBoxesThenLeave,
                                       {"--capacity", capacity});
  EXPECT_EQ(result.status, 0) << run.LastScreen();
  ExpectNothingCutShort(run);
  const std::string outcome = run.Screen("outcome");
  const std::string ini = ReadHostFile(Ini(run));
  const std::string after = before + "printer=laser\r\nresolution=300\r\npaper=letter\r\n\r\n";
  if (ScreenShows(outcome, "driver has been installed.")) {
    EXPECT_EQ(ini, after);
    return;
  }
  EXPECT_TRUE(ScreenShows(outcome, "There is insufficent space on drive C:") ||
              ScreenShows(outcome, "A file error was encountered during"))
      << outcome;
  // The sections removed after the transfer may be what the disk stopped.
  EXPECT_TRUE(ini == before || ini == after) << ini;
}

INSTANTIATE_TEST_SUITE_P(Rooms, FullDiskInAWholeFileTransfer,
                         ::testing::Range(0, kTransferRoomSteps));

}  // namespace
}  // namespace e2e
