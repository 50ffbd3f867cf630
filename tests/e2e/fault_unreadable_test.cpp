// Files that are listed on a diskette but cannot be read to their end, with the real instmenu,
// headless: one of the sample's diskettes is an image on which one file has been damaged. A read
// error is never taken for the end of the file: a damaged data file ends the run with its own
// message before anything is written, and the self-test logs a damaged file as an error.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "install_fixture.h"
#include "support/fat_image_builder.h"
#include "support/fat_image_damage.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kDisketteKilobytes = 1440;
constexpr const char* kLogName = "C:\\INSTALL.ERR";
constexpr const char* kUnreadableDataFile =
    "\n\n\n     The install program's data file, \"A:install.dat\" cannot be read.\n     \n     "
    "\n\n";

// An image of the sample's diskette `disk`, made once for all the tests of this program.
const fs::path& CleanImage(int disk) {
  static testsupport::TempDir dir;
  static std::map<int, fs::path> images;
  if (!images.contains(disk)) {
    const fs::path image = dir.path() / (SampleInstall::DiskName(disk) + ".img");
    testsupport::FatImageBuilder builder(image, kDisketteKilobytes);
    builder.SetLabel(kSampleLabels[disk]);
    for (const auto& entry :
         fs::directory_iterator(fs::path(SAMPLE_DIR) / SampleInstall::DiskName(disk)))
      builder.AddFile(entry.path().filename().string(), ReadHostFile(entry.path()));
    images[disk] = image;
  }
  return images[disk];
}

// The sample run with diskette `disk` as an image of its files, the file named fcbName on it
// damaged.
class DamagedSample {
 public:
  DamagedSample(int disk, const std::string& fcbName, const testsupport::FileDamage& damage)
      : disk_(disk) {
    fs::copy_file(CleanImage(disk), Image());
    testsupport::DamageFile(Image(), fcbName, damage);
  }

  fs::path Image() const { return run.tmp.path() / "damaged.img"; }

  CommandResult Run(const std::string& keys, const std::vector<std::string>& hostOptions,
                    const std::vector<std::string>& programArguments) {
    std::vector<std::string> argv = {INSTMENU_PATH, "-A"};
    for (int i = 0; i < kSampleDiskettes; ++i)
      argv.push_back(i == disk_ ? Image().string()
                                : std::string(kSampleLabels[i]) + "=" + run.Disk(i).string());
    argv.insert(argv.end(), {"-C", run.C().string(), "--headless", "--keys", keys, "--screen",
                             run.ScreenFile("last-screen.txt")});
    argv.insert(argv.end(), hostOptions.begin(), hostOptions.end());
    if (!programArguments.empty()) {
      argv.push_back("--");
      argv.insert(argv.end(), programArguments.begin(), programArguments.end());
    }
    return RunCommand(argv);
  }

  SampleInstall run;

 private:
  int disk_;
};

// Taken for the end of the file, the read error would make the part before the damage all of the
// data file: the product's name missing ("Vorlan"), no files listed, the copy task done at once
// and recorded in the completion file, and a self-test without a single error. Under DOS 2 the
// failed read comes back without DOS's fail answer, straight from the critical-error handler.
TEST(UnreadableFiles, ADamagedDataFileEndsTheRunBeforeAnythingIsWritten) {
  struct Mode {
    const char* what;
    std::vector<std::string> hostOptions;
    std::vector<std::string> programArguments;
  };
  const Mode modes[] = {{"an installation", {}, {}},
                        {"an installation under DOS 2", {"--dos", "2.11"}, {}},
                        {"a self-test", {}, {"/test", kLogName}}};
  for (const testsupport::FileDamage& damage : testsupport::DamagesOfALongFile()) {
    for (const Mode& mode : modes) {
      SCOPED_TRACE(std::string(damage.what) + ", " + mode.what);
      DamagedSample sample(0, "INSTALL DAT", damage);
      const std::map<std::string, std::string> before = TreeState(sample.run.C());
      // The keys a whole run would need: welcome, the answers, the copy task, Esc and Ok.
      const CommandResult result =
          sample.Run("{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Esc}{Enter}{Enter}",
                     mode.hostOptions, mode.programArguments);
      EXPECT_EQ(result.status, 1) << sample.run.LastScreen();
      EXPECT_EQ(result.output, kUnreadableDataFile);
      EXPECT_EQ(TreeState(sample.run.C()), before);
    }
  }
}

// The self-test walks all three diskettes; only the damaged file is an error. ZOLT.FNT is eight
// clusters long, zprint.ini one.
TEST(UnreadableFiles, TheSelfTestLogsADamagedListedFileAsAnError) {
  struct Case {
    const char* fcbName;
    std::vector<testsupport::FileDamage> damages;
    const char* logLine;
  };
  const Case cases[] = {
      {"ZOLT    FNT", testsupport::DamagesOfALongFile(),
       "Error: Required File 'A:\\zolt.fnt' not readable on disk 'Program Disk 2'\r\n"},
      {"ZPRINT  INI", testsupport::DamagesOfAnyFile(),
       "Error: Optional File 'A:\\zprint.ini' not readable on disk 'Program Disk 2'\r\n"},
  };
  for (const Case& c : cases) {
    for (const testsupport::FileDamage& damage : c.damages) {
      SCOPED_TRACE(std::string(damage.what) + ", " + c.fcbName);
      DamagedSample sample(1, c.fcbName, damage);
      const std::string image = testsupport::ReadImage(sample.Image());
      const CommandResult result =
          sample.Run("{Enter}{Enter}{disk A 2}{Enter}{disk A 3}{Enter}{screen " +
                         sample.run.ScreenFile("box") + "}{Enter}{disk A 1}{Enter}",
                     {}, {"/test", kLogName});
      EXPECT_EQ(result.status, 0) << sample.run.LastScreen();
      const std::string log = ReadHostFile(sample.run.C() / "INSTALL.ERR");
      const size_t body = log.find("\r\n\r\n");
      ASSERT_NE(body, std::string::npos) << log;
      EXPECT_EQ(log.substr(body + 4), c.logLine);
      const std::string box = sample.run.Screen("box");
      EXPECT_TRUE(ScreenShows(box, "One error was detected.")) << box;
      EXPECT_TRUE(ScreenShows(box, "DISKS NOT SUITABLE FOR DISTRIBUTION")) << box;
      // The log is all the test writes; the damaged image is left as it was.
      EXPECT_EQ(FilesBelow(sample.run.C()).size(), 2u);
      EXPECT_EQ(ReadHostFile(sample.run.C() / "CONFIG.SYS"), kSampleConfigSys);
      EXPECT_TRUE(testsupport::ReadImage(sample.Image()) == image);
    }
  }
}

}  // namespace
}  // namespace e2e
