#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "devices/config_file_editor.h"
#include "installer/installer_machine.h"

namespace {

using installertest::InstallerMachine;

constexpr const char* kCgiHostPath = "ZOLT40/CGI.CFG";
const std::string kBaseLine = "DRIVER=C:\\ZOLT40\\GSSCGI.SYS /T";

TEST(AddCgiDriverLine, ListsEachDriverOnceInFrontOfTheBaseDriver) {
  struct Case {
    const char* name;
    std::string before;  // empty: no cgi.cfg yet
    std::vector<const char*> drivers;
    std::string after;
  };
  const std::vector<Case> cases = {
      {"a new list", "", {"ega.drv+ega.fnt"}, "DRIVER=C:\\ZOLT40\\EGA.SYS\r\n" + kBaseLine},
      {"drivers in order, the base driver last",
       "",
       {"ega.drv", "vga", "EGA.DRV"},
       "DRIVER=C:\\ZOLT40\\EGA.SYS\r\nDRIVER=C:\\ZOLT40\\VGA.SYS\r\n" + kBaseLine},
      {"listed already in another case",
       "driver=c:\\zolt40\\ega.sys\r\n" + kBaseLine,
       {"ega.drv"},
       "driver=c:\\zolt40\\ega.sys\r\n" + kBaseLine},
      {"whatever followed the old base driver goes",
       "DRIVER=C:\\ZOLT40\\EGA.SYS\r\nDRIVER=C:\\LONGER\\PATH\\GSSCGI.SYS /T\r\n"
       "DRIVER=C:\\A\\RATHER\\LONG\\PATH\\FOR\\A\\DRIVER\\X.SYS\r\n",
       {"vga.drv"},
       "DRIVER=C:\\ZOLT40\\EGA.SYS\r\nDRIVER=C:\\ZOLT40\\VGA.SYS\r\n" + kBaseLine},
      {"a list without the base driver and an unended last line",
       "DRIVER=C:\\A.SYS",
       {"vga.drv"},
       "DRIVER=C:\\A.SYS\r\nDRIVER=C:\\ZOLT40\\VGA.SYS\r\n" + kBaseLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallerMachine m;
    std::filesystem::create_directories(m.c.path() / "ZOLT40");
    if (!c.before.empty()) m.c.Write(kCgiHostPath, c.before);
    m.Boot();
    for (const char* driver : c.drivers) EXPECT_EQ(AddCgiDriverLine(driver), kEditDone);
    EXPECT_EQ(m.c.Read(kCgiHostPath), c.after);
  }
}

TEST(AddCgiDriverLine, ReadOnlyListIsReported) {
  InstallerMachine m;
  std::filesystem::permissions(m.c.Write(kCgiHostPath, kBaseLine),
                               std::filesystem::perms::owner_read);
  m.Boot();
  EXPECT_EQ(AddCgiDriverLine("vga.drv"), kEditFileError);
  EXPECT_EQ(m.c.Read(kCgiHostPath), kBaseLine);
}

TEST(AddCgiDriverLine, AFullDiskLeavesTheListAsItWas) {
  const std::string before = "DRIVER=C:\\ZOLT40\\EGA.SYS\r\n" + kBaseLine;
  const std::string after =
      "DRIVER=C:\\ZOLT40\\EGA.SYS\r\nDRIVER=C:\\ZOLT40\\VGA.SYS\r\n" + kBaseLine;
  for (const bool listed : {true, false}) {
    bool added = false;
    bool kept = false;
    for (uintmax_t room = 0; room < 2 * after.size(); room += 11) {
      SCOPED_TRACE(std::string(listed ? "a list" : "no list") + ", room " + std::to_string(room));
      InstallerMachine m;
      std::filesystem::create_directories(m.c.path() / "ZOLT40");
      if (listed) m.c.Write(kCgiHostPath, before);
      m.config.drives[1].capacity = (listed ? before.size() : 0) + room;
      m.Boot();
      const int16_t result = AddCgiDriverLine("vga.drv");
      ASSERT_TRUE(result == kEditDone || result == kEditFileError) << result;
      if (result == kEditDone) {
        EXPECT_EQ(m.c.Read(kCgiHostPath),
                  listed ? after : "DRIVER=C:\\ZOLT40\\VGA.SYS\r\n" + kBaseLine);
      } else if (listed) {
        EXPECT_EQ(m.c.Read(kCgiHostPath), before);
      } else {
        EXPECT_FALSE(m.c.Exists(kCgiHostPath));
      }
      EXPECT_FALSE(m.c.Exists("ZOLT40/TEMPFILE"));
      (result == kEditDone ? added : kept) = true;
    }
    EXPECT_TRUE(added && kept);
  }
}

}  // namespace
