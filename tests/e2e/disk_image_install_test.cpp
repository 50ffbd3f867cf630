// The real instmenu, headless, writing into FAT images: a whole installation of the sample into a
// 32 MB partitioned hard-disk image as drive C:, read back with the Debian tools alone (fsck.fat,
// mtools), then a second run that resumes from it; the self-test's default log on a writable
// first diskette image; and SIGKILL at twenty moments of an installation into an image, the
// commit's among them, after which the next start leaves the image as before the run or as an
// unbroken run leaves it, and clean.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "install_fixture.h"
#include "support/disk_image_builder.h"
#include "support/fat_image_builder.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using testsupport::DiskImage;

constexpr uint32_t kDiskKilobytes = 32 * 1024;
constexpr const char* kJournalSuffix = ".instmenu-journal";
constexpr int kKilled = 128 + SIGKILL;
constexpr int kKeysUsedUp = 3;
constexpr const char* kFinishedLine = "finished saving the changes of an interrupted run";
constexpr const char* kDroppedLine = "dropped the unsaved changes of an interrupted run";

// A 32 MB disk partitioned by sfdisk, its partition formatted by mkfs.fat, holding the CONFIG.SYS
// the sample expects.
DiskImage SampleDisk(const fs::path& path) {
  DiskImage disk =
      testsupport::MakeDiskImage(path, testsupport::DiskLayout::Partitioned, kDiskKilobytes);
  testsupport::AddToDiskImage(disk, "CONFIG.SYS", kSampleConfigSys);
  return disk;
}

// The run's command line with the image as drive C:.
std::vector<std::string> OnImage(std::vector<std::string> argv, const std::string& disk) {
  auto c = std::find(argv.begin(), argv.end(), "-C");
  *(c + 1) = disk;
  return argv;
}

// A file of the image as mcopy -m gives it: its bytes, and its DOS time as the host file's.
struct Copied {
  std::string bytes;
  int64_t time = -1;
  bool found = false;
};

Copied CopyOut(const DiskImage& disk, const std::string& dosPath, const fs::path& scratch) {
  std::error_code error;
  fs::remove(scratch, error);
  std::string output;
  Copied copied;
  if (testsupport::RunToolStatus({"mcopy", "-n", "-m", "-i", testsupport::MtoolsImage(disk),
                                  "::" + dosPath, scratch.string()},
                                 output) != 0)
    return copied;
  copied.found = true;
  copied.bytes = ReadHostFile(scratch);
  copied.time = ModificationTime(scratch);
  return copied;
}

// Every file of the image by its path (upper case, '/' between the names), from mdir.
std::vector<std::string> ImageFiles(const DiskImage& disk) {
  std::string output;
  testsupport::RunToolStatus({"mdir", "-/", "-b", "-i", testsupport::MtoolsImage(disk), "::"},
                             output);
  std::vector<std::string> files;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("::/", 0) != 0 || line.back() == '/') continue;
    files.push_back(line.substr(3));
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(DiskImageInstall, IntoAPartitionedImageReadBackByTheDebianToolsAndResumedFrom) {
  SampleInstall run;
  const DiskImage disk = SampleDisk(run.tmp.path() / "c.img");
  const uintmax_t size = fs::file_size(disk.path);
  // The same installation into a directory is the reference for the files it writes itself.
  SampleInstall reference;
  const CommandResult referenceResult = reference.Run(FirstInstallScript());
  ASSERT_EQ(referenceResult.status, 0) << reference.LastScreen();

  const CapturedRun result =
      RunCapturing(OnImage(run.Command(FirstInstallScript()), disk.path.string()));
  ASSERT_EQ(result.status, 0) << result.errors << run.LastScreen();
  EXPECT_EQ(result.output, referenceResult.output);
  EXPECT_FALSE(SanitizerReported(result.errors)) << result.errors;
  EXPECT_EQ(fs::file_size(disk.path), size);
  EXPECT_FALSE(fs::exists(disk.path.string() + kJournalSuffix));
  EXPECT_EQ(testsupport::FsckProblems(disk), "");

  const fs::path scratch = run.tmp.path() / "copied";
  std::vector<std::string> expected;
  for (const Installed& f : kFirstInstallFiles) {
    const std::string name = "ZOLT/" + std::string(f.dest);
    expected.push_back(name);
    const Copied copied = CopyOut(disk, name, scratch);
    ASSERT_TRUE(copied.found) << name;
    const fs::path source = run.Disk(f.disk) / f.source;
    EXPECT_TRUE(copied.bytes == ReadHostFile(source)) << name;
    // DOS keeps times in two-second steps.
    EXPECT_EQ(copied.time, ModificationTime(source) / 2 * 2) << name;
  }
  for (const char* made : kMadeFiles) {
    expected.push_back(made);
    const Copied copied = CopyOut(disk, made, scratch);
    ASSERT_TRUE(copied.found) << made;
    EXPECT_EQ(copied.bytes, ReadHostFile(reference.C() / made)) << made;
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ImageFiles(disk), expected);

  // A second run starts where the first ended: every task is done.
  const std::string menu = run.ScreenFile("menu.txt");
  const CapturedRun second =
      RunCapturing(OnImage(run.Command("{Enter}{Enter}{Enter}{Enter}{Enter}{screen " + menu +
                                       "}{Esc}{Enter}{disk A 1}{Enter}"),
                           disk.path.string()));
  EXPECT_EQ(second.status, 0) << second.errors << run.LastScreen();
  const std::string screen = ReadHostFile(menu);
  for (const char* task : {"√ Copy Program Files", "√ Install Pointing Device Driver",
                           "√ Install Display Driver", "√ Install Hardcopy Device Driver"})
    EXPECT_NE(screen.find(task), std::string::npos) << task << "\n" << screen;
  EXPECT_EQ(CopyOut(disk, "ZOLT/WHATDONE", scratch).bytes,
            ReadHostFile(reference.C() / "ZOLT" / "WHATDONE"));
  EXPECT_EQ(testsupport::FsckProblems(disk), "");
}

