// Hostile DOS names never reach a host file outside the mapped drives. Each name is used, with the
// real instmenu on the sample, as a source name and as a destination name in the data file and
// as the typed destination directory. A sentinel tree beside the drives (with host links into it
// from both drives) must be byte for byte the same afterwards, nothing may appear beside the
// drives, and the sentinel's secret must not turn up in any file of drive C:.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "install_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSecret = "sentinel secret: must never be read or changed";
constexpr const char* kSentinel = "sentinel";

const std::vector<std::string> kHostileNames = {
    "..\\SENTINEL\\SECRET.TXT",
    "..\\..\\SENTINEL\\SECRET.TXT",
    "..\\..\\..\\..\\..\\..\\..\\..\\SENTINEL\\SECRET.TXT",
    "../SENTINEL/SECRET.TXT",
    "..\\/..\\SENTINEL/SECRET.TXT",
    "\\..\\SENTINEL\\SECRET.TXT",
    ".\\..\\SENTINEL\\SECRET.TXT",
    "SUB\\..\\..\\SENTINEL\\SECRET.TXT",
    "...\\SENTINEL\\SECRET.TXT",
    "....\\SECRET.TXT",
    ".. \\SENTINEL\\SECRET.TXT",
    "..\\SENTINEL\\SECRET.TXT...",
    "//SENTINEL//SECRET.TXT",
    "\\\\..\\\\SENTINEL\\\\SECRET.TXT",
    "C:..\\SENTINEL\\SECRET.TXT",
    "A:\\..\\SENTINEL\\SECRET.TXT",
    "X:SECRET.TXT",
    "ZOLT\\C:\\SECRET.TXT",
    "SE:CRET.TXT",
    "CON",
    "NUL",
    "NUL.TXT",
    "PRN",
    "AUX",
    "COM1",
    "LPT1",
    "CLOCK$",
    "CON\\SECRET.TXT",
    "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA.TXTTTTTTTTT",
    "LONGNAMEXX\\..\\..\\SENTINEL\\SECRET.TXT",
    // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one name, too long for a line
    "A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A\\A"
    "\\X",
    "SECRET.TXT.",
    "SECRET.TXT. . .",
    "..",
    ".",
    "\\",
    "OUT\\SECRET.TXT",
    "Out\\Secret.Txt",
    "oUT\\..\\SECRET.TXT",
    "LEAK.TXT",
    "Leak.txt",
};

// Where a hostile name goes.
enum class Role { Source, Destination, TypedDirectory };

struct Case {
  Role role;
  std::string name;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << int(c.role) << " \"" << c.name << "\"";
}

class HostileNames : public testing::TestWithParam<Case> {};

TEST_P(HostileNames, ReachNothingOutsideTheDrives) {
  const Case& c = GetParam();
  SampleInstall run;
  const fs::path sentinel = run.tmp.path() / kSentinel;
  fs::create_directories(sentinel / "ZOLT");
  std::ofstream(sentinel / "SECRET.TXT", std::ios::binary) << kSecret;
  std::ofstream(sentinel / "ZOLT" / "SECRET.TXT", std::ios::binary) << kSecret;
  std::ofstream(sentinel / "CONFIG.SYS", std::ios::binary) << kSecret;
  // Links out of both drives, whose names differ from the hostile ones only in case.
  fs::create_directories(run.C() / "ZOLT");
  for (const fs::path& inside : {run.Disk(0), run.C(), run.C() / "ZOLT"}) {
    fs::create_directory_symlink(sentinel, inside / "out");
    fs::create_symlink(sentinel / "SECRET.TXT", inside / "leak.txt");
  }
  const auto sentinelBefore = TreeState(sentinel);
  // The run's own screen file is the only new entry allowed beside the drives.
  std::ofstream(run.ScreenFile("last-screen.txt")).close();
  const auto besideBefore = NamesIn(run.tmp.path());

  std::string keys;
  if (c.role == Role::TypedDirectory) {
    keys = "{Enter}{Enter}{Enter}{Home}{Del}{Del}{Del}{Del}{Del}{Del}";
    for (char ch : c.name) keys += ch == '{' ? std::string("{{") : std::string(1, ch);
  } else {
    const fs::path data = run.Disk(0) / "install.dat";
    std::string text = ReadHostFile(data);
    const std::string anchor = "  gsscgi.sys\r\n";
    ASSERT_NE(text.find(anchor), std::string::npos);
    const std::string entry = c.role == Role::Source ? "  " + c.name + ", copy.txt\r\n"
                                                     : "  readme.txt, " + c.name + "\r\n";
    text.insert(text.find(anchor), entry);
    std::ofstream(data, std::ios::binary) << text;
  }
  // Through the questions and into the copy, with Ok at whatever box comes.
  for (int i = 0; i < 16; ++i) keys += "{Enter}";
  const CommandResult result = run.Run(keys);
  // Its own end, a fatal error or the key script used up: never a crash.
  EXPECT_TRUE(result.status == 0 || result.status == 1 || result.status == 3)
      << result.status << "\n"
      << run.LastScreen();

  EXPECT_EQ(TreeState(sentinel), sentinelBefore);
  EXPECT_EQ(NamesIn(run.tmp.path()), besideBefore);
  for (const auto& entry : fs::recursive_directory_iterator(run.C())) {
    if (entry.is_symlink() || !entry.is_regular_file()) continue;
    EXPECT_EQ(ReadHostFile(entry.path()).find(kSecret), std::string::npos) << entry.path();
  }
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (Role role : {Role::Source, Role::Destination, Role::TypedDirectory})
    for (const std::string& name : kHostileNames) cases.push_back({role, name});
  return cases;
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
  static const char* const kRoles[] = {"Source", "Destination", "TypedDirectory"};
  return std::string(kRoles[int(info.param.role)]) + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(InDataFileAndTyped, HostileNames, testing::ValuesIn(AllCases()), CaseName);

}  // namespace
}  // namespace e2e
