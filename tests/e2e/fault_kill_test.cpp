// SIGKILL at every host change of a first installation, with the real instmenu on the sample,
// headless. strace counts the host calls that change files (writes, renames, deletions, new
// directories, truncations) in an unbroken run, then kills a run just before each one of them in
// turn. Whatever the moment, no name the user can see holds a torn file, and the next start puts
// drive C: back to one of the two whole states: as before the run, or as the unbroken run left
// it. From the first, the installation can simply be run again.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "install_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The host calls that change a drive: file data, names, directories and sizes.
const std::vector<std::string> kChangingCalls = {"write",    "pwrite64", "renameat", "renameat2",
                                                 "unlinkat", "mkdirat",  "ftruncate"};
// LeakSanitizer cannot run under ptrace.
constexpr const char* kTracedSanitizer = "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1";
constexpr int kKilled = 128 + SIGKILL;
constexpr int kKeysUsedUp = 3;
constexpr int kNotSaved = 4;
constexpr const char* kFinishedLine = "finished saving the changes of an interrupted run";
constexpr const char* kDroppedLine = "dropped the unsaved changes of an interrupted run";
constexpr unsigned kMaxThreads = 12;

bool StraceAvailable() {
  return RunCapturing({"strace", "-V"}).status == 0;
}

std::vector<std::string> Traced(const std::vector<std::string>& straceOptions,
                                const std::vector<std::string>& command) {
  std::vector<std::string> argv = {"env", kTracedSanitizer, "strace", "-f", "-qq"};
  argv.insert(argv.end(), straceOptions.begin(), straceOptions.end());
  argv.insert(argv.end(), command.begin(), command.end());
  return argv;
}

// How often each call was made in a trace, by its name: the most any one thread made, since
// strace counts a call's occurrences for its injections thread by thread. A kill at the n-th
// then comes at whichever thread makes its n-th first.
std::map<std::string, int> CallCounts(const std::string& trace) {
  std::map<std::pair<std::string, std::string>, int> byThread;
  static const std::regex call("^(\\d+) +([a-z0-9_]+)\\(");
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_search(line, match, call)) ++byThread[{match[2], match[1]}];
  }
  std::map<std::string, int> counts;
  for (const auto& [callAndThread, count] : byThread)
    counts[callAndThread.first] = std::max(counts[callAndThread.first], count);
  return counts;
}

struct KillPoint {
  std::string call;
  int occurrence;
};

std::string Describe(const KillPoint& point) {
  return point.call + " #" + std::to_string(point.occurrence);
}

// The regular files of a tree outside the stage, with their bytes.
std::map<std::string, std::string> VisibleFiles(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& [name, state] : TreeContent(dir))
    if (name.rfind(kStagingDirectory, 0) != 0 && state.rfind("file ", 0) == 0) files[name] = state;
  return files;
}

// What one kill showed, checked in the thread that made it and reported from the main one.
struct Outcome {
  KillPoint point;
  bool killed = false;
  bool recoveredToBefore = false;
  std::vector<std::string> failures;
};

// An installation whose commit is one rename: one diskette, and a new directory on an empty C:
// is all it makes. Its small files are enough for the stage to write most of them from a thread
// of its own.
constexpr int kNewDirectoryFiles = 80;
std::string NewDirectoryFile(int i) {
  return std::string(size_t(1000 + 150 * i), char('a' + i % 26));
}

class NewDirectoryInstall {
 public:
  NewDirectoryInstall() {
    fs::create_directories(Disk());
    fs::create_directories(C());
    std::string listed;
    for (int i = 1; i <= kNewDirectoryFiles; ++i) {
      const std::string name = "FILE" + std::to_string(i) + ".DAT";
      std::ofstream(Disk() / name, std::ios::binary) << NewDirectoryFile(i);
      listed += "  " + name + "\r\n";
    }
    fs::copy_file(fs::path(SAMPLE_DIR) / "disk1" / "INSTMENU.EXE", Disk() / "INSTMENU.EXE");
    std::ofstream(Disk() / "install.dat", std::ios::binary)
        << "Vorlan Installation Data File V2.00\r\nProgram Name=NEWDIR\r\n"
           "ini file=newdir.ini\r\ndefault source=a\r\ndefault destination=c\r\n"
           "default destination type=hard disk\r\ndefault directory=\\newdir\r\n"
           "diskette name=New Directory Disk\r\nvolume label=NEWDIR1\r\nrequired files=\r\n{\r\n"
        << listed << "}\r\n";
  }

