// The real instmenu on the sample distribution, headless: the three sample diskettes copied into a
// temporary directory (so a test may change them), a fresh drive C: holding a CONFIG.SYS that
// loads the GSS graphics driver, and a run with a key script whose standard output, exit status
// and last screen are kept.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "support/fat_image_builder.h"
#include "support/host_tree.h"
#include "support/temp_dir.h"
#include "tmux_pane.h"

namespace e2e {

using testsupport::FilesBelow;
using testsupport::NamesIn;
using testsupport::TreeContent;
using testsupport::TreeState;

constexpr const char* kSampleConfigSys =
    "FILES=30\r\nBUFFERS=20\r\nDEVICE=C:\\GSS\\GSSCGI.SYS /T\r\n";
constexpr int kSampleDiskettes = 3;
constexpr const char* kSampleLabels[kSampleDiskettes] = {"ZOLT1", "ZOLT2", "ZOLT3"};

// The sample's closing messages of a run that ends before the installation is complete.
constexpr const char* kNotDoneOutput =
    "\nThe installation of ZOLT 4.0 is not complete.  Run INSTMENU from\n"
    "Program Disk 1 again to finish it: the tasks already done are remembered.\n"
    "\nWelcome to ZOLT!  README.DOC in the ZOLT directory has the latest news,\n"
    "and TUTORIAL.DOC takes you from 0% to 100% in one afternoon.\n\n\n";

inline std::string ReadHostFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A host file's modification time in seconds since 1970.
inline int64_t ModificationTime(const std::filesystem::path& file) {
  struct stat info {};
  return stat(file.c_str(), &info) == 0 ? int64_t(info.st_mtime) : -1;
}

inline void SetModificationTime(const std::filesystem::path& file, int64_t seconds) {
  const struct timespec times[2] = {{time_t(seconds), 0}, {time_t(seconds), 0}};
  utimensat(AT_FDCWD, file.c_str(), times, 0);
}

// The diskette files get times of their own, far from today and each an odd second, so that an
// installed file shows whether it took its source's time in DOS's two-second steps.
constexpr int64_t kFirstSourceTime = 763'914'631;  // March 1994
constexpr int64_t kSourceTimeStep = 86'400 + 3'601;

class SampleInstall {
 public:
  SampleInstall() {
    int64_t time = kFirstSourceTime;
    for (int i = 0; i < kSampleDiskettes; ++i) {
      std::filesystem::copy(std::filesystem::path(SAMPLE_DIR) / DiskName(i), Disk(i),
                            std::filesystem::copy_options::recursive);
      for (const auto& entry : std::filesystem::directory_iterator(Disk(i))) {
        SetModificationTime(entry.path(), time);
        time += kSourceTimeStep;
      }
    }
    std::filesystem::create_directory(C());
    std::ofstream(C() / "CONFIG.SYS", std::ios::binary) << kSampleConfigSys;
  }

  static std::string DiskName(int i) { return "disk" + std::to_string(i + 1); }
  std::filesystem::path Disk(int i) const { return tmp.path() / DiskName(i); }
  std::filesystem::path C() const { return tmp.path() / "c"; }
  // Where a {screen} item of a key script can write.
  std::string ScreenFile(const std::string& name) const { return (tmp.path() / name).string(); }

  // The command line of a headless instmenu run with keys as its key script, further host
  // options, and the program's own arguments.
  std::vector<std::string> Command(const std::string& keys,
                                   const std::vector<std::string>& options = {},
                                   const std::vector<std::string>& programArguments = {}) const {
    std::vector<std::string> argv = {INSTMENU_PATH, "-A"};
    for (int i = 0; i < kSampleDiskettes; ++i) {
      if (images_)
        argv.push_back(Image(i).string());
      else
        argv.push_back(std::string(i == 0 && writableFirstDisk ? "+" : "") + kSampleLabels[i] +
                       "=" + Disk(i).string());
    }
    argv.insert(argv.end(), {"-C", C().string(), "--headless", "--keys", keys, "--screen",
                             ScreenFile("last-screen.txt")});
    argv.insert(argv.end(), options.begin(), options.end());
    if (!programArguments.empty()) {
      argv.push_back("--");
      argv.insert(argv.end(), programArguments.begin(), programArguments.end());
    }
    return argv;
  }

