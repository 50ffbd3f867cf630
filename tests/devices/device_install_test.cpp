#include "devices/device_install.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "copying/copy_test_support.h"
#include "dialogs/dialog_fixture.h"
#include "editor_test_support.h"
#include "installer/completion_file.h"
#include "installer/data_file_reader.h"
#include "installer/install_data.h"
#include "installer/installer_machine.h"
#include "installer/run_ends.h"
#include "pc/dos/kernel.h"

namespace {

using copytest::FatalText;
using copytest::MakeOld;
using copytest::PatternBytes;
using dialogtest::CharKey;
using dialogtest::kKeyWordCtrlEnd;
using dialogtest::kKeyWordDown;
using editortest::Dos;
using editortest::kIniHostPath;
using installertest::InstallerMachine;
using installertest::kKeyEnter;
using installertest::kKeyEsc;

// A small product on two diskettes: the first (in the drive at the start) holds the data file,
// the second every driver. The display map picks the monochrome display for an MDA, a Hercules
// card and an EGA on a monochrome monitor, and the graphics display for an EGA on a CGA monitor.
constexpr const char* kDataFile = R"(Vorlan Installation Data File V2.00
program name=ZOLT
diskette name=Program Disk 1
volume label=PROGRAM 1
required files=
{
zolt.exe
}
diskette name=Driver Disk
volume label=drivers
optional files=
{
serial.com
mouse.ini
col.drv
mono.drv
gfx.sys
matrix.prn
laser.prn
big.drv
}
pointing devices=
{
nul,,,,No Pointing Device
serial.com+mouse.ini[serial],tablet.com+zolt.ini<mouse>,,port,Serial Tablet
big.drv,,,,Big Mouse
}
display devices=
{
col.drv,,,,Colour Display
mono.drv,,,,Monochrome Display
gfx.sys,,,cgi,Graphics Display
}
display map=1 0 0 0 0 1 1 0 1 2
hardcopy devices=
{
matrix.prn,,,,Dot Matrix Printer
laser.prn,,,,Laser Printer
}
)";

constexpr const char* kDriverLabel = "DRIVERS";
constexpr int kDriverMedium = 1;

const std::string kIniBefore =
    "Vorlan INI File Version 4.00\n[Environment]\npath=c:\\zolt\nvkx=6.00\n[mouse]\nspeed=1\n"
    "[devices]\nmouse=old\n[ports]\ncom1=mouse\n[printer]\nport=lpt1\n";
// kIniBefore as every edit leaves it: one blank line before each section, the device and port
// sections gone.
std::string IniAfter(const std::string& environment, const std::string& mouse = "speed=1\n") {
  return Dos("Vorlan INI File Version 4.00\n\n[Environment]\npath=c:\\zolt\n" + environment +
             "\n[mouse]\n" + mouse + "\n[printer]\nport=lpt1\n");
}

const std::vector<std::string> kCancelled = {"The installation of the device driver",
                                             "has been cancelled at your request."};
const std::vector<std::string> kFileError = {
    "A file error was encountered during", "the installation of the device driver,",
    "or a file specified in the installation", "data file is missing."};
const std::vector<std::string> kDriverDiskPrompt = {"Please insert the disk labelled",
                                                    "\"Driver Disk\"", "into drive A:."};

std::vector<std::string> Installed(const std::string& device) {
  return {"The", device, "driver has been installed."};
}

class DeviceMachine : public InstallerMachine {
 public:
  testsupport::TempDir drivers;

  DeviceMachine() {
    a.Write("INSTALL.DAT", kDataFile);
    config.drives[0].media.push_back(pc::MediumConfig{drivers.path(), kDriverLabel});
    c.Write(kIniHostPath, Dos(kIniBefore));
    for (const char* name : {"SERIAL.COM", "COL.DRV", "MONO.DRV", "GFX.SYS", "MATRIX.PRN"})
      MakeOld(drivers.Write(name, std::string("driver ") + name));
    drivers.Write("MOUSE.INI", Dos("[bus]\nirq=5\n[serial]\nrate=high\n\naccel=2\n[other]\nx=1\n"));
  }

