// The CONFIG.SYS step with the real instmenu, headless: a CONFIG.SYS of one line of megabytes
// goes through the step whole.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "install_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// To the main menu (Ok for the directory question and the confirmation), then the display task
// with the highlighted VGA, its files from the Device Driver Disk and Program Disk 1 back.
constexpr const char* kToTheDisplay =
    "{Enter}{Enter}{Enter}{Enter}oo{Down}{Down}{Enter}{Enter}{disk A 3}{Enter}{disk A 1}";
// Ok for the question and for every box after it (Ok is no key in the main menu), then out.
constexpr const char* kOkThenLeave = "oooo{Esc}o";

fs::path InZolt(const SampleInstall& run, const char* name) {
  return run.C() / "ZOLT" / name;
}

TEST(LongConfigSysLine, MegabytesOnOneLineGoThroughTheStepWhole) {
  // One line of 6 MB. Joined piece by piece at a cost that grew with the square of its length,
  // it kept the step busy for some 10 s; its cost now grows with its length.
  const std::string line = "REM " + std::string(6'000'000, 'X');
  const std::string original = "FILES=30\r\n" + line + "\r\nDEVICE=C:\\GSS\\GSSCGI.SYS /T\r\n";
  SampleInstall run;
  std::ofstream(run.C() / "CONFIG.SYS", std::ios::binary) << original;
  const auto start = std::chrono::steady_clock::now();
  const CommandResult result = run.Run(std::string(kToTheDisplay) + kOkThenLeave);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(result.status, 0) << run.LastScreen();
  EXPECT_LT(took.count(), 6.0);
  std::string lowered = line;
  for (char& c : lowered) c = char(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_TRUE(ReadHostFile(run.C() / "CONFIG.SYS") ==
              "files=30\r\n" + lowered + "\r\nDEVICE=C:\\ZOLT\\cgistub.sys\r\n");
  EXPECT_TRUE(ReadHostFile(InZolt(run, "CONFIG.OLD")) == original);
}

}  // namespace
}  // namespace e2e
