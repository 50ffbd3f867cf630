// The real instmenu, headless, with the sample's three diskettes as FAT12 image files in drive A:
// (formatted by mkfs.fat, filled by mcopy, labelled by mlabel, as their users make them): a whole
// first installation and a whole self-test, changing the images with {disk A n}.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "install_fixture.h"
#include "support/fat_image_builder.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kDisketteKilobytes = 1440;
constexpr const char* kLogName = "C:\\INSTALL.ERR";
constexpr const char* kCleanLine = "No errors or warnings were generated.";

std::string FirstInstallKeys() {
  return "@" + (fs::path(SAMPLE_DIR) / "keys" / "first-install.keys").string();
}

// The sample's diskettes as images, each file with a DOS time of its own (an odd second, so an
// installed copy shows whether it took its source's time in DOS's two-second steps), and a fresh
// drive C: holding the CONFIG.SYS the sample expects.
class SampleImages {
 public:
  // extraFiles: further files put on a diskette ("NAME" -> contents), by its index.
  explicit SampleImages(const std::map<int, std::map<std::string, std::string>>& extraFiles = {}) {
    int64_t time = kFirstSourceTime;
    for (int i = 0; i < kSampleDiskettes; ++i) {
      testsupport::FatImageBuilder image(Image(i), kDisketteKilobytes);
      image.SetLabel(kSampleLabels[i]);
      std::vector<fs::path> files;
      for (const auto& entry : fs::directory_iterator(fs::path(SAMPLE_DIR) / Disk(i)))
        files.push_back(entry.path());
      std::sort(files.begin(), files.end());
      for (const fs::path& file : files) {
        image.AddFile(file.filename().string(), ReadHostFile(file), time_t(time));
        sourceTimes_[Disk(i) + "/" + file.filename().string()] = time;
        time += kSourceTimeStep;
      }
      if (extraFiles.contains(i))
        for (const auto& [name, contents] : extraFiles.at(i)) image.AddFile(name, contents);
    }
    fs::create_directory(C());
    std::ofstream(C() / "CONFIG.SYS", std::ios::binary) << kSampleConfigSys;
  }

  static std::string Disk(int i) { return SampleInstall::DiskName(i); }
  fs::path Image(int i) const { return tmp.path() / (Disk(i) + ".img"); }
  fs::path C() const { return tmp.path() / "c"; }
  std::string ScreenFile(const std::string& name) const { return (tmp.path() / name).string(); }
  std::string Screen(const std::string& name) const { return ReadHostFile(ScreenFile(name)); }
  // The time a sample file ("disk1/readme.txt") was given on its image.
  int64_t SourceTime(const std::string& sampleFile) const { return sourceTimes_.at(sampleFile); }

  CommandResult Run(const std::string& keys,
                    const std::vector<std::string>& programArguments = {}) {
    std::vector<std::string> argv = {INSTMENU_PATH, "-A"};
    for (int i = 0; i < kSampleDiskettes; ++i) argv.push_back(Image(i).string());
    argv.insert(argv.end(), {"-C", C().string(), "--headless", "--keys", keys, "--screen",
                             ScreenFile("last-screen.txt")});
    if (!programArguments.empty()) {
      argv.push_back("--");
      argv.insert(argv.end(), programArguments.begin(), programArguments.end());
    }
    return RunCommand(argv);
  }

  std::string LastScreen() const { return Screen("last-screen.txt"); }

  testsupport::TempDir tmp;

 private:
  std::map<std::string, int64_t> sourceTimes_;
};

// The same files below both directories, each with the same bytes; a difference is reported by
// the file's name, since most of the sample's files are binary.
void ExpectSameTree(const fs::path& dir, const fs::path& reference) {
  const std::map<std::string, std::string> files = FilesBelow(dir);
  const std::map<std::string, std::string> expected = FilesBelow(reference);
  for (const auto& [name, contents] : expected) {
    const auto found = files.find(name);
    EXPECT_TRUE(found != files.end()) << "missing " << name;
    if (found != files.end()) {
      EXPECT_TRUE(found->second == contents) << "different " << name;
    }
  }
  for (const auto& [name, contents] : files)
    EXPECT_EQ(expected.count(name), 1u) << "unexpected " << name;
}

