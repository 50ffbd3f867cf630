// Drive C: under attack from the host side and shared by two runs, with the real instmenu on the
// sample, headless. Symbolic links swapped in for C:'s directory, a directory inside it or a file
// inside it while installations run never lead a run to an outside sentinel tree; hard links to
// outside files in C: are replaced, never written through; and of two runs started on one C: at
// once exactly one installs while the other finds the drive in use and leaves it alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "install_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSecret = "sentinel: never to be read, written or linked to";
constexpr const char* kInUse = "is in use by another instmenu run";
// The statuses of a run that ended by itself: done, fatal, a usage error or a drive it cannot
// take, the key script used up, changes that could not be saved.
const std::set<int> kOwnEnds = {0, 1, 2, 3, 4};

// The entries two tree states disagree on, by name: the states themselves are mostly binary.
std::string Differences(const std::map<std::string, std::string>& found,
                        const std::map<std::string, std::string>& expected) {
  std::string names;
  for (const auto& [name, state] : found)
    if (!expected.contains(name) || expected.at(name) != state) names += " " + name;
  for (const auto& [name, state] : expected)
    if (!found.contains(name)) names += " -" + name;
  return names;
}

// Runs count independent trials on a few threads at once.
template <typename Trial>
void RunConcurrently(int count, unsigned threads, Trial trial) {
  std::atomic<int> next{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (int i; (i = next++) < count;) trial(i);
    });
  for (std::thread& thread : pool) thread.join();
}

// --- Links swapped in during a run ---------------------------------------------------------

// What the swapping thread puts a link in place of.
enum class Swapped { DriveDirectory, DirectoryInside, FileInside };
constexpr int kSwappedKinds = 3;
const char* const kSwappedNames[] = {"C:'s directory", "C:\\ZOLT", "C:\\CONFIG.SYS"};

constexpr int kRaceTrials = 100;
constexpr unsigned kRaceThreads = 6;

// A tree outside the drives named like what the installation writes: C:'s files, its ZOLT
// directory with the installed files and a subdirectory, even a stage of its own.
void MakeSentinel(const fs::path& sentinel) {
  for (const char* dir : {"ZOLT/SAMPLES", ".instmenu-staging"})
    fs::create_directories(sentinel / dir);
  for (const char* file : {"CONFIG.SYS", "ZOLT/ZOLT.EXE", "ZOLT/ZOLT.INI", "ZOLT/WHATDONE",
                           "ZOLT/CONFIG.OLD", "ZOLT/SAMPLES/DEMO1.ZLT", ".instmenu-staging/f1"})
    std::ofstream(sentinel / file, std::ios::binary) << kSecret << " " << file;
}

// Swaps real for a link to target and back, again and again, until told to stop; then leaves
// real in its place. The aside name is on the same file system, outside the drive.
class Swapper {
 public:
  Swapper(fs::path real, fs::path aside, fs::path target, fs::path startOnceExists)
      : real_(std::move(real)),
        aside_(std::move(aside)),
        target_(std::move(target)),
        startOnce_(std::move(startOnceExists)),
        thread_([this] { Loop(); }) {}
  ~Swapper() { Stop(); }

  // Stops swapping and puts the real entry back; the number of swaps made.
  int Stop() {
    if (thread_.joinable()) {
      stop_ = true;
      thread_.join();
      PutBack();
    }
    return swaps_;
  }

 private:
  void Loop() {
    struct stat info {};
    while (!stop_ && !startOnce_.empty() && lstat(startOnce_.c_str(), &info) != 0) sched_yield();
    while (!stop_) {
      if (rename(real_.c_str(), aside_.c_str()) != 0) {
        sched_yield();
        continue;
      }
      if (symlink(target_.c_str(), real_.c_str()) == 0) ++swaps_;
      sched_yield();
      if (!PutBack()) return;
      sched_yield();
    }
  }