TEST(WritableDisketteImage, KeepsTheSelfTestsDefaultLogReadBackWithMtype) {
  SampleInstall run;
  // A distribution on one diskette, whose self-test walks to its end.
  const fs::path data = run.Disk(0) / "install.dat";
  std::string text = ReadHostFile(data);
  const size_t from = text.find("diskette name=Program Disk 2");
  const size_t to = text.find("message all done=");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  text.erase(from, to - from);
  std::ofstream(data, std::ios::binary) << text;
  run.UseImages();
  std::vector<std::string> others;
  for (int i = 1; i < kSampleDiskettes; ++i) others.push_back(ReadHostFile(run.Image(i)));

  std::vector<std::string> argv = run.Command("{Enter}{Enter}{Enter}", {}, {"/test"});
  auto first = std::find(argv.begin(), argv.end(), run.Image(0).string());
  ASSERT_NE(first, argv.end());
  *first = "+" + *first;
  const CapturedRun result = RunCapturing(argv);
  EXPECT_EQ(result.status, 0) << result.errors << run.LastScreen();
  EXPECT_FALSE(SanitizerReported(result.errors)) << result.errors;

  std::string log;
  ASSERT_EQ(
      testsupport::RunToolStatus({"mtype", "-i", run.Image(0).string(), "::INSTALL.ERR"}, log), 0)
      << log;
  EXPECT_EQ(log.rfind("Test of install.dat.  Performed at ", 0), 0u) << log;
  // The log is no file of the set: it is not reported as one the data file leaves out.
  EXPECT_EQ(log.find("install.err"), std::string::npos) << log;
  for (int i = 1; i < kSampleDiskettes; ++i)
    EXPECT_TRUE(ReadHostFile(run.Image(i)) == others[size_t(i - 1)]) << "diskette " << i + 1;
  std::string output;
  EXPECT_EQ(testsupport::RunToolStatus({"fsck.fat", "-n", run.Image(0).string()}, output), 0)
      << output;
}

// LeakSanitizer cannot run under ptrace.
constexpr const char* kTracedSanitizer = "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1";
// The host calls that stage, commit and recover an image's changes.
const std::vector<std::string> kImageCalls = {"pwrite64", "fsync", "unlinkat"};
constexpr size_t kKillPoints = 20;
constexpr unsigned kMaxThreads = 6;

std::vector<std::string> Traced(const std::vector<std::string>& straceOptions,
                                const std::vector<std::string>& command) {
  std::vector<std::string> argv = {"env", kTracedSanitizer, "strace", "-f", "-qq"};
  argv.insert(argv.end(), straceOptions.begin(), straceOptions.end());
  argv.insert(argv.end(), command.begin(), command.end());
  return argv;
}

// Two images alike but for the time and date of directory entries: the bytes at 22 to 25 of a
// 32-byte slot, since every directory's slots start at a multiple of 32 from the image's start.
// Files an installation writes itself get the time of their run.
bool AlikeButForEntryTimes(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && (i % 32 < 22 || i % 32 > 25)) return false;
  return true;
}

struct KillOutcome {
  std::string point;
  bool killed = false;
  bool toBefore = false;
  std::vector<std::string> failures;
};

