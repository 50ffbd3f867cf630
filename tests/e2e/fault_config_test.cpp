// A read-only configuration file with the real instmenu, headless: installing a device that
// writes into it is fatal, and the file stays as it was with no new copy left beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "install_fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kReadOnlyIni = "Vorlan INI File Version 4.00\r\n[Environment]\r\nkeep=1\r\n";

TEST(FaultsInTheConfigurationFile, AReadOnlyFileIsKeptWholeAndNoTempFileRemains) {
  SampleInstall run;
  fs::create_directory(run.C() / "ZOLT");
  const fs::path ini = run.C() / "ZOLT" / "ZOLT.INI";
  std::ofstream(ini, std::ios::binary) << kReadOnlyIni;
  chmod(ini.c_str(), 0444);
  // The questions (the directory has files: Ok), then the bus mouse from the Device Driver Disk;
  // the fatal end asks for the installation disk first.
  const CommandResult result = run.Run(
      "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Down}{Enter}{Down}{Enter}{disk A 3}{Enter}"
      "{disk A 1}{Enter}");
  EXPECT_EQ(result.status, 1) << run.LastScreen();
  EXPECT_EQ(result.output,
            "\n\n\n     Error: The attribute of the file\n     C:\\ZOLT\\zolt.ini\n"
            "     is read-only and the file must be modified.\n\n");
  EXPECT_EQ(ReadHostFile(ini), kReadOnlyIni);
  EXPECT_FALSE(fs::exists(run.C() / "ZOLT" / "TEMPFILE"));
  EXPECT_EQ(ReadHostFile(run.C() / "CONFIG.SYS"), kSampleConfigSys);
}

}  // namespace
}  // namespace e2e