  fs::path Disk() const { return tmp.path() / "disk"; }
  fs::path C() const { return tmp.path() / "c"; }
  std::vector<std::string> Command(const std::string& keys) const {
    return {INSTMENU_PATH, "-A", "NEWDIR1=" + Disk().string(), "-C", C().string(), "--headless",
            "--keys",      keys};
  }
  // Every answer as offered, then the way out.
  static std::string Script() {
    return "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Esc}{Enter}{disk A 1}{Enter}";
  }

  testsupport::TempDir tmp;
};

// The sample's first installation, for the same checks.
struct SampleFirstInstall : SampleInstall {
  static std::string Script() { return FirstInstallScript(); }
};

template <class Run>
void CheckKill(const KillPoint& point, const std::map<std::string, std::string>& before,
               const std::map<std::string, std::string>& installed, Outcome& outcome) {
  auto fail = [&](const std::string& what) { outcome.failures.push_back(what); };
  Run run;
  if (TreeContent(run.C()) != before) fail("the fresh C: differs from the reference's");

  const CapturedRun killed = RunCapturing(
      Traced({"-o", "/dev/null", "-e", "trace=" + point.call, "-e",
              "inject=" + point.call + ":signal=KILL:when=" + std::to_string(point.occurrence)},
             run.Command(Run::Script())));
  outcome.killed = killed.status == kKilled;
  // A point past the run's last such call lets it end as the unbroken run did.
  if (killed.status != kKilled && killed.status != 0)
    fail("the killed run ended with status " + std::to_string(killed.status) + "\n" +
         killed.errors);

  // No name holds anything but one of its two whole states.
  const std::map<std::string, std::string> left = VisibleFiles(run.C());
  for (const auto& [name, state] : left) {
    const auto was = before.find(name);
    const auto will = installed.find(name);
    if (!(was != before.end() && was->second == state) &&
        !(will != installed.end() && will->second == state))
      fail("torn or stray file after the kill: " + name);
  }
  if (before.contains("CONFIG.SYS") && !fs::is_regular_file(run.C() / "CONFIG.SYS"))
    fail("no CONFIG.SYS after the kill");

  // The next start recovers before the program runs; it needs a key at once and saves nothing.
  const CapturedRun next = RunCapturing(run.Command(""));
  if (next.status != kKeysUsedUp)
    fail("the next start ended with status " + std::to_string(next.status) + "\n" + next.errors);
  const std::map<std::string, std::string> recovered = TreeContent(run.C());
  const bool isBefore = recovered == before;
  const bool isInstalled = recovered == installed;
  if (!isBefore && !isInstalled) {
    std::string names;
    for (const auto& [name, state] : recovered) names += "\n  " + name;
    fail("C: after recovery is neither as before nor as installed:" + names);
  }
  if (fs::exists(run.C() / kStagingDirectory)) fail("a stage is left after recovery");
  // The recovery says what it did, and did what it says.
  const bool finished = next.errors.find(kFinishedLine) != std::string::npos;
  const bool dropped = next.errors.find(kDroppedLine) != std::string::npos;
  if (finished && !isInstalled)
    fail("recovery said it finished the commit, but C: is not installed");
  if (dropped && !isBefore) fail("recovery said it dropped the changes, but C: is not as before");
  if (finished && dropped) fail("recovery said it both finished and dropped");
  if (SanitizerReported(next.errors)) fail("sanitizer report in the next start:\n" + next.errors);

  outcome.recoveredToBefore = isBefore && !isInstalled;
  if (!outcome.recoveredToBefore) return;
  // Nothing of the broken run stands in the way of doing it again.
  const CapturedRun again = RunCapturing(run.Command(Run::Script()));
  if (again.status != 0)
    fail("the installation run again ended with status " + std::to_string(again.status));
  if (TreeContent(run.C()) != installed) fail("the installation run again left another tree");
}

