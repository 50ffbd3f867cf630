#include "installer/summary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "flow_machine.h"
#include "installer/completion_file.h"
#include "installer/install_data.h"
#include "installer/run_ends.h"

namespace {

using dialogtest::CharKey;
using flowtest::ScreenText;
using installertest::InstallerMachine;
using installertest::kKeyEnter;

struct SummaryMachine : InstallerMachine {
  SummaryMachine() {
    Boot();
    SetUpScreen();
  }
};

TEST(ShowSummary, WithoutHardcopyDevicesIsNineRowsHighAtRowSeven) {
  SummaryMachine m;
  UpdateCompleted(kPointingDevice, "Serial Mouse");
  std::string screen;
  m.WhenWaiting([&] {
    screen = ScreenText(m, 6, 17);
    m.Press({kKeyEnter});
  });
  ShowSummary();
  EXPECT_EQ(screen,
            "\n"
            "       ╔══════════════════════Installation Summary══════════════════════╗\n"
            "       ║                                                                ║\n"
            "       ║ Pointing Device: Serial Mouse                                  ║\n"
            "       ║                                                                ║\n"
            "       ║ Display: None                                                  ║\n"
            "       ║                                                                ║\n"
            "       ║ Hardcopy Devices:                                       ╔════╗ ║\n"
            "       ║                                                         ║ OK ║ ║\n"
            "       ║                                                         ╚════╝ ║\n"
            "       ╚════════════════════════════════════════════════════════════════╝\n"
            "\n");
  for (int row = 0; row < 24; ++row) EXPECT_EQ(m.Row(row), "") << "the summary is gone: " << row;
}

TEST(ShowSummary, TenHardcopyDevicesMakeItNineteenRowsHighAtRowTwo) {
  SummaryMachine m;
  for (int i = 0; i < 12; ++i)
    UpdateCompleted(kHardcopyDevice, "Printer " + std::string(1, char('A' + i)));
  std::string screen;
  m.WhenWaiting([&] {
    screen = ScreenText(m, 2, 21);
    m.Press({CharKey('o')});
  });
  ShowSummary();
  EXPECT_EQ(screen,
            "       ╔══════════════════════Installation Summary══════════════════════╗\n"
            "       ║                                                                ║\n"
            "       ║ Pointing Device: None                                          ║\n"
            "       ║                                                                ║\n"
            "       ║ Display: None                                                  ║\n"
            "       ║                                                                ║\n"
            "       ║ Hardcopy Devices:                                              ║\n"
            "       ║   Printer A                                                    ║\n"
            "       ║   Printer B                                                    ║\n"
            "       ║   Printer C                                                    ║\n"
            "       ║   Printer D                                                    ║\n"
            "       ║   Printer E                                                    ║\n"
            "       ║   Printer F                                                    ║\n"
            "       ║   Printer G                                                    ║\n"
            "       ║   Printer H                                                    ║\n"
            "       ║   Printer I                                                    ║\n"
            "       ║   Others (Not Shown)...                                 ╔════╗ ║\n"
            "       ║                                                         ║ OK ║ ║\n"
            "       ║                                                         ╚════╝ ║\n"
            "       ╚════════════════════════════════════════════════════════════════╝\n");
}

}  // namespace
