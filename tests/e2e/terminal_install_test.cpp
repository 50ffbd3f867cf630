// An installation of the sample in a real terminal that takes the roads a default run does not:
// an EGA machine, whose display menu starts on the EGA entry; a refused active area dimension
// corrected in place; a serial tablet on COM2 at 2400 baud; two hardcopy devices, the second a
// graphics plotter; and an empty drive at a diskette request. Diskettes are changed only with the
// host's F12 picker, and the installed tree is checked on the host afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "install_fixture.h"
#include "tmux_pane.h"

namespace e2e {
namespace {

constexpr int kPaneColumns = 100;
constexpr int kPaneRows = 30;
// A local time half an hour off UTC with summer time, so that a DOS time taken as UTC, or
// converted one way only, shows in the installed files' times.
constexpr const char* kLocalZone = "NST3:30NDT,M3.2.0,M11.1.0";
constexpr const char* kExitMarker = "exit=";

// Waits until every text of waitFor shows and none of gone does, then sends keys.
struct Step {
  std::vector<std::string> waitFor;
  std::vector<std::string> keys;
  std::vector<std::string> gone = {};
};

std::string StatusOf(int medium) {
  return "A: " + SampleInstall::DiskName(medium - 1) + " [" + kSampleLabels[medium - 1] + "] " +
         std::to_string(medium) + "/" + std::to_string(kSampleDiskettes);
}

// Opens the picker, which starts on what the drive holds, moves to the wanted entry, puts it in,
// and answers the diskette request once the status line shows the change.
std::vector<Step> PickMedium(const std::vector<std::string>& moves, const std::string& status) {
  std::vector<std::string> keys = moves;
  keys.push_back("Enter");
  return {{{}, {"F12"}}, {{"Diskette drives"}, keys}, {{status}, {"Enter"}, {"Diskette drives"}}};
}

constexpr Installed kInstalledFiles[] = {
    {"ZOLT.EXE", 0, "ZOLT.EXE"},           {"README.DOC", 0, "readme.txt"},
    {"CGISTUB.SYS", 0, "cgistub.sys"},     {"GSSCGI.SYS", 0, "GSSCGI.SYS"},
    {"ZOLT.HLP", 1, "zolt.hlp"},           {"ZOLT.FNT", 1, "ZOLT.FNT"},
    {"SAMPLES/DEMO1.ZLT", 1, "demo1.zlt"}, {"SAMPLES/DEMO2.ZLT", 1, "demo2.zlt"},
    {"TUTORIAL.DOC", 2, "tutorial.txt"},   {"ZTAB.SYS", 2, "ZTABLET.SYS"},
    {"ZEGA.SYS", 2, "zega.sys"},           {"ZDOT24.DRV", 1, "zdot24.drv"},
    {"ZPLOT.SYS", 1, "zplot.sys"},
};

// The tablet's section, the Environment entries as typed and chosen, the EGA section, the 24-pin
// printer's lines in front of an empty Hardcopy section, and the plotter's whole file.
constexpr const char* kIniFile =
    "Vorlan INI File Version 4.00\r\n\r\n"
    "[Pointer]\r\ninterface=serial\r\nprotocol=tablet\r\nbuttons=4\r\n\r\n"
    "[Environment]\r\nvkgrin=ztab\r\nvkx=12.5\r\nvky=8.00\r\nvkgicom=2\r\nvkb=2400\r\n"
    "display=zega\r\n\r\n"
    "[Display]\r\nwidth=640\r\nheight=350\r\ncolours=16\r\n"
    "[Hardcopy]\r\nprinter=dotmatrix\r\npins=24\r\nresolution=180\r\n"
    "[Plotter]\r\nplotter=pen\r\npens=6\r\nstep=0.025\r\n";
// Both graphics drivers in front of the GSS line, which has no line end.
constexpr const char* kCgiFile =
    "DRIVER=C:\\ZOLT\\ZEGA.SYS\r\nDRIVER=C:\\ZOLT\\ZPLOT.SYS\r\nDRIVER=C:\\ZOLT\\GSSCGI.SYS /T";
constexpr const char* kNewConfigSys = "files=30\r\nbuffers=20\r\nDEVICE=C:\\ZOLT\\cgistub.sys\r\n";
constexpr const char* kCompletionFile =
    "Vorlan Installation Completion File V2.10\r\n"
    "T-Option 0\r\nT-Option 1\r\nT-Option 2\r\nT-Option 3\r\nT-Option 4\r\nF-Option 5\r\n"
    "T-config.sys mods\r\n"
    "Pointing: Digitizing Tablet, 12 x 12\r\nDisplay:  EGA Enhanced Graphics\r\n"
    "Hardcopy: Dot Matrix Printer, 24 Pin\r\nHardcopy: Pen Plotter\r\n";
constexpr const char* kClosingLines[] = {
    "ZOLT 4.0 is installed.  Type ZOLT to start it.",
    "Welcome to ZOLT!  README.DOC in the ZOLT directory has the latest news,",
    "and TUTORIAL.DOC takes you from 0% to 100% in one afternoon.",
    "CONFIG.SYS now loads the ZOLT graphics driver stub.  Restart your",
    "computer before you start ZOLT.",
};

std::vector<Step> InstallationSteps() {
  const std::string installed = "driver has been installed.";
  const std::string mainMenu = "Select the desired installation task.";
  std::vector<Step> steps = {
      {{"Welcome to the ZOLT Installation & Configuration Program."}, {"Enter"}},
      {{"Which drive should be used as the source drive?"}, {"Enter"}},
      {{"To which drive should the files be copied?"}, {"Enter"}},
      {{"In what directory do you wish to install ZOLT?"}, {"Enter"}},
      {{"Do you wish to create it?"}, {"Enter"}},
      {{"reenter the information."}, {"Enter"}},
      {{"►  Copy Program Files", StatusOf(1)}, {"Enter"}},
  };
  auto append = [&steps](const std::vector<Step>& more) {
    steps.insert(steps.end(), more.begin(), more.end());
  };
  // An empty drive cannot be identified, so the same request comes again.
  append({{{"\"Program Disk 2\"", "into drive A:."}, {}}});
  append(PickMedium({"Down", "Down", "Down"}, "A: (empty)"));
  append(PickMedium({"Up", "Up"}, StatusOf(2)));
  append({{{"\"Device Driver Disk\""}, {}}});
  append(PickMedium({"Down"}, StatusOf(3)));
  append({
      {{"►  Install Pointing Device Driver", "√ Copy Program Files"}, {"Enter"}},
      {{"Pointing Device Selection"}, {"Down", "Down", "Down", "Enter"}},
      // The field starts as 6.00 and typing overwrites it.
      {{"What is the width (in inches) of this active area?", "║6.00  ║"}, {"99", "Enter"}},
      {{"\"9900\" is not a valid dimension."}, {"Enter"}},
      {{"║9900  ║"}, {"Home", "12.5", "Enter"}, {"is not a valid dimension."}},
      {{"What is the height (in inches) of this active area?"}, {"8", "Enter"}},
      {{"Port Number", "COM4"}, {"Down", "Enter"}},
      {{"Baud Rate", "110"}, {"Down", "Down", "Enter"}},
      {{"Digitizing Tablet, 12 x 12", installed}, {"Enter"}},
      {{"►  Install Display Driver", mainMenu}, {"Enter"}, {installed}},
      // The machine is an EGA with a colour display.
      {{"Display Device Selection", "►EGA Enhanced Graphics"}, {"Enter"}},
      {{"made to your config.sys file."}, {"Enter"}},
      {{"Your config.sys file has been modified"}, {"Enter"}},
      {{"EGA Enhanced Graphics", installed}, {"Enter"}},
      {{"►  Install Hardcopy Device Driver", mainMenu}, {"Enter"}, {installed}},
      {{"Hard Copy Device Selection"}, {"Down", "Down", "Enter"}},
      {{"\"Program Disk 2\""}, {}},
  });
  append(PickMedium({"Up"}, StatusOf(2)));
  append({
      {{"Dot Matrix Printer, 24 Pin", "option in the Main Menu."}, {"Enter"}},
      // A second hardcopy device from the same diskette, which is not asked for again; the
      // CONFIG.SYS step was done with the display and is not offered again.
      {{"►  Display Installation Summary", mainMenu}, {"Up", "Enter"}, {installed}},
      {{"Hard Copy Device Selection"}, {"Down", "Down", "Down", "Enter"}},
      {{"Pen Plotter", "option in the Main Menu."}, {"Enter"}},
      {{"►  Display Installation Summary", mainMenu}, {"Enter"}, {installed}},
      {{"Pointing Device: Digitizing Tablet, 12 x 12", "Display: EGA Enhanced Graphics",
        "  Dot Matrix Printer, 24 Pin", "  Pen Plotter"},
       {"Enter"}},
      {{"►  Return to DOS", "√ Display Installation Summary"}, {"Enter"}},
      {{"Exit the installation program now?"}, {"Enter"}},
      {{"Please insert the Installation Disk"}, {}},
  });
  append(PickMedium({"Up"}, StatusOf(1)));
  return steps;
}

bool Shows(const std::string& pane, const std::string& text) {
  return pane.find(text) != std::string::npos;
}

TEST(TerminalInstall, TabletEgaAndTwoPrintersWithDisketteChangesByThePicker) {
  if (!TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  SampleInstall run;
  std::string command = ShellQuote(INSTMENU_PATH) + " --video ega -A";
  for (int i = 0; i < kSampleDiskettes; ++i)
    command += " " + ShellQuote(std::string(kSampleLabels[i]) + "=" + run.Disk(i).string());
  command += " -C " + ShellQuote(run.C().string());
  TmuxPane pane(run.tmp.path(), kPaneColumns, kPaneRows,
                "export TERM=tmux-256color LC_ALL=C.UTF-8 TZ=" + ShellQuote(kLocalZone) + "; " +
                    command + "; echo \"" + kExitMarker + "$?\"");

  for (const Step& step : InstallationSteps()) {
    ASSERT_TRUE(pane.WaitFor([&](const std::string& text) {
      for (const std::string& want : step.waitFor)
        if (!Shows(text, want)) return false;
      for (const std::string& unwanted : step.gone)
        if (Shows(text, unwanted)) return false;
      return true;
    })) << (step.waitFor.empty() ? "" : step.waitFor.front())
        << "\n"
        << pane.Capture();
    if (!step.keys.empty()) pane.SendKeys(step.keys);
  }
  ASSERT_TRUE(pane.WaitForText(kExitMarker)) << pane.Capture();
  const std::string closing = pane.Capture();
  EXPECT_TRUE(Shows(closing, std::string(kExitMarker) + "0\n")) << closing;
  // The program has left the full screen, so its closing messages stay on the normal screen.
  EXPECT_EQ(pane.Format("#{alternate_on}"), "0");
  for (const char* line : kClosingLines) EXPECT_TRUE(Shows(closing, line)) << line << closing;
  EXPECT_FALSE(Shows(closing, "is not complete")) << closing;

  ExpectInstalledTree(run, kInstalledFiles);

  EXPECT_EQ(ReadHostFile(run.C() / "ZOLT/ZOLT.INI"), kIniFile);
  EXPECT_EQ(ReadHostFile(run.C() / "ZOLT/CGI.CFG"), kCgiFile);
  EXPECT_EQ(ReadHostFile(run.C() / "CONFIG.SYS"), kNewConfigSys);
  EXPECT_EQ(ReadHostFile(run.C() / "ZOLT/CONFIG.NEW"), kNewConfigSys);
  EXPECT_EQ(ReadHostFile(run.C() / "ZOLT/CONFIG.OLD"), kSampleConfigSys);
  EXPECT_EQ(ReadHostFile(run.C() / "ZOLT/WHATDONE"), kCompletionFile);
}

}  // namespace
}  // namespace e2e