// Kills an installation run at each of the host calls that change a drive in an unbroken run of
// it, and checks every outcome; reference: the unbroken run, checked by the caller once made.
template <class Run>
void KillAtEveryChange(const std::function<void(const Run&)>& checkInstalled) {
  // The unbroken run: the reference states and the calls to kill at.
  Run reference;
  const std::map<std::string, std::string> before = TreeContent(reference.C());
  const fs::path trace = reference.tmp.path() / "trace";
  std::string calls = "trace=";
  for (const std::string& call : kChangingCalls) calls += (calls.back() == '=' ? "" : ",") + call;
  const CapturedRun unbroken =
      RunCapturing(Traced({"-o", trace.string(), "-e", calls}, reference.Command(Run::Script())));
  ASSERT_EQ(unbroken.status, 0) << unbroken.errors;
  checkInstalled(reference);
  const std::map<std::string, std::string> installed = TreeContent(reference.C());

  const std::map<std::string, int> counts = CallCounts(ReadHostFile(trace));
  std::vector<KillPoint> points;
  for (const auto& [call, count] : counts)
    for (int n = 1; n <= count; ++n) points.push_back({call, n});
  // Renames and new directories are the commit itself: without them the test would miss it.
  ASSERT_GT(counts.count("renameat") + counts.count("renameat2"), 0u);
  ASSERT_GT(counts.count("mkdirat"), 0u);

  std::vector<Outcome> outcomes(points.size());
  std::atomic<size_t> next{0};
  std::vector<std::thread> threads;
  const unsigned threadCount =
      std::max(1u, std::min(kMaxThreads, std::thread::hardware_concurrency()));
  for (unsigned t = 0; t < threadCount; ++t)
    threads.emplace_back([&] {
      for (size_t i; (i = next++) < points.size();) {
        outcomes[i].point = points[i];
        CheckKill<Run>(points[i], before, installed, outcomes[i]);
      }
    });
  for (std::thread& thread : threads) thread.join();

  size_t killed = 0, toBefore = 0;
  for (const Outcome& outcome : outcomes) {
    killed += outcome.killed;
    toBefore += outcome.recoveredToBefore;
    for (const std::string& failure : outcome.failures)
      ADD_FAILURE() << "kill at " << Describe(outcome.point) << ": " << failure;
  }
  // The run is the same every time, so each counted call is reached again; a run never killed
  // would make every check above vacuous.
  EXPECT_EQ(killed, points.size());
  EXPECT_GT(toBefore, 0u);
  EXPECT_LT(toBefore, points.size());
  std::cout << "kill points: " << points.size() << " (" << killed << " killed; " << toBefore
            << " recovered to the state before the run, " << points.size() - toBefore
            << " to the installed one)\n";
  ::testing::Test::RecordProperty("kill_points", int(points.size()));
}

TEST(KillAtEveryHostChange, LeavesNoTornNameAndTheNextStartRecoversOneWholeState) {
  if (!StraceAvailable()) GTEST_SKIP() << "strace is not installed";
  KillAtEveryChange<SampleFirstInstall>([](const SampleFirstInstall& reference) {
    ExpectInstalledTree(reference, kFirstInstallFiles);
  });
}

// A commit of one rename keeps no record: the rename alone takes C: from one state to the other.
TEST(KillAtEveryHostChange, OfAnInstallationThatOnlyMakesADirectoryToo) {
  if (!StraceAvailable()) GTEST_SKIP() << "strace is not installed";
  KillAtEveryChange<NewDirectoryInstall>([](const NewDirectoryInstall& reference) {
    for (int i = 1; i <= kNewDirectoryFiles; ++i)
      EXPECT_EQ(ReadHostFile(reference.C() / "NEWDIR" / ("FILE" + std::to_string(i) + ".DAT")),
                NewDirectoryFile(i));
  });
}

// The sync after a commit's one rename fails (EIO, injected): the run says its changes are in
// place but perhaps not on the disk, never that the drive is as it was, and the next start has
// nothing left to recover.
TEST(KillAtEveryHostChange, AFailedSyncAfterTheOneRenameIsToldAsItIs) {
  if (!StraceAvailable()) GTEST_SKIP() << "strace is not installed";
  NewDirectoryInstall run;
  const CapturedRun failed = RunCapturing(
      Traced({"-o", "/dev/null", "-e", "trace=fsync", "-e", "inject=fsync:error=EIO:when=1"},
             run.Command(NewDirectoryInstall::Script())));
  EXPECT_EQ(failed.status, kNotSaved) << failed.errors;
  EXPECT_NE(failed.errors.find("they are in place but may not be on the disk yet"),
            std::string::npos)
      << failed.errors;
  EXPECT_EQ(failed.errors.find("as it was before the run"), std::string::npos) << failed.errors;
  std::string names;
  for (const auto& [name, state] : TreeContent(run.C())) names += " " + name;
  EXPECT_EQ(ReadHostFile(run.C() / "NEWDIR" / "FILE1.DAT"), NewDirectoryFile(1)) << names;
  const CapturedRun next = RunCapturing(run.Command(""));
  EXPECT_EQ(next.status, kKeysUsedUp) << next.errors;
  EXPECT_EQ(next.errors.find(kDroppedLine), std::string::npos) << next.errors;
  EXPECT_FALSE(fs::exists(run.C() / kStagingDirectory));
}

}  // namespace
}  // namespace e2e