  // Boots, puts up the installer screen and reads the data file, as a run does before its menu.
  void Start() {
    Boot();
    SetUpScreen();
    LoadInstallData("A:", "install.dat");
  }

  // The next time the program waits: the screen must show every one of lines; then keys.
  void Expect(std::vector<std::string> lines, std::initializer_list<uint16_t> keys,
              std::function<void()> also = {}) {
    WhenWaiting([this, lines = std::move(lines), keys = std::vector<uint16_t>(keys),
                 also = std::move(also)] {
      for (const std::string& line : lines) EXPECT_TRUE(Shows(line)) << line << "\n" << Screen();
      if (also) also();
      for (uint16_t key : keys) Press({key});
    });
  }
  // The driver diskette is asked for, and put in.
  void ExpectDriverDisk() {
    Expect(kDriverDiskPrompt, {kKeyEnter},
           [this] { machine().dos().InsertMedium('A', kDriverMedium); });
  }
  // A menu waits: the highlight moves down `downs` rows and Enter chooses.
  void Choose(std::vector<std::string> lines, int downs) {
    WhenWaiting([this, lines = std::move(lines), downs] {
      for (const std::string& line : lines) EXPECT_TRUE(Shows(line)) << line << "\n" << Screen();
      for (int i = 0; i < downs; ++i) Press({kKeyWordDown});
      Press({kKeyEnter});
    });
  }

  std::string Screen() const {
    std::string text;
    for (int row = 0; row < installertest::kRows; ++row) text += Row(row) + "\n";
    return text;
  }
  std::string Ini() const { return c.Read(kIniHostPath); }
  std::string Dest(const std::string& name) const { return c.Read("ZOLT40/" + name); }
};

TEST(InstallDeviceType, ASerialPointingDeviceGetsItsFilesSectionAndEveryEntry) {
  DeviceMachine m;
  m.Start();
  m.Choose({"Pointing Device Selection", "Select the desired Pointing device", "and press 'Enter'.",
            "No Pointing Device", "Serial Tablet"},
           1);
  m.ExpectDriverDisk();
  m.Expect({"Active Area Dimensions", "ZOLT needs to know the dimensions of the"},
           {kKeyWordCtrlEnd, CharKey('7'), CharKey('.'), CharKey('2'), CharKey('5'), kKeyEnter});
  m.Expect({"Y Dimension (inches):"}, {kKeyEnter});
  m.Choose({"Port Number"}, 1);
  m.Choose({"Baud Rate"}, 2);
  m.Expect(Installed("Serial Tablet"), {kKeyEnter});

  EXPECT_EQ(InstallDeviceType(kPointingDevice), 0);
  EXPECT_EQ(m.Dest("TABLET.COM"), "driver SERIAL.COM");
  EXPECT_EQ(copytest::DosStamp("C:\\ZOLT40\\TABLET.COM"), copytest::DosStamp("A:\\SERIAL.COM"));
  // The section of the driver diskette's file stands in front of the old lines (angle brackets).
  EXPECT_EQ(m.Ini(), IniAfter("vkx=7.25\nvkgrin=tablet\nvky=6.00\nvkgicom=2\nvkb=2400\n",
                              "rate=high\naccel=2\nspeed=1\n"));
  EXPECT_FALSE(m.c.Exists("ZOLT40/TEMPFILE"));
  EXPECT_FALSE(m.c.Exists("ZOLT40/CGI.CFG"));
  EXPECT_STREQ(GetInstallData().PointingDeviceName, "Serial Tablet");
  EXPECT_FALSE(m.Shows("Serial Tablet"));  // every box is gone
}

