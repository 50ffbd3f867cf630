// Media checked at start-up by the real instmenu: a file that is no diskette image, and a
// directory that cannot be read, end the run at once with the usage status and the reason,
// before anything is drawn or written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string>

#include "install_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr size_t kBootSector = 512;

std::string BootLike(size_t size) {
  std::string bytes(size, '\0');
  bytes[0] = '\xEB';  // a jump to the boot code, and the signature, but no parameters
  bytes[510] = '\x55';
  bytes[511] = '\xAA';
  return bytes;
}

std::string RandomBytes(size_t size) {
  std::mt19937 random(15);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = char(random());
  bytes[0] = 'x';
  bytes[510] = bytes[511] = 0;
  return bytes;
}

TEST(MediumCheck, FilesThatAreNoImagesAreRefusedWithTheReason) {
  SampleInstall run;
  const auto before = TreeState(run.C());
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"empty.img", "", "too small for a disk image (0 bytes; a boot sector alone has 512)"},
      {"notes.txt", "Disk 1 of 3, keep dry.\n", "too small for a disk image (23 bytes"},
      {"readme.img", std::string(4000, 'a'),
       "no disk image: it has no boot sector, and 4000 bytes is no diskette size"},
      {"noise.img", RandomBytes(70'000),
       "no disk image: it has no boot sector, and 70000 bytes is no diskette size"},
      {"blank-boot.img", BootLike(10 * kBootSector),
       "no disk image: its boot sector describes no FAT volume, and 5120 bytes is no diskette "
       "size"},
  };
  for (const Case& c : cases) {
    const fs::path file = run.tmp.path() / c.name;
    std::ofstream(file, std::ios::binary) << c.bytes;
    // First medium or a later one: every one is checked.
    for (const std::vector<std::string>& media :
         {std::vector<std::string>{file.string()},
          std::vector<std::string>{"ZOLT1=" + run.Disk(0).string(), file.string()}}) {
      std::vector<std::string> argv = {INSTMENU_PATH, "-A"};
      argv.insert(argv.end(), media.begin(), media.end());
      argv.insert(argv.end(), {"-C", run.C().string(), "--headless", "--keys", "{Enter}"});
      const CapturedRun result = RunCapturing(argv);
      EXPECT_EQ(result.status, 2) << c.name;
      EXPECT_NE(result.errors.find("medium \"" + file.string() + "\": " + c.reason),
                std::string::npos)
          << c.name << ": " << result.errors;
      EXPECT_EQ(result.output, "") << c.name;
    }
  }
  EXPECT_EQ(TreeState(run.C()), before);
}

TEST(MediumCheck, ADirectoryThatCannotBeReadIsRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not keep root out";
  SampleInstall run;
  const fs::path locked = run.tmp.path() / "locked";
  fs::create_directory(locked);
  chmod(locked.c_str(), 0);
  const CapturedRun result = RunCapturing(
      {INSTMENU_PATH, "-A", "ZOLT1=" + locked.string(), "-C", run.C().string(), "--headless"});
  chmod(locked.c_str(), 0700);
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.errors.find("the directory cannot be read: Permission denied"),
            std::string::npos)
      << result.errors;
}

}  // namespace
}  // namespace e2e