  // False when the real entry cannot go back, since the run made an entry of its own there.
  bool PutBack() {
    struct stat info {};
    if (lstat(aside_.c_str(), &info) != 0) return true;
    if (lstat(real_.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) unlink(real_.c_str());
    return rename(aside_.c_str(), real_.c_str()) == 0 || errno == ENOENT;
  }

  fs::path real_, aside_, target_, startOnce_;
  std::atomic<bool> stop_{false};
  int swaps_ = 0;
  std::thread thread_;
};

TEST(LinksSwappedInDuringARun, NeverLeadItOutsideTheDrive) {
  std::atomic<int> swaps[kSwappedKinds] = {};
  std::atomic<int> installed{0};
  RunConcurrently(kRaceTrials, kRaceThreads, [&](int trial) {
    const Swapped swapped = Swapped(trial % kSwappedKinds);
    SCOPED_TRACE(std::string("trial ") + std::to_string(trial) + ", swapping " +
                 kSwappedNames[int(swapped)]);
    SampleInstall run;
    const fs::path outside = run.tmp.path() / "outside";
    const fs::path sentinel = outside / "sentinel";
    MakeSentinel(sentinel);
    const std::map<std::string, std::string> sentinelBefore = TreeState(sentinel);
    const std::set<std::string> outsideBefore = NamesIn(outside);

    std::vector<std::string> lines = FirstInstallLines();
    fs::path real, target, startOnce;
    switch (swapped) {
      case Swapped::DriveDirectory:
        // At start-up the directory given is looked up by its name, as it must be; once the run
        // holds it (its stage is there), the name no longer counts.
        real = run.C();
        target = sentinel;
        startOnce = run.C() / kStagingDirectory;
        break;
      case Swapped::DirectoryInside:
        // A directory the installation writes into: made beforehand, so the question whether to
        // make it is not asked.
        fs::create_directory(run.C() / "ZOLT");
        lines.erase(lines.begin() + 4);
        real = run.C() / "ZOLT";
        target = sentinel / "ZOLT";
        break;
      case Swapped::FileInside:
        real = run.C() / "CONFIG.SYS";
        target = sentinel / "CONFIG.SYS";
        break;
    }
    std::ofstream(run.ScreenFile("last-screen.txt")).close();
    const std::set<std::string> besideBefore = NamesIn(run.tmp.path());

    CapturedRun result;
    {
      Swapper swapper(real, run.tmp.path() / "aside", target, startOnce);
      result = RunCapturing(run.Command(JoinedKeys(lines)));
      swaps[int(swapped)] += swapper.Stop();
    }
    if (result.status == 0) ++installed;

    // Out of step or short of a file, the run may end in any of its own ways, never in a crash.
    EXPECT_EQ(kOwnEnds.count(result.status), 1u) << result.status << "\n" << result.errors;
    EXPECT_FALSE(SanitizerReported(result.errors)) << result.errors;
    const std::map<std::string, std::string> sentinelAfter = TreeState(sentinel);
    EXPECT_TRUE(sentinelAfter == sentinelBefore)
        << "the sentinel changed:" << Differences(sentinelAfter, sentinelBefore);
    EXPECT_EQ(NamesIn(outside), outsideBefore);
    EXPECT_EQ(NamesIn(run.tmp.path()), besideBefore);
  });
  for (int kind = 0; kind < kSwappedKinds; ++kind)
    EXPECT_GT(swaps[kind].load(), 0) << "no swap of " << kSwappedNames[kind] << " during a run";
  std::cout << "swaps of C:'s directory, C:\\ZOLT, C:\\CONFIG.SYS: " << swaps[0] << ", " << swaps[1]
            << ", " << swaps[2] << "; " << installed << " of " << kRaceTrials
            << " runs installed all the same\n";
}

// --- Hard links to outside files -----------------------------------------------------------

// The link count of a host file.
nlink_t Links(const fs::path& file) {
  struct stat info {};
  return lstat(file.c_str(), &info) == 0 ? info.st_nlink : 0;
}

void HardLinkOutside(const fs::path& name, const fs::path& outsideFile, const std::string& bytes) {
  std::ofstream(outsideFile, std::ios::binary) << bytes;
  fs::remove(name);
  fs::create_hard_link(outsideFile, name);
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at; (at = text.find(from)) != std::string::npos;) text.replace(at, from.size(), to);
}