TEST(InstallDeviceType, APointingDeviceWithoutFilesWritesOnlyItsName) {
  DeviceMachine m;
  m.Start();
  m.Choose({}, 0);
  m.Expect(Installed("No Pointing Device"), {kKeyEnter});

  EXPECT_EQ(InstallDeviceType(kPointingDevice), 0);
  EXPECT_EQ(m.Ini(), IniAfter("vkx=6.00\nvkgrin=nul\n"));
  EXPECT_EQ(m.machine().dos().InsertedMedium('A'), 0);  // no diskette was asked for
  EXPECT_STREQ(GetInstallData().PointingDeviceName, "No Pointing Device");
}

TEST(InstallDeviceType, TheDisplayMenuStartsOnTheDetectedDisplay) {
  struct Case {
    pc::VideoKind video;
    const char* device;
    const char* driver;
  };
  const std::vector<Case> cases = {
      {pc::VideoKind::Vga, "Colour Display", "col"},
      {pc::VideoKind::Mda, "Monochrome Display", "mono"},
      {pc::VideoKind::Hgc, "Monochrome Display", "mono"},
      {pc::VideoKind::EgaMono, "Monochrome Display", "mono"},
      {pc::VideoKind::Ega, "Colour Display", "col"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    DeviceMachine m;
    m.config.video = c.video;
    m.Start();
    m.Choose({"Display Device Selection",
              "The install program has highlighted the video display type that it",
              "has detected on your system.  You may press 'Enter' to accept this",
              "choice, or use the arrow keys to select a different display type."},
             0);
    m.ExpectDriverDisk();
    m.Expect(Installed(c.device), {kKeyEnter});

    EXPECT_EQ(InstallDeviceType(kDisplayDevice), 0);
    EXPECT_EQ(m.Ini(), IniAfter(std::string("vkx=6.00\ndisplay=") + c.driver + "\n"));
    EXPECT_STREQ(GetInstallData().DisplayDeviceName, c.device);
  }
}

TEST(InstallDeviceType, ADisplayMapValuePastTheListStartsOnTheFirstDisplay) {
  for (int16_t value : {3, 300, -1}) {
    SCOPED_TRACE(value);
    DeviceMachine m;
    m.Start();
    GetInstallData().DisplayMap[DisplayMapIndex()] = value;
    m.Choose({"Display Device Selection"}, 0);
    m.ExpectDriverDisk();
    m.Expect(Installed("Colour Display"), {kKeyEnter});
    EXPECT_EQ(InstallDeviceType(kDisplayDevice), 0);
  }
}

TEST(InstallDeviceType, AGraphicsDisplayIsRegisteredAndChangesConfigSysBeforeItsEntry) {
  DeviceMachine m;
  const std::string configSys = "FILES=20\r\nDEVICE=C:\\GSS\\GSSCGI.SYS /T\r\nBUFFERS=15\r\n";
  const std::string rewritten = "files=20\r\nbuffers=15\r\nDEVICE=C:\\ZOLT40\\cgistub.sys\r\n";
  m.c.Write("CONFIG.SYS", configSys);
  m.Start();
  m.Choose({}, 2);
  m.ExpectDriverDisk();
  m.Expect({"In order for ZOLT to run properly, changes must be"}, {kKeyEnter}, [&] {
    EXPECT_TRUE(m.c.Exists("ZOLT40/CGI.CFG"));
    EXPECT_EQ(m.Ini(), Dos(kIniBefore));
  });
  m.Expect({"Your config.sys file has been modified"}, {kKeyEnter});
  m.Expect(Installed("Graphics Display"), {kKeyEnter});

  EXPECT_EQ(InstallDeviceType(kDisplayDevice), 0);
  EXPECT_EQ(m.Dest("GFX.SYS"), "driver GFX.SYS");
  EXPECT_EQ(m.Dest("CGI.CFG"), "DRIVER=C:\\ZOLT40\\GFX.SYS\r\nDRIVER=C:\\ZOLT40\\GSSCGI.SYS /T");
  EXPECT_EQ(m.c.Read("CONFIG.SYS"), rewritten);
  EXPECT_EQ(m.Dest("CONFIG.OLD"), configSys);
  EXPECT_EQ(m.Dest("CONFIG.NEW"), rewritten);
  EXPECT_EQ(m.Ini(), IniAfter("vkx=6.00\ndisplay=gfx\n"));
  EXPECT_EQ(GetInstallData().ConfigSysHandled, 1);
  EXPECT_EQ(GetInstallData().ConfigSysModified, 1);
}

TEST(InstallDeviceType, HardcopyDevicesAddUpAndPointToTheMenuOption) {
  DeviceMachine m;
  m.Start();
  std::vector<std::string> report = Installed("Dot Matrix Printer");
  report.insert(report.end(),
                {"You may install additional hardcopy device", "drivers by reselecting the",
                 "\"Install Hardcopy Device Driver\"", "option in the Main Menu."});
  m.Choose({"Hard Copy Device Selection", "Select the desired Hard Copy device"}, 0);
  m.ExpectDriverDisk();
  m.Expect(report, {kKeyEnter});
  EXPECT_EQ(InstallDeviceType(kHardcopyDevice), 0);

  m.drivers.Write("LASER.PRN", "laser");
  m.Choose({}, 1);  // the driver diskette is known to be in the drive
  m.Expect(Installed("Laser Printer"), {kKeyEnter});
  EXPECT_EQ(InstallDeviceType(kHardcopyDevice), 0);

  EXPECT_EQ(m.Dest("MATRIX.PRN"), "driver MATRIX.PRN");
  EXPECT_EQ(m.Dest("LASER.PRN"), "laser");
  // Only the two sections went; no entry was set, so the blank lines stay as they were.
  EXPECT_EQ(m.Ini(), Dos("Vorlan INI File Version 4.00\n[Environment]\npath=c:\\zolt\nvkx=6.00\n"
                         "[mouse]\nspeed=1\n[printer]\nport=lpt1\n"));
  WriteCompletionFile();
  EXPECT_EQ(m.Dest("WHATDONE"),
            Dos("Vorlan Installation Completion File V2.10\nF-Option 0\nF-Option 1\nF-Option 2\n"
                "F-Option 3\nF-Option 4\nF-Option 5\nF-config.sys mods\nPointing: None\n"
                "Display:  None\nHardcopy: Dot Matrix Printer\nHardcopy: Laser Printer\n"));
}

TEST(InstallDeviceType, EveryOtherOutcomeIsReportedAndNothingIsRecorded) {
  struct Case {
    const char* name;
    int16_t kind;
    std::function<void(DeviceMachine&)> act;  // arranges the files and answers the questions
    int16_t result;
    std::vector<std::string> report;
  };
  const std::vector<Case> cases = {
      {"Esc in the menu", kPointingDevice, [](DeviceMachine& m) { m.Expect({}, {kKeyEsc}); }, 5,
       kCancelled},
      {"Esc at the diskette prompt", kHardcopyDevice,
       [](DeviceMachine& m) {
         m.Choose({}, 0);
         m.Expect(kDriverDiskPrompt, {kKeyEsc});
       },
       5, kCancelled},
      {"Esc at the baud rate", kPointingDevice,
       [](DeviceMachine& m) {
         m.Choose({}, 1);
         m.ExpectDriverDisk();
         m.Expect({}, {kKeyEnter});
         m.Expect({}, {kKeyEnter});
         m.Choose({}, 0);
         m.Expect({"Baud Rate"}, {kKeyEsc});
       },
       5, kCancelled},
      {"Esc during a copy", kPointingDevice,
       [](DeviceMachine& m) {
         m.drivers.Write("BIG.DRV", PatternBytes(100000));
         m.Choose({}, 2);
         // Esc waits behind the Enter that answers the prompt, for the copy to find it.
         m.Expect(kDriverDiskPrompt, {kKeyEnter, kKeyEsc},
                  [&m] { m.machine().dos().InsertMedium('A', kDriverMedium); });
       },
       7, kCancelled},
      {"a driver file missing from its diskette", kHardcopyDevice,
       [](DeviceMachine& m) {
         m.Choose({}, 1);
         m.ExpectDriverDisk();
       },
       1, kFileError},
      {"the file of a section missing", kPointingDevice,
       [](DeviceMachine& m) {
         std::filesystem::remove(m.drivers.path() / "MOUSE.INI");
         m.Choose({}, 1);
         m.ExpectDriverDisk();
       },
       6, kFileError},
      {"no configuration file",
       kPointingDevice,
       [](DeviceMachine& m) {
         std::filesystem::remove(m.c.path() / kIniHostPath);
         m.Choose({}, 0);
       },
       9,
       {"The initialization file, \"zolt.ini\", cannot", "be found in the destination directory."}},
      {"a full destination disk",
       kPointingDevice,
       [](DeviceMachine& m) {
         m.drivers.Write("BIG.DRV", PatternBytes(300000));
         m.Choose({}, 2);
         m.ExpectDriverDisk();
       },
       10,
       {"There is insufficent space on drive C:", "to complete the installation."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceMachine m;
    m.config.drives[1].capacity = 200000;
    m.Start();
    c.act(m);
    m.Expect(c.report, {kKeyEnter});
    EXPECT_EQ(InstallDeviceType(c.kind), c.result);
    EXPECT_STREQ(GetInstallData().PointingDeviceName, "None");
    EXPECT_EQ(GetInstallData().HardcopyCount, 0);
    EXPECT_FALSE(m.c.Exists("ZOLT40/BIG.DRV"));
    EXPECT_EQ(m.machine().keyboard().size(), 0u);
  }
}

TEST(InstallDeviceType, AnEmptyDeviceListIsReportedWithoutAMenu) {
  DeviceMachine m;
  m.Start();
  GetInstallData().DeviceLists[kHardcopyDevice].clear();
  m.Expect(kFileError, {kKeyEnter}, [&] { EXPECT_FALSE(m.Shows("Device Selection")); });
  EXPECT_EQ(InstallDeviceType(kHardcopyDevice), 1);
  EXPECT_EQ(GetInstallData().HardcopyCount, 0);
  EXPECT_EQ(m.Ini(), Dos(kIniBefore));
}

TEST(InstallDeviceType, AnUnknownKindIsFatal) {
  DeviceMachine m;
  m.Start();
  EXPECT_EQ(m.RunToExit([] { InstallDeviceType(3); }), 1);
  EXPECT_EQ(m.console(), FatalText("Unknown DeviceType in", "InstallDeviceType()", ""));
}

TEST(DisplayMapIndex, IsTheAdapterOrForAnEgaItsMonitor) {
  struct Case {
    pc::VideoKind video;
    int16_t index;
  };
  const std::vector<Case> cases = {
      {pc::VideoKind::None, 0},    {pc::VideoKind::Mda, 1},     {pc::VideoKind::Cga, 2},
      {pc::VideoKind::Ega, 3},     {pc::VideoKind::Mcga, 4},    {pc::VideoKind::Vga, 5},
      {pc::VideoKind::Hgc, 6},     {pc::VideoKind::HgcPlus, 7}, {pc::VideoKind::InColor, 8},
      {pc::VideoKind::EgaMono, 9}, {pc::VideoKind::EgaCga, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    InstallerMachine m;
    m.config.video = c.video;
    m.Boot();
    EXPECT_EQ(DisplayMapIndex(), c.index);
  }
}

TEST(DriverBaseName, IsTheFirstDestinationFileWithoutItsExtension) {
  struct Case {
    DeviceEntry entry;
    const char* base;
  };
  const std::vector<Case> cases = {
      {{"serial.com+mouse.ini[serial]", "tablet.com+zolt.ini<mouse>", "port", ""}, "tablet"},
      {{"Mouse.Com+a.b", "", "", ""}, "Mouse"},
      {{"NUL", "", "", ""}, "NUL"},
      {{"noext+x.y", "", "", ""}, "noext"},
      {{"", "", "", ""}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DriverBaseName(c.entry), c.base) << c.entry.Files;
}

}  // namespace
