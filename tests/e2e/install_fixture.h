// The real instmenu on the sample distribution, headless: the three sample diskettes copied into a
// temporary directory (so a test may change them), a fresh drive C: holding a CONFIG.SYS that
// loads the GSS graphics driver, and a run with a key script whose standard output, exit status
// and last screen are kept.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tmux_pane.h"

namespace e2e {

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

  // Runs instmenu headless with keys as its key script, further host options, and the program's
  // own arguments.
  CommandResult Run(const std::string& keys, const std::vector<std::string>& options = {},
                    const std::vector<std::string>& programArguments = {}) {
    std::vector<std::string> argv = {INSTMENU_PATH, "-A"};
    for (int i = 0; i < kSampleDiskettes; ++i)
      argv.push_back(std::string(i == 0 && writableFirstDisk ? "+" : "") + kSampleLabels[i] + "=" +
                     Disk(i).string());
    argv.insert(argv.end(), {"-C", C().string(), "--headless", "--keys", keys, "--screen",
                             ScreenFile("last-screen.txt")});
    argv.insert(argv.end(), options.begin(), options.end());
    if (!programArguments.empty()) {
      argv.push_back("--");
      argv.insert(argv.end(), programArguments.begin(), programArguments.end());
    }
    return RunCommand(argv);
  }

  std::string LastScreen() const { return ReadHostFile(ScreenFile("last-screen.txt")); }

  // The first diskette's write-protect tab is closed (a + before its medium).
  bool writableFirstDisk = false;
  std::string Screen(const std::string& name) const { return ReadHostFile(ScreenFile(name)); }

  testsupport::TempDir tmp;
};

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

// Every file below dir, by its path relative to dir with '/' between the parts.
inline std::map<std::string, std::filesystem::path> FilesBelow(const std::filesystem::path& dir) {
  std::map<std::string, std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.is_regular_file())
      files[std::filesystem::relative(entry.path(), dir).generic_string()] = entry;
  return files;
}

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
  const std::map<std::string, std::filesystem::path> found = FilesBelow(run.C());
  for (const auto& [name, path] : expected) EXPECT_EQ(found.count(name), 1u) << name;
  for (const auto& [name, path] : found) EXPECT_EQ(expected.count(name), 1u) << name;
}

// Every host entry below dir, hidden ones included: its kind, permissions, size, time and bytes
// (a link as its target), by its path relative to dir.
inline std::map<std::string, std::string> TreeState(const std::filesystem::path& dir) {
  std::map<std::string, std::string> entries;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    struct stat info {};
    lstat(it->path().c_str(), &info);
    std::string state = std::to_string(info.st_mode) + " " + std::to_string(info.st_size) + " " +
                        std::to_string(info.st_mtim.tv_sec) + "." +
                        std::to_string(info.st_mtim.tv_nsec) + " ";
    if (S_ISLNK(info.st_mode))
      state += std::filesystem::read_symlink(it->path(), error).string();
    else if (S_ISREG(info.st_mode))
      state += ReadHostFile(it->path());
    entries[std::filesystem::relative(it->path(), dir).generic_string()] = state;
  }
  return entries;
}

// Where a run keeps the changes it has not saved yet, below its drive's directory.
constexpr const char* kStagingDirectory = ".instmenu-staging";

// Whether a staged file below drive's directory has grown past size bytes: a copy is under way.
inline bool StagedFileLargerThan(const std::filesystem::path& drive, uintmax_t size) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(drive / kStagingDirectory, error))
    if (entry.is_regular_file(error) && entry.file_size(error) > size) return true;
  return false;
}

// Whether a screen dump shows text on any row.
inline bool ScreenShows(const std::string& screen, const std::string& text) {
  return screen.find(text) != std::string::npos;
}

}  // namespace e2e