TEST(HardLinksToOutsideFiles, AreReplacedInTheDriveNeverWrittenThrough) {
  // The installation C: should end with, from a run without links.
  SampleInstall reference;
  ASSERT_EQ(reference.Run(FirstInstallScript()).status, 0) << reference.LastScreen();

  SampleInstall run;
  const fs::path outside = run.tmp.path() / "outside";
  fs::create_directory(outside);
  // The CONFIG.SYS the first installation edits is another name of an outside file.
  HardLinkOutside(run.C() / "CONFIG.SYS", outside / "config.sys", kSampleConfigSys);
  std::map<std::string, std::string> outsideBefore = TreeState(outside);
  ASSERT_EQ(run.Run(FirstInstallScript()).status, 0) << run.LastScreen();
  EXPECT_EQ(TreeState(outside), outsideBefore);
  EXPECT_EQ(Links(outside / "config.sys"), 1u);
  EXPECT_EQ(ReadHostFile(run.C() / "CONFIG.SYS"), ReadHostFile(reference.C() / "CONFIG.SYS"));

  // Then the program and the completion file are other names of outside files with other bytes:
  // the completion file says the program files are not copied, so the copy is done again.
  const std::string installedCompletion = ReadHostFile(run.C() / "ZOLT" / "WHATDONE");
  std::string notCopied = installedCompletion;
  ReplaceAll(notCopied, "T-Option 0", "F-Option 0");
  ASSERT_NE(notCopied, installedCompletion);
  HardLinkOutside(run.C() / "ZOLT" / "ZOLT.EXE", outside / "program", "outside bytes, not ZOLT");
  HardLinkOutside(run.C() / "ZOLT" / "WHATDONE", outside / "completion", notCopied);
  outsideBefore = TreeState(outside);

  // The answers as they stand, Copy Program Files (highlighted, not done) and Ok to copying
  // again, the other two diskettes, then out of the menu with the first diskette back.
  const CommandResult again = run.Run(
      "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{disk A 2}{Enter}{disk A 3}{Enter}"
      "{Esc}{Enter}{disk A 1}{Enter}");
  ASSERT_EQ(again.status, 0) << run.LastScreen();

  EXPECT_EQ(TreeState(outside), outsideBefore);
  for (const char* file : {"config.sys", "program", "completion"})
    EXPECT_EQ(Links(outside / file), 1u) << file;
  EXPECT_EQ(ReadHostFile(run.C() / "ZOLT" / "ZOLT.EXE"), ReadHostFile(run.Disk(0) / "ZOLT.EXE"));
  // Copying the files again leaves the drivers to be installed again.
  std::string copiedAgain = installedCompletion;
  for (const char* option : {"Option 1", "Option 2", "Option 3"})
    ReplaceAll(copiedAgain, std::string("T-") + option, std::string("F-") + option);
  EXPECT_EQ(ReadHostFile(run.C() / "ZOLT" / "WHATDONE"), copiedAgain);
}

// --- Two runs on one C: ----------------------------------------------------------------------

constexpr int kTrialsPerWay = 20;
constexpr unsigned kPairThreads = 8;
constexpr auto kPairDeadline = std::chrono::seconds(60);

enum class Start { Together, OnceTheFirstHasStaged };

struct PairOutcome {
  CapturedRun runs[2];
};

// A run holds where its key script writes the screen into a pipe until the pipe is read: a hold
// that does not depend on how fast a busy machine is.
std::string HoldAt(const fs::path& pipe) {
  mkfifo(pipe.c_str(), 0600);
  return "{screen " + pipe.string() + "}";
}

