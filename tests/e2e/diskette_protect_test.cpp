// Diskettes are written only when told, with the real instmenu on the sample, headless. With the
// write-protect tabs open (the default), a destination on A: and the self-test's default log end
// in the program's own errors, and not a byte, name or time of any diskette changes, for
// diskette directories and diskette images alike. With the first diskette made writable (a +
// before it), the self-test of a one-diskette set keeps its default log there, and only there.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "install_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// A diskette as the host has it: every entry below it with kind, size, time to the nanosecond
// and bytes, and the diskette's own directory or image file the same way.
std::map<std::string, std::string> DisketteState(const fs::path& medium) {
  std::map<std::string, std::string> state =
      fs::is_directory(medium) ? TreeState(medium) : std::map<std::string, std::string>{};
  struct stat info {};
  lstat(medium.c_str(), &info);
  std::string self = std::to_string(info.st_mode) + " " + std::to_string(info.st_size) + " " +
                     std::to_string(info.st_mtim.tv_sec) + "." +
                     std::to_string(info.st_mtim.tv_nsec);
  if (S_ISREG(info.st_mode)) self += " " + ReadHostFile(medium);
  state["."] = self;
  return state;
}

std::vector<std::map<std::string, std::string>> Diskettes(const SampleInstall& run, bool images) {
  std::vector<std::map<std::string, std::string>> states;
  for (int i = 0; i < kSampleDiskettes; ++i)
    states.push_back(DisketteState(images ? run.Image(i) : run.Disk(i)));
  // Nothing new beside the images either.
  if (images) states.push_back(DisketteState(run.Image(0).parent_path()));
  return states;
}

// The answers up to the destination drive, which is typed as A:.
constexpr const char* kToDestinationA = "{Enter}{Enter}A:{Enter}";

// Where a case's keys save the screen that shows the program's report of the failure.
constexpr const char* kFailureScreen = "{failure screen}";

struct ProtectedCase {
  const char* what;
  std::string keys;
  std::vector<std::string> programArguments;
  int status;
  std::string output;
  // Lines of the screen saved at kFailureScreen.
  std::vector<std::string> screen;
};

const ProtectedCase kProtectedCases[] = {
    // The directory cannot be made: the program says so and asks again; out with Esc twice.
    {"a destination directory to make on A:",
     std::string(kToDestinationA) + "{Enter}{Enter}" + kFailureScreen + "{Enter}{Esc}{Esc}",
     {},
     0,
     kNotDoneOutput,
     {"The directory \"A:\\ZOLT\"", "cannot be created.  The drive specified is invalid, or"}},
    // The root is there, so the first file the installation writes is the one that fails.
    {"the root of A: as the destination directory",
     std::string(kToDestinationA) + "{Home}{Del}{Del}{Del}{Del}{Del}\\{Enter}{Enter}{Enter}",
     {},
     1,
     "\n\n\n     Error writing to the file:\n     A:\\zolt.ini\n"
     "     Possible cause: out of space on the destination disk.\n\n",
     {}},
    // A log on the diskette drive of a set of several is refused before anything is tried.
    {"the self-test's default log on the first diskette",
     "{Enter}{Enter}",
     {"/test"},
     1,
     "\n\n\n     Unable to write error logging file:\n     install.err\n     \n\n",
     {}},
};

TEST(WriteProtectedDiskettes, AreNeverWrittenWhateverTheProgramTries) {
  for (const bool images : {false, true})
    for (const ProtectedCase& c : kProtectedCases) {
      SCOPED_TRACE(std::string(c.what) + (images ? ", images" : ", directories"));
      SampleInstall run;
      if (images) run.UseImages();
      const auto disketteBefore = Diskettes(run, images);
      const auto cBefore = TreeState(run.C());

      std::string keys = c.keys;
      if (const size_t at = keys.find(kFailureScreen); at != std::string::npos)
        keys.replace(at, std::string(kFailureScreen).size(),
                     "{screen " + run.ScreenFile("failure") + "}");
      const CapturedRun result = RunCapturing(run.Command(keys, {}, c.programArguments));
      EXPECT_EQ(result.status, c.status) << result.errors << run.LastScreen();
      EXPECT_EQ(result.output, c.output);
      EXPECT_FALSE(SanitizerReported(result.errors)) << result.errors;
      for (const std::string& line : c.screen)
        EXPECT_TRUE(ScreenShows(run.Screen("failure"), line)) << line << "\n"
                                                              << run.Screen("failure");

      EXPECT_EQ(Diskettes(run, images), disketteBefore);
      EXPECT_EQ(TreeState(run.C()), cBefore);
    }
}

