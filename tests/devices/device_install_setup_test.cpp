#include "devices/device_setup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "devices/device_install.h"
#include "dialogs/dialog_fixture.h"
#include "editor_test_support.h"
#include "installer/data_file_reader_text.h"
#include "installer/install_data.h"
#include "installer/installer_machine.h"
#include "installer/run_ends.h"

namespace {

using dialogtest::CharKey;
using dialogtest::kKeyWordCtrlEnd;
using dialogtest::kKeyWordDown;
using editortest::Dos;
using editortest::kIniHostPath;
using installertest::InstallerMachine;
using installertest::kKeyEnter;
using installertest::kKeyEsc;

const std::string kIniBefore = "Vorlan INI File Version 4.00\n[Environment]\npath=c:\\zolt\n";

// The installer screen over the default destination's configuration file, with the product
// named so the prompts can be seen to name it.
struct SetupMachine : InstallerMachine {
  SetupMachine() {
    c.Write(kIniHostPath, Dos(kIniBefore));
    Boot();
    SetUpScreen();
    CopyBounded(GetInstallData().ProgramName, "ZOLT");
  }
  void Type(const std::string& text) {
    for (char ch : text) Press({CharKey(ch)});
  }
  // Replaces the value in the field the cursor is in and leaves it with Enter.
  void Answer(const std::string& value) {
    Press({kKeyWordCtrlEnd});
    Type(value);
    Press({kKeyEnter});
  }
  std::string Ini() const { return c.Read(kIniHostPath); }
  std::string IniWith(const std::string& entries) const {
    return Dos("Vorlan INI File Version 4.00\n\n[Environment]\npath=c:\\zolt\n" + entries);
  }
};

TEST(DimensionValidator, AcceptsDigitsAndPointsFromAHundredthToSixtyFourInches) {
  struct Case {
    const char* text;
    int16_t expected;
    const char* after;  // the field once checked
  };
  const std::vector<Case> cases = {
      {"6.00", 1, "6.00"},   {"0.01", 1, "0.01"},   {"64", 1, "64"}, {"64.0", 1, "64.0"},
      {"1.2.3", 1, "1.2.3"},  // read as 1.2
      {"7.5  ", 1, "7.5"},   {"64.5", 0, "64.5"},   {"-1", 0, "-1"}, {"1e2", 0, "1e2"},
      {"0", 0, "0"},         {"0.009", 0, "0.009"}, {"", 0, ""},     {".", 0, "."},
      {" 5", 0, " 5"},       {"5 .5", 0, "5 .5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetupMachine m;
    char field[16];
    std::strcpy(field, c.text);
    if (c.expected == 0) {
      m.WhenWaiting([&] {
        EXPECT_TRUE(m.Shows(std::string("\"") + c.after + "\" is not a valid dimension."));
        EXPECT_TRUE(m.Shows("Please enter a number such as \"11.50\"."));
        m.Press({kKeyEnter});
      });
    }
    // An accepted value shows nothing: a box would wait for a key that never comes.
    EXPECT_EQ(DimensionValidator(field), c.expected);
    EXPECT_STREQ(field, c.after);
  }
}

TEST(ActiveAreaSetup, AsksForWidthThenHeightAndWritesBoth) {
  SetupMachine m;
  m.WhenWaiting([&] {
    for (const char* text :
         {"Active Area Dimensions", "ZOLT needs to know the dimensions of the",
          "active area of your pointing device.  For a mouse, this corresponds",
          "to the distance the mouse must be moved to traverse the screen.",
          "What is the width (in inches) of this active area?", "X Dimension (inches):"})
      EXPECT_TRUE(m.Shows(text)) << text;
    EXPECT_FALSE(m.Shows("height"));
    m.Answer("7.25");
  });
  m.WhenWaiting([&] {
    EXPECT_TRUE(m.Shows("What is the height (in inches) of this active area?"));
    EXPECT_TRUE(m.Shows("Y Dimension (inches):"));
    EXPECT_FALSE(m.Shows("width"));
    m.Press({kKeyEnter});  // the offered 6.00
  });
  EXPECT_EQ(ActiveAreaSetup(), 0);
  EXPECT_EQ(m.Ini(), m.IniWith("vkx=7.25\nvky=6.00\n"));
}

TEST(ActiveAreaSetup, ARefusedDimensionKeepsTheUserInTheField) {
  SetupMachine m;
  m.Answer("64.5");
  m.WhenWaiting([&] {
    EXPECT_TRUE(m.Shows("\"64.5\" is not a valid dimension."));
    m.Press({kKeyEnter});
  });
  m.WhenWaiting([&] {
    EXPECT_TRUE(m.Shows("X Dimension (inches):"));
    m.Answer("12");
  });
  m.WhenWaiting([&] { m.Answer("3.5"); });
  EXPECT_EQ(ActiveAreaSetup(), 0);
  EXPECT_EQ(m.Ini(), m.IniWith("vkx=12\nvky=3.5\n"));
}

TEST(ActiveAreaSetup, EscAtEitherQuestionCancelsAndWritesNothing) {
  for (bool atHeight : {false, true}) {
    SCOPED_TRACE(atHeight ? "height" : "width");
    SetupMachine m;
    if (atHeight) m.Answer("8");
    m.WhenWaiting([&] { m.Press({kKeyEsc}); });
    EXPECT_EQ(ActiveAreaSetup(), 5);
    EXPECT_EQ(m.Ini(), Dos(kIniBefore));
  }
}

TEST(SerialPortSetup, WritesThePortNumberAndTheBaudRateChosen) {
  struct Case {
    int portDowns;
    int baudDowns;
    std::string entries;
  };
  const std::vector<Case> cases = {
      {0, 0, "vkgicom=1\nvkb=9600\n"},
      {1, 2, "vkgicom=2\nvkb=2400\n"},
      {3, 6, "vkgicom=4\nvkb=110\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    SetupMachine m;
    m.WhenWaiting([&] {
      for (const char* text : {"Port Number", "Select the com port you wish to use",
                               "for your pointing device.", "COM1", "COM4"})
        EXPECT_TRUE(m.Shows(text)) << text;
      for (int i = 0; i < c.portDowns; ++i) m.Press({kKeyWordDown});
      m.Press({kKeyEnter});
    });
    m.WhenWaiting([&] {
      for (const char* text : {"Baud Rate", "Select the appropriate baud rate", "9600", "110"})
        EXPECT_TRUE(m.Shows(text)) << text;
      for (int i = 0; i < c.baudDowns; ++i) m.Press({kKeyWordDown});
      m.Press({kKeyEnter});
    });
    EXPECT_EQ(SerialPortSetup(), 0);
    EXPECT_EQ(m.Ini(), m.IniWith(c.entries));
  }
}

TEST(SerialPortSetup, EscAtTheBaudRateKeepsThePortAlreadyWritten) {
  for (bool atBaud : {false, true}) {
    SCOPED_TRACE(atBaud ? "baud rate" : "port");
    SetupMachine m;
    if (atBaud) m.Press({kKeyWordDown, kKeyEnter});
    m.WhenWaiting([&] { m.Press({kKeyEsc}); });
    EXPECT_EQ(SerialPortSetup(), 5);
    EXPECT_EQ(m.Ini(), atBaud ? m.IniWith("vkgicom=2\n") : Dos(kIniBefore));
  }
}

TEST(PointingDeviceSetup, AsksOnlyWhatTheDeviceNeeds) {
  struct Case {
    DeviceEntry entry;
    std::vector<uint16_t> keys;  // width, height, then port and baud rate
    std::string entries;
  };
  const std::vector<Case> cases = {
      {{"nul", "", "", "No Pointing Device"}, {}, "vkgrin=nul\n"},
      {{"mouse.com", "", "", "Bus Mouse"},
       {kKeyEnter, kKeyEnter},
       "vkgrin=mouse\nvkx=6.00\nvky=6.00\n"},
      {{"a.com+b.drv", "tab.sys+x.drv", "port", "Serial Tablet"},
       {kKeyEnter, kKeyEnter, kKeyWordDown, kKeyEnter, kKeyEnter},
       "vkgrin=tab\nvkx=6.00\nvky=6.00\nvkgicom=2\nvkb=9600\n"},
      // Only "port" itself marks a serial device.
      {{"pen.com", "", "ports", "Light Pen"},
       {kKeyEnter, kKeyEnter},
       "vkgrin=pen\nvkx=6.00\nvky=6.00\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry.DeviceName);
    SetupMachine m;
    for (uint16_t key : c.keys) m.WhenWaiting([&m, key] { m.Press({key}); });
    EXPECT_EQ(PointingDeviceSetup(c.entry), 0);
    EXPECT_EQ(m.Ini(), m.IniWith(c.entries));
  }
}

TEST(PointingDeviceSetup, AMissingConfigurationFileAsksNothing) {
  SetupMachine m;
  std::filesystem::remove(m.c.path() / kIniHostPath);
  EXPECT_EQ(PointingDeviceSetup({"mouse.com", "", "port", "Bus Mouse"}), 9);
  EXPECT_FALSE(m.c.Exists(kIniHostPath));
}

}  // namespace