TEST(SampleImageInstall, TheShippedKeyScriptInstallsWhatItInstallsFromDirectories) {
  SampleImages images;
  const CommandResult result = images.Run(FirstInstallKeys());
  EXPECT_EQ(result.status, 0) << images.LastScreen();

  // The same run from the sample's directories is the reference for the closing messages and the
  // files the installation writes itself (configuration files, CONFIG.SYS, the completion file).
  SampleInstall directories;
  const CommandResult reference = directories.Run(FirstInstallKeys());
  ASSERT_EQ(reference.status, 0) << directories.LastScreen();
  EXPECT_EQ(result.output, reference.output);
  EXPECT_NE(result.output.find("ZOLT 4.0 is installed.  Type ZOLT to start it."), std::string::npos)
      << result.output;
  ExpectSameTree(images.C(), directories.C());

  for (const Installed& f : kFirstInstallFiles) {
    const fs::path installed = images.C() / "ZOLT" / f.dest;
    const std::string source = SampleInstall::DiskName(f.disk) + "/" + f.source;
    EXPECT_TRUE(ReadHostFile(installed) == ReadHostFile(fs::path(SAMPLE_DIR) / source)) << f.dest;
    EXPECT_EQ(ModificationTime(installed), images.SourceTime(source) / 2 * 2) << f.dest;
  }
}

// The two questions, the second and third images, the final box (dumped to "box"), and the
// installation disk back on the way out.
CommandResult RunSelfTest(SampleImages& images) {
  return images.Run("{Enter}{Enter}{disk A 2}{Enter}{disk A 3}{Enter}{screen " +
                        images.ScreenFile("box") + "}{Enter}{disk A 1}{Enter}",
                    {"/test", kLogName});
}

// The log's lines after its header and the empty line below it.
std::string LogBody(const SampleImages& images) {
  const std::string log = ReadHostFile(images.C() / "INSTALL.ERR");
  const std::string headerStart = "Test of install.dat.  Performed at ";
  const size_t body = log.find("\r\n\r\n");
  EXPECT_EQ(log.compare(0, headerStart.size(), headerStart), 0) << log;
  EXPECT_NE(body, std::string::npos) << log;
  return body == std::string::npos ? log : log.substr(body + 4);
}

TEST(SampleImageSelfTest, ReadsEveryImageAndLogsWhatItFinds) {
  struct Case {
    const char* what;
    std::map<int, std::map<std::string, std::string>> extraFiles;
    std::string log;
    const char* boxLine;
  } cases[] = {
      {"the sample as shipped", {}, "", kCleanLine},
      // A mixed-case name gets a long-name entry beside its 8.3 one; DOS sees only the latter.
      {"an unlisted file on the last image",
       {{2, {{"Extra.Doc", "extra"}}}},
       "Warning: File 'a:\\extra.doc' present on disk 'Device Driver Disk' but not referenced in "
       "install data file.\r\n",
       "One warning was generated."},
  };
  for (const Case& c : cases) {
    SampleImages images(c.extraFiles);
    std::vector<std::string> written;
    for (int i = 0; i < kSampleDiskettes; ++i)
      written.push_back(testsupport::ReadImage(images.Image(i)));
    const CommandResult result = RunSelfTest(images);
    EXPECT_EQ(result.status, 0) << c.what << "\n" << images.LastScreen();
    EXPECT_EQ(LogBody(images), c.log) << c.what;
    const std::string box = images.Screen("box");
    EXPECT_TRUE(ScreenShows(box, c.boxLine)) << c.what << "\n" << box;
    // Images are write-protected: the test reads them and leaves them as they were.
    for (int i = 0; i < kSampleDiskettes; ++i)
      EXPECT_TRUE(testsupport::ReadImage(images.Image(i)) == written[i]) << c.what << " " << i;
  }
}

}  // namespace
}  // namespace e2e