// The log's header line, then what follows the empty line below it.
std::string LogBody(const fs::path& file) {
  std::string text = ReadHostFile(file);
  static const std::regex header(
      "Test of install\\.dat\\.  Performed at \\d\\d:\\d\\d:\\d\\d, \\d\\d/\\d\\d/\\d\\d\r\n\r\n");
  std::smatch match;
  if (!std::regex_search(text, match, header, std::regex_constants::match_continuous)) {
    ADD_FAILURE() << "no header in\n" << text;
    return text;
  }
  return text.substr(size_t(match.length(0)));
}

// Leaves the first diskette's section the only one of the data file, with no devices (their
// files are on the others): a distribution on one diskette.
void OnlyTheFirstDiskette(const SampleInstall& run) {
  const fs::path data = run.Disk(0) / "install.dat";
  std::string text = ReadHostFile(data);
  const size_t from = text.find("diskette name=Program Disk 2");
  const size_t to = text.find("message all done=");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  text.erase(from, to - from);
  std::ofstream(data, std::ios::binary) << text;
}

// The self-test's default log goes to the diskette in A:. On a set of one diskette it is kept
// there when the diskette is writable, and is no file of the set; on a set of several the test
// does not start, as the walk would take the log's diskette out.
TEST(AWritableFirstDiskette, KeepsTheSelfTestsDefaultLogOfOneDisketteAndTheOthersStayAsTheyWere) {
  struct Case {
    const char* what;
    bool oneDiskette;
    std::string keys;
    int status;
    std::string output;
    bool logKept;
  } cases[] = {
      {"a distribution on one diskette", true, "{Enter}{Enter}{Enter}", 0, kNotDoneOutput, true},
      {"a distribution on several", false, "{Enter}{Enter}", 1,
       "\n\n\n     Unable to write error logging file:\n     install.err\n     \n\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SampleInstall run;
    run.writableFirstDisk = true;
    if (c.oneDiskette) OnlyTheFirstDiskette(run);
    const auto before = Diskettes(run, false);
    const auto cBefore = TreeState(run.C());

    const std::string boxFile = run.ScreenFile("box");
    std::string keys = c.keys;
    if (c.oneDiskette)
      keys.insert(keys.size() - std::string("{Enter}").size(), "{screen " + boxFile + "}");
    const CapturedRun result = RunCapturing(run.Command(keys, {}, {"/test"}));
    EXPECT_EQ(result.status, c.status) << result.errors << run.LastScreen();
    EXPECT_EQ(result.output, c.output);
    EXPECT_FALSE(SanitizerReported(result.errors)) << result.errors;

    const fs::path log = run.Disk(0) / "INSTALL.ERR";
    std::map<std::string, std::string> first = TreeState(run.Disk(0));
    if (c.logKept) {
      ASSERT_TRUE(fs::is_regular_file(log));
      // The log is made on the diskette it tests, and the walk that lists it leaves it out.
      EXPECT_EQ(LogBody(log), "");
      EXPECT_TRUE(ScreenShows(run.Screen("box"), "No errors or warnings were generated."))
          << run.Screen("box");
      first.erase("INSTALL.ERR");
    } else {
      EXPECT_FALSE(fs::exists(log));
    }
    // The first diskette gained the log and nothing else; no stage is left on it.
    std::map<std::string, std::string> firstBefore = before[0];
    firstBefore.erase(".");
    EXPECT_EQ(first, firstBefore);
    EXPECT_EQ(Diskettes(run, false)[1], before[1]);
    EXPECT_EQ(Diskettes(run, false)[2], before[2]);
    EXPECT_EQ(TreeState(run.C()), cBefore);
  }
}

// On a write-protected diskette the default log of a set of one fails as the write it is.
TEST(AWriteProtectedOnlyDiskette, RefusesTheSelfTestsDefaultLogAndStaysAsItWas) {
  SampleInstall run;
  OnlyTheFirstDiskette(run);
  const auto before = Diskettes(run, false);
  const CapturedRun result = RunCapturing(run.Command("{Enter}{Enter}", {}, {"/test"}));
  EXPECT_EQ(result.status, 1) << result.errors << run.LastScreen();
  EXPECT_EQ(result.output,
            "\n\n\n     Unable to open error logging file:\n     install.err\n     \n\n");
  EXPECT_EQ(Diskettes(run, false), before);
}

}  // namespace
}  // namespace e2e