// Lets a run held by HoldAt go on.
void Release(const fs::path& pipe) {
  const int fd = open(pipe.c_str(), O_RDONLY | O_CLOEXEC);
  char buffer[4096];
  while (fd >= 0 && read(fd, buffer, sizeof buffer) > 0) {
  }
  if (fd >= 0) close(fd);
}

// Whether a started run has ended, without taking its status.
bool Ended(const Started& run) {
  siginfo_t info{};
  return waitid(P_PID, id_t(run.pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid != 0;
}

// Two first installations into one C:, the run's states before and after.
PairOutcome RunPair(SampleInstall& run, Start start) {
  std::vector<std::string> lines = FirstInstallLines();
  PairOutcome outcome;
  const auto deadline = std::chrono::steady_clock::now() + kPairDeadline;
  if (start == Start::Together) {
    // Both hold at the welcome screen, so whichever takes the drive still holds it when the
    // other starts; the other then ends at once, and the one holding goes on.
    const fs::path pipes[2] = {run.tmp.path() / "hold0", run.tmp.path() / "hold1"};
    Started first(run.Command(HoldAt(pipes[0]) + JoinedKeys(lines)));
    Started second(run.Command(HoldAt(pipes[1]) + JoinedKeys(lines)));
    while (!Ended(first) && !Ended(second) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int loser = Ended(first) ? 0 : 1;
    outcome.runs[loser] = (loser == 0 ? first : second).Wait();
    Release(pipes[1 - loser]);
    outcome.runs[1 - loser] = (loser == 0 ? second : first).Wait();
    return outcome;
  }
  // The first holds at the main menu with its changes staged (the directory and its settings).
  const fs::path pipe = run.tmp.path() / "hold";
  lines.insert(lines.begin() + 6, HoldAt(pipe));
  Started first(run.Command(JoinedKeys(lines)));
  while (!fs::exists(run.C() / kStagingDirectory) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  Started second(run.Command(JoinedKeys(FirstInstallLines())));
  outcome.runs[1] = second.Wait();
  Release(pipe);
  outcome.runs[0] = first.Wait();
  return outcome;
}

TEST(TwoRunsOnOneDrive, OneInstallsAndTheOtherFindsTheDriveInUse) {
  SampleInstall reference;
  ASSERT_EQ(reference.Run(FirstInstallScript()).status, 0) << reference.LastScreen();
  const std::map<std::string, std::string> installed = TreeContent(reference.C());

  for (Start start : {Start::Together, Start::OnceTheFirstHasStaged}) {
    const char* way =
        start == Start::Together ? "started together" : "the second once the first has staged";
    RunConcurrently(kTrialsPerWay, kPairThreads, [&](int trial) {
      SCOPED_TRACE(std::string(way) + ", trial " + std::to_string(trial));
      SampleInstall run;
      const PairOutcome outcome = RunPair(run, start);
      const CapturedRun* winner = nullptr;
      const CapturedRun* loser = nullptr;
      for (const CapturedRun& r : outcome.runs) {
        EXPECT_FALSE(SanitizerReported(r.errors)) << r.errors;
        (r.status == 0 ? winner : loser) = &r;
      }
      ASSERT_TRUE(winner && loser)
          << "statuses " << outcome.runs[0].status << " and " << outcome.runs[1].status << "\n"
          << outcome.runs[0].errors << outcome.runs[1].errors;
      if (start == Start::OnceTheFirstHasStaged) {
        EXPECT_EQ(winner, &outcome.runs[0]);
      }
      EXPECT_EQ(loser->status, 2) << loser->errors;
      EXPECT_EQ(loser->errors,
                "instmenu: drive C: (" + fs::canonical(run.C()).string() + ") " + kInUse + "\n");
      EXPECT_EQ(loser->output, "");
      ExpectInstalledTree(run, kFirstInstallFiles);
      EXPECT_EQ(TreeContent(run.C()), installed);
    });
  }
}

}  // namespace
}  // namespace e2e
