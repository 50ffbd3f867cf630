#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dosutil/system_services.h"
#include "installer/data_file_reader.h"
#include "installer/run_ends.h"
#include "installer_machine.h"
#include "support/fat_image_builder.h"
#include "support/fat_image_damage.h"

namespace {

using installertest::InstallerMachine;

const std::string kHeader = "Vorlan Installation Data File V2.00\n";

// What FatalError writes for three lines.
std::string FatalText(const std::string& l1, const std::string& l2, const std::string& l3) {
  return "\n\n\n     " + l1 + "\n     " + l2 + "\n     " + l3 + "\n\n";
}

// Reads A:install.dat on the installer screen, as a run does; the exit status.
int Load(InstallerMachine& m) {
  return m.RunToExit([] {
    SetUpScreen();
    LoadInstallData("A:", "install.dat");
  });
}

struct BadFile {
  const char* name;
  std::string contents;
  std::string lines;  // FatalText of the three expected lines
};

TEST(DataFileErrors, EachEndsWithItsThreeLinesAndStatusOne) {
  const std::string line1020 = "ini file=" + std::string(1011, 'x');
  const std::string longMessage(70, 'm');
  const BadFile cases[] = {
      {"another version", "Vorlan Installation Data File V2.01\n",
       FatalText("The installation data file is invalid, or is the wrong version.",
                 "Expected: 'Vorlan Installation Data File V2.00'",
                 "Found:    'Vorlan Installation Data File V2.01'")},
      {"a header in other letter case", "vorlan installation data file v2.00\n",
       FatalText("The installation data file is invalid, or is the wrong version.",
                 "Expected: 'Vorlan Installation Data File V2.00'",
                 "Found:    'vorlan installation data file v2.00'")},
      {"an empty file", "",
       FatalText("The installation data file is invalid, or is the wrong version.",
                 "Expected: 'Vorlan Installation Data File V2.00'", "Found:    ''")},
      {"no assignment", kHeader + "; products\nini file=a\\\nb\n\nprogram name ZOLT\n",
       FatalText("Syntax error in installation data file (Proper syntax 'Data Type=Data'):",
                 "Assignment character '=' missing (line 6).", "program name ZOLT")},
      {"an indented comment", kHeader + "  ; products\n",
       FatalText("Syntax error in installation data file (Proper syntax 'Data Type=Data'):",
                 "Assignment character '=' missing (line 2).", "; products")},
      {"a blank before the assignment", kHeader + "Program Name = ZOLT\n",
       FatalText("Unknown data type on line 2 of the installation", "program name  =  ZOLT", "")},
      {"an unknown key", kHeader + "colour=red\n",
       FatalText("Unknown data type on line 2 of the installation", "colour = red", "")},
      {"a line of 1020 characters", kHeader + "\n" + line1020 + "\n",
       FatalText("Installation data file line too long at line number 3",
                 "Line begins:", line1020.substr(0, 65) + "...")},
      {"a continued line of 1020 characters",
       kHeader + line1020.substr(0, 500) + "\\\n" + line1020.substr(500) + "\n",
       FatalText("Installation data file line too long at line number 3",
                 "Line begins:", line1020.substr(0, 65) + "...")},
      {"a volume label before any diskette", kHeader + "volume label=ZOLT1\n",
       FatalText("Error in installation data file.", "First volume label assignment precedes first",
                 "Diskette name assignment.")},
      {"a file list before any diskette", kHeader + "optional files=\n{\n}\n",
       FatalText("Error in installation data file.", "First file list assignment precedes first",
                 "Diskette name assignment.")},
      {"no \"{\" after a block key", kHeader + "pointing devices=\nNUL,,,,None\n",
       FatalText("Syntax error in installation data file, line 3",
                 "Expected: '{', Read: ", "NUL,,,,None")},
      {"the end of the file after a block key", kHeader + "message all done=\n",
       FatalText("Syntax error in installation data file, line 2", "Expected: '{', Read: ", "")},
      {"the end of the file in a list",
       kHeader + "diskette name=One\nrequired files=\n{\na.exe\n\nb.exe\n",
       FatalText("Syntax error in installation data file, line 7", "Unexpected end of file.", "")},
      {"the end of the file in a message", kHeader + "message not done=\n{\nStill\n; note\nto do",
       FatalText("Error in installation data file, line number 5",
                 "Unexpected end of file while reading message.", "Still\nto do")},
      {"the end of the file in a long message", kHeader + "message not done=\n{\n" + longMessage,
       FatalText("Error in installation data file, line number 3",
                 "Unexpected end of file while reading message.",
                 longMessage.substr(0, 60) + "...")},
      {"the end of the file in a message's comment", kHeader + "message not done=\n{\n;x",
       FatalText("Error in installation data file, line number 3",
                 "Unexpected end of file while reading message.", "")},
      {"a message of 1024 characters",
       kHeader + "message all done=\n{\n" + longMessage + "\n" + std::string(953, 'n') + "}\n",
       FatalText("Error in installation data file, line number 4",
                 longMessage.substr(0, 60) + "...", "Message too long.")},
      {"nine display map values", kHeader + "display map=1,2,3,4,5,6,7,8,9\n",
       FatalText("Installation data file error, line 2.", "Too few Display map values.",
                 "9 choices read, 10 expected.")},
      {"a display map without values", kHeader + "display map= , \t,\n",
       FatalText("Installation data file error, line 2.", "Too few Display map values.",
                 "0 choices read, 10 expected.")},
      {"a source drive that is no letter", kHeader + "default source=:\n",
       FatalText("Installation data file error, line 2.",
                 "A drive letter (A to Z) is expected:", "default source=:")},
      {"an empty destination drive", kHeader + "default destination=\n",
       FatalText("Installation data file error, line 2.",
                 "A drive letter (A to Z) is expected:", "default destination=")},
      {"a program name of 26 characters", kHeader + "program name=" + std::string(26, 'p') + "\n",
       FatalText("Installation data file error, line 2.",
                 "The program name is longer than 25 characters:", std::string(26, 'p'))},
  };
  for (const BadFile& c : cases) {
    InstallerMachine m;
    m.a.Write("INSTALL.DAT", c.contents);
    m.Boot();
    EXPECT_EQ(Load(m), 1) << c.name;
    EXPECT_EQ(m.console(), c.lines) << c.name;
  }
}

TEST(DataFileErrors, AMissingFileIsNamedWithItsDrive) {
  InstallerMachine m;
  m.Boot();
  EXPECT_EQ(Load(m), 1);
  EXPECT_EQ(
      m.console(),
      FatalText("The install program's data file, \"A:install.dat\" cannot be found.", "", ""));
}

// install.dat on a damaged diskette image: whatever part of it can be read, the read error ends
// the program with its own message. Taken for the end of the file, it would load the part before
// it as the whole installation, here without the product's name, which comes after the first
// four clusters.
TEST(DataFileErrors, AReadErrorIsFatalAndNoEndOfFile) {
  std::string contents = kHeader;
  while (contents.size() < 2100) contents += "; " + std::string(60, 'c') + "\n";
  contents += "program name=ZOLT\ndiskette name=Program Disk 1\n";
  for (const testsupport::FileDamage& damage : testsupport::DamagesOfALongFile()) {
    SCOPED_TRACE(damage.what);
    InstallerMachine m;
    testsupport::TempDir images;
    const std::filesystem::path image = images.path() / "disk1.img";
    testsupport::FatImageBuilder(image, 1440)
        .AddFile("INSTALL.DAT", contents)
        .AddFile("INSTMENU.EXE", "program");
    testsupport::DamageFile(image, "INSTALL DAT", damage);
    m.config.drives[0] = testsupport::Diskette('A', {testsupport::ImageMedium(image)});
    m.Boot();
    EXPECT_EQ(m.RunToExit([] {
      SetUpScreen();
      HookCriticalError(1);
      LoadInstallData("A:", "install.dat");
    }),
              1);
    EXPECT_EQ(
        m.console(),
        FatalText("The install program's data file, \"A:install.dat\" cannot be read.", "", ""));
  }
}

}  // namespace
