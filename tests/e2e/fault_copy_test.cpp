// Faults in the middle of a file with the real instmenu, headless: the destination disk filling
// up and the diskette taken out. Whatever the moment, the installation loses nothing that was
// there, leaves no partial copy and records the copy task as not done.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "install_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Welcome, the three answers (with the directory created), the confirmation and the copy task.
constexpr const char* kToTheCopy = "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}";
// Esc in the main menu, Ok at the exit question, and Program Disk 1 back for the way out.
constexpr const char* kLeaveWithDisk1 = "{Esc}{Enter}{disk A 1}{Enter}";
constexpr const char* kFreshConfiguration = "Vorlan INI File Version 4.00\r\n";
constexpr const char* kCopyNotDone = "F-Option 0\r\n";
constexpr const char* kDiskError = "Disk error encountered, or required file not";
constexpr const char* kDiskFull = "There is insufficent space on drive C:";
// ZOLT.EXE, the first file, is 70,000 bytes: more than one 64,512-byte chunk.
constexpr const char* kLargeFile = "ZOLT.EXE";

std::string Seen(const SampleInstall& run) {
  return "{screen " + run.ScreenFile("seen") + "}";
}

// What the run leaves besides its own files: CONFIG.SYS untouched, the configuration file whole.
void ExpectNothingHalfDone(const SampleInstall& run) {
  EXPECT_FALSE(fs::exists(run.C() / "ZOLT" / kLargeFile));
  EXPECT_EQ(ReadHostFile(run.C() / "CONFIG.SYS"), kSampleConfigSys);
  EXPECT_EQ(ReadHostFile(run.C() / "ZOLT" / "ZOLT.INI"), kFreshConfiguration);
  EXPECT_NE(ReadHostFile(run.C() / "ZOLT" / "WHATDONE").find(kCopyNotDone), std::string::npos);
}

// Each count of keyboard polls lands at another point of the large file: between the pieces read
// of its first chunk, between the pieces written, and in its second chunk.
TEST(FaultsInAFile, TheDisketteTakenOutAtAnyPieceLeavesNoPartialCopy) {
  for (int polls : {2, 3, 4, 5, 7, 9}) {
    SCOPED_TRACE("polls " + std::to_string(polls));
    SampleInstall run;
    const CommandResult result =
        run.Run(std::string(kToTheCopy) + "{poll " + std::to_string(polls) + "}{disk A none}" +
                Seen(run) + "{Enter}" + kLeaveWithDisk1);
    EXPECT_EQ(result.status, 0) << run.LastScreen();
    EXPECT_TRUE(ScreenShows(run.Screen("seen"), kDiskError)) << run.Screen("seen");
    ExpectNothingHalfDone(run);
  }
}

TEST(FaultsInAFile, TheDiskFillingUpInEitherChunkLeavesNoPartialCopy) {
  for (const char* capacity : {"C=20K", "C=66K", "C=68K"}) {
    SCOPED_TRACE(capacity);
    SampleInstall run;
    const CommandResult result = run.Run(
        std::string(kToTheCopy) + Seen(run) + "{Enter}{Esc}{Enter}", {"--capacity", capacity});
    EXPECT_EQ(result.status, 0) << run.LastScreen();
    EXPECT_TRUE(ScreenShows(run.Screen("seen"), kDiskFull)) << run.Screen("seen");
    ExpectNothingHalfDone(run);
  }
}

}  // namespace
}  // namespace e2e