  // Runs instmenu headless (see Command).
  CommandResult Run(const std::string& keys, const std::vector<std::string>& options = {},
                    const std::vector<std::string>& programArguments = {}) {
    return RunCommand(Command(keys, options, programArguments));
  }

  // From now on the diskettes are FAT image files, each made from its directory as it is now
  // (labels, files and their times, formatted by mkfs.fat and filled by mcopy, as users make
  // them), in a directory of their own.
  void UseImages() {
    std::filesystem::create_directory(Image(0).parent_path());
    for (int i = 0; i < kSampleDiskettes; ++i) {
      testsupport::FatImageBuilder image(Image(i), kDisketteKilobytes);
      image.SetLabel(kSampleLabels[i]);
      std::map<std::string, std::filesystem::path> files;
      for (const auto& entry : std::filesystem::directory_iterator(Disk(i)))
        if (entry.is_regular_file()) files[entry.path().filename().string()] = entry.path();
      for (const auto& [name, file] : files)
        image.AddFile(name, ReadHostFile(file), time_t(ModificationTime(file)));
    }
    images_ = true;
  }
  std::filesystem::path Image(int i) const {
    return tmp.path() / "images" / (DiskName(i) + ".img");
  }
  static constexpr uint32_t kDisketteKilobytes = 1440;

  std::string LastScreen() const { return ReadHostFile(ScreenFile("last-screen.txt")); }

  // The first diskette's write-protect tab is closed (a + before its medium).
  bool writableFirstDisk = false;
  std::string Screen(const std::string& name) const { return ReadHostFile(ScreenFile(name)); }

  testsupport::TempDir tmp;