void KillAt(const std::string& call, int occurrence, const std::string& before,
            const std::string& installed, KillOutcome& outcome) {
  auto fail = [&](const std::string& what) { outcome.failures.push_back(what); };
  SampleInstall run;
  const DiskImage disk = SampleDisk(run.tmp.path() / "c.img");
  testsupport::WriteImage(disk.path, before);
  const std::vector<std::string> command =
      OnImage(run.Command(FirstInstallScript()), disk.path.string());
  const CapturedRun killed =
      RunCapturing(Traced({"-o", "/dev/null", "-e", "trace=" + call, "-e",
                           "inject=" + call + ":signal=KILL:when=" + std::to_string(occurrence)},
                          command));
  outcome.killed = killed.status == kKilled;
  if (killed.status != kKilled && killed.status != 0)
    fail("the killed run ended with status " + std::to_string(killed.status) + "\n" +
         killed.errors);
  const CapturedRun next = RunCapturing(OnImage(run.Command(""), disk.path.string()));
  if (next.status != kKeysUsedUp)
    fail("the next start ended with status " + std::to_string(next.status) + "\n" + next.errors);
  if (SanitizerReported(next.errors)) fail("sanitizer report in the next start:\n" + next.errors);
  const std::string after = testsupport::ReadImage(disk.path);
  const bool isBefore = after == before;
  const bool isInstalled = AlikeButForEntryTimes(after, installed) && after != before;
  if (!isBefore && !isInstalled) fail("the image is neither as before the run nor as installed");
  if (fs::exists(disk.path.string() + kJournalSuffix)) fail("a journal is left after recovery");
  const bool finished = next.errors.find(kFinishedLine) != std::string::npos;
  const bool dropped = next.errors.find(kDroppedLine) != std::string::npos;
  if (finished && !isInstalled) fail("recovery said it finished, but the image is not installed");
  if (dropped && !isBefore) fail("recovery said it dropped the changes, but the image changed");
  const std::string problems = testsupport::FsckProblems(disk);
  if (!problems.empty()) fail("fsck.fat -n: " + problems);
  outcome.toBefore = isBefore;
}

TEST(KillIntoAnImage, AtTwentyMomentsTheNextStartLeavesItAsBeforeOrAsInstalled) {
  if (RunCapturing({"strace", "-V"}).status != 0) GTEST_SKIP() << "strace is not installed";
  SampleInstall reference;
  const DiskImage disk = SampleDisk(reference.tmp.path() / "c.img");
  const std::string before = testsupport::ReadImage(disk.path);
  const fs::path trace = reference.tmp.path() / "trace";
  std::string calls = "trace=";
  for (const std::string& call : kImageCalls) calls += (calls.back() == '=' ? "" : ",") + call;
  const CapturedRun unbroken =
      RunCapturing(Traced({"-o", trace.string(), "-e", calls},
                          OnImage(reference.Command(FirstInstallScript()), disk.path.string())));
  ASSERT_EQ(unbroken.status, 0) << unbroken.errors << reference.LastScreen();
  const std::string installed = testsupport::ReadImage(disk.path);
  ASSERT_NE(installed, before);

  std::map<std::string, int> counts;
  static const std::regex line("^\\d+ +([a-z0-9_]+)\\(");
  std::istringstream lines(ReadHostFile(trace));
  for (std::string text; std::getline(lines, text);) {
    std::smatch match;
    if (std::regex_search(text, match, line)) ++counts[match[1]];
  }
  ASSERT_GT(counts["pwrite64"], 0);
  ASSERT_GT(counts["fsync"], 0);
  // Every sync and removal (the commit's steps), the last writes (the journal's index and mark,
  // and the sectors put into the image), and writes spread over the run for the rest.
  std::vector<std::pair<std::string, int>> points;
  for (int n = 1; n <= counts["fsync"]; ++n) points.emplace_back("fsync", n);
  for (int n = 1; n <= counts["unlinkat"]; ++n) points.emplace_back("unlinkat", n);
  const int writes = counts["pwrite64"];
  for (int n = writes; n >= 1 && n > writes - 6; --n) points.emplace_back("pwrite64", n);
  const size_t spread = kKillPoints > points.size() ? kKillPoints - points.size() : 0;
  for (size_t k = 0; k < spread; ++k)
    points.emplace_back("pwrite64",
                        1 + int(k * size_t(std::max(1, writes - 6)) / std::max<size_t>(1, spread)));
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  if (points.size() > kKillPoints) points.resize(kKillPoints);

  std::vector<KillOutcome> outcomes(points.size());
  std::atomic<size_t> next{0};
  std::vector<std::thread> threads;
  const unsigned threadCount =
      std::max(1u, std::min(kMaxThreads, std::thread::hardware_concurrency()));
  for (unsigned t = 0; t < threadCount; ++t)
    threads.emplace_back([&] {
      for (size_t i; (i = next++) < points.size();) {
        outcomes[i].point = points[i].first + " #" + std::to_string(points[i].second);
        KillAt(points[i].first, points[i].second, before, installed, outcomes[i]);
      }
    });
  for (std::thread& thread : threads) thread.join();
  size_t killed = 0, toBefore = 0;
  for (const KillOutcome& outcome : outcomes) {
    killed += outcome.killed;
    toBefore += outcome.toBefore;
    for (const std::string& failure : outcome.failures)
      ADD_FAILURE() << "kill at " << outcome.point << ": " << failure;
  }
  EXPECT_GE(points.size(), kKillPoints - 2);
  EXPECT_EQ(killed, points.size());
  // Kills before the mark and after it: both recoveries were seen.
  EXPECT_GT(toBefore, 0u);
  EXPECT_LT(toBefore, points.size());
  std::cout << "kill points: " << points.size() << " (" << toBefore
            << " to the image before the run)\n";
}

}  // namespace
}  // namespace e2e