 private:
  bool images_ = false;
};

// The shipped complete first installation, as a --keys argument.
inline std::string FirstInstallScript() {
  return "@" + (std::filesystem::path(SAMPLE_DIR) / "keys" / "first-install.keys").string();
}
// Its lines, one answer each (see the sample's README).
inline std::vector<std::string> FirstInstallLines() {
  std::ifstream in(std::filesystem::path(SAMPLE_DIR) / "keys" / "first-install.keys");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
inline std::string JoinedKeys(const std::vector<std::string>& lines) {
  std::string keys;
  for (const std::string& line : lines) keys += line;
  return keys;
}

// A file an installation puts below C:\ZOLT, by the diskette (0 for the first) and name it
// comes from.
struct Installed {
  const char* dest;
  int disk;
  const char* source;
};
// What the shipped key script (keys/first-install.keys) installs.
constexpr Installed kFirstInstallFiles[] = {
    {"ZOLT.EXE", 0, "ZOLT.EXE"},           {"README.DOC", 0, "readme.txt"},
    {"CGISTUB.SYS", 0, "cgistub.sys"},     {"GSSCGI.SYS", 0, "GSSCGI.SYS"},
    {"ZOLT.HLP", 1, "zolt.hlp"},           {"ZOLT.FNT", 1, "ZOLT.FNT"},
    {"SAMPLES/DEMO1.ZLT", 1, "demo1.zlt"}, {"SAMPLES/DEMO2.ZLT", 1, "demo2.zlt"},
    {"TUTORIAL.DOC", 2, "tutorial.txt"},   {"ZSERMO.SYS", 2, "zsermo.sys"},
    {"ZVGA.SYS", 2, "zvga.sys"},           {"ZLASER.DRV", 1, "zlaser.drv"},
};
// The files every complete installation writes itself, below C:\.
constexpr const char* kMadeFiles[] = {"ZOLT/ZOLT.INI",   "ZOLT/CGI.CFG",  "ZOLT/CONFIG.OLD",
                                      "ZOLT/CONFIG.NEW", "ZOLT/WHATDONE", "CONFIG.SYS"};

// C: holds the installed files, each with its source's bytes and time, the made files, and
// nothing else.
inline void ExpectInstalledTree(const SampleInstall& run, std::span<const Installed> files) {
  std::map<std::string, std::filesystem::path> expected;
  for (const Installed& f : files) {
    const std::filesystem::path installed = run.C() / "ZOLT" / f.dest;
    const std::filesystem::path source = run.Disk(f.disk) / f.source;
    expected["ZOLT/" + std::string(f.dest)] = installed;
    EXPECT_EQ(ReadHostFile(installed), ReadHostFile(source)) << f.dest;
    // DOS keeps times in two-second steps.
    EXPECT_EQ(ModificationTime(installed), ModificationTime(source) / 2 * 2) << f.dest;
  }
  for (const char* made : kMadeFiles) expected[made] = run.C() / made;
  const std::map<std::string, std::string> found = FilesBelow(run.C());
  for (const auto& [name, path] : expected) EXPECT_EQ(found.count(name), 1u) << name;
  for (const auto& [name, path] : found) EXPECT_EQ(expected.count(name), 1u) << name;
}

// The exit status (128 + the signal that ended it), standard output and standard error of a
// command run without a shell.
struct CapturedRun {
  int status = -1;
  std::string output;
  std::string errors;
};

// A command started without a shell, its standard input empty and both its output streams
// kept. The pipes are close-on-exec, so a command another thread starts meanwhile does not
// hold them open: tests start many at once.
class Started {
 public:
  explicit Started(const std::vector<std::string>& argv) {
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    if (pipe2(err, O_CLOEXEC) != 0) {
      close(out[0]);
      close(out[1]);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  ~Started() {
    if (pid_ > 0) Wait();
    CloseStreams();
  }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;

  pid_t pid() const { return pid_; }

  // Reads both streams to their end and waits for the command to end.
  CapturedRun Wait() {
    CapturedRun result;
    struct pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    std::string* texts[2] = {&result.output, &result.errors};
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || fds[i].revents == 0) continue;
        char buffer[4096];
        const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
        if (got > 0) {
          texts[i]->append(buffer, size_t(got));
        } else if (got == 0 || errno != EINTR) {
          close(fds[i].fd);
          fds[i].fd = -1;
        }
      }
    }
    out_ = err_ = -1;
    int status = 0;
    if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_) {
      if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) result.status = 128 + WTERMSIG(status);
    }
    pid_ = -1;
    return result;
  }

 private:
  void CloseStreams() {
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
    out_ = err_ = -1;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  int err_ = -1;
};

inline CapturedRun RunCapturing(const std::vector<std::string>& argv) {
  return Started(argv).Wait();
}

// Whether a run's standard error holds a sanitizer's report: a crash whatever the exit status.
inline bool SanitizerReported(const std::string& errors) {
  return errors.find("Sanitizer") != std::string::npos ||
         errors.find("runtime error:") != std::string::npos;
}

// Where a run keeps the changes it has not saved yet, below its drive's directory.
constexpr const char* kStagingDirectory = ".instmenu-staging";

// Whether a staged file below drive's directory (in the stage, or in a directory the run made
// there) has grown past size bytes: a copy is under way.
inline bool StagedFileLargerThan(const std::filesystem::path& drive, uintmax_t size) {
  std::error_code error;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(drive / kStagingDirectory, error))
    if (entry.is_regular_file(error) && entry.file_size(error) > size) return true;
  return false;
}

// Whether a screen dump shows text on any row.
inline bool ScreenShows(const std::string& screen, const std::string& text) {
  return screen.find(text) != std::string::npos;
}

}  // namespace e2e
