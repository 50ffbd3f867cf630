#include "host/program_runner.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "host/exit_status.h"
#include "host/headless_frontend.h"
#include "host/screen_dump.h"
#include "pc/dos/kernel.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/video/video.h"
#include "support/drive_config.h"
#include "support/temp_dir.h"

namespace host {
namespace {

namespace fs = std::filesystem;

pc::Machine& M() {
  return *pc::Machine::Current();
}

uint16_t ReadKey() {
  pc::Regs r;
  r.setAh(0x00);
  M().Int86(0x16, r);
  return r.ax;
}

std::optional<uint16_t> PollKey() {
  pc::Regs r;
  r.setAh(0x01);
  M().Int86(0x16, r);
  if (r.zero()) return std::nullopt;
  return ReadKey();
}

void Show(std::string_view text) {
  const uint32_t base = M().video().Display().textBase;
  for (size_t i = 0; i < text.size(); ++i) M().memory().Write8(base + uint32_t(i) * 2, text[i]);
}

// A headless run on drives A: (two media) and C:, with its output caught.
class RunnerTest : public testing::Test {
 protected:
  RunnerTest() {
    std::vector<pc::MediumConfig> media;
    for (const char* dir : {"disk1", "disk2"}) {
      fs::create_directory(tmp.path() / dir);
      media.push_back(testsupport::Disk(tmp.path() / dir, "DISK"));
    }
    fs::create_directory(tmp.path() / "c");
    options.machine.drives = {testsupport::Diskette('A', media),
                              testsupport::Fixed('C', tmp.path() / "c")};
    options.screenFile = tmp.path() / "last.txt";
  }

  int Run(const std::string& script, const ProgramEntry& entry) {
    options.script = ParseKeyScript(script);
    HeadlessFrontend frontend(out, err);
    return RunProgram(options, entry, frontend);
  }

  // The first characters of the screen file the run left.
  std::string LastScreen(size_t length) { return tmp.Read("last.txt").substr(0, length); }

  testsupport::TempDir tmp;
  HostOptions options;
  std::ostringstream out, err;
};

TEST_F(RunnerTest, ExitStatusesAndTheLastScreenOfEveryEnding) {
  EXPECT_EQ(Run("",
                [] {
                  Show("returned");
                  return 0;
                }),
            0);
  EXPECT_EQ(LastScreen(8), "returned");

  EXPECT_EQ(Run("",
                [] {
                  Show("dos exit");
                  pc::Regs r;
                  r.ax = 0x4C01;
                  M().Int86(0x21, r);
                  return 0;
                }),
            1);
  EXPECT_EQ(LastScreen(8), "dos exit");

  std::vector<uint16_t> keys;
  EXPECT_EQ(Run("a{Enter}",
                [&] {
                  for (;;) {
                    keys.push_back(ReadKey());
                    Show("waiting " + std::to_string(keys.size()));
                  }
                  return 0;
                }),
            kExitKeysExhausted);
  EXPECT_EQ(keys, (std::vector<uint16_t>{0x1E61, 0x1C0D}));
  EXPECT_EQ(LastScreen(9), "waiting 2");

  EXPECT_THROW(Run("",
                   [] {
                     Show("crashed");
                     throw std::runtime_error("a fault");
                     return 0;
                   }),
               std::runtime_error);
  EXPECT_EQ(LastScreen(7), "crashed");
}

// A screen file that cannot be written, the last screen or a script's, fails a run that went
// well; a status that tells of worse stays.
TEST_F(RunnerTest, ALostScreenFileFailsARunThatWentWell) {
  const fs::path full = "/dev/full";
  if (!fs::exists(full)) GTEST_SKIP() << "no " << full;
  const std::string lost =
      "instmenu: cannot write the screen to /dev/full: No space left on device\n";
  const ProgramEntry returns = [] { return 0; };
  const ProgramEntry readsAKey = [] {
    ReadKey();
    return 0;
  };
  const ProgramEntry dosExit = [] {
    pc::Regs r;
    r.ax = 0x4C01;
    M().Int86(0x21, r);
    return 0;
  };
  const ProgramEntry waits = [] {
    for (;;) ReadKey();
    return 0;
  };
  struct Case {
    const char* what;
    const char* script;
    std::optional<fs::path> screenFile;
    const ProgramEntry& entry;
    int status;
  } cases[] = {
      {"the last screen", "", full, returns, kExitScreenLost},
      {"a script's screen", "{screen /dev/full}x", std::nullopt, readsAKey, kExitScreenLost},
      {"a script's screen, then out of keys", "{screen /dev/full}", tmp.path() / "last.txt", waits,
       kExitKeysExhausted},
      {"after a fatal error", "", full, dosExit, 1},
      {"out of keys", "", full, waits, kExitKeysExhausted},
  };
  for (const Case& c : cases) {
    err.str("");
    options.screenFile = c.screenFile;
    EXPECT_EQ(Run(c.script, c.entry), c.status) << c.what;
    EXPECT_EQ(err.str(), lost) << c.what;
  }
}

// Polls the keyboard `busy` times with machine activity between the polls, then up to ten
// times without; returns the number of the poll (from 0) that first saw a key, or -1.
int PollUntilKey(int busy) {
  for (int i = 0; i < busy + 10; ++i) {
    if (i < busy) M().memory().Write8(0x7000, uint8_t(i));  // a piece of work
    if (PollKey()) return i;
  }
  return -1;
}

TEST_F(RunnerTest, KeysWaitForTheProgramToBeIdleUnlessCounted) {
  constexpr int kBusy = 40;
  struct Case {
    const char* script;
    int seenAt;
  } cases[] = {
      {"{Esc}", kBusy + pc::Keyboard::kIdlePolls - 1},  // only once the work is done
      {"{poll 5}{Esc}", 4},                             // in the middle of the work
  };
  for (const Case& c : cases) {
    int seenAt = -2;
    EXPECT_EQ(Run(c.script,
                  [&] {
                    seenAt = PollUntilKey(kBusy);
                    return 0;
                  }),
              0);
    EXPECT_EQ(seenAt, c.seenAt) << c.script;
  }

  // A counted key right after a key the program waited for: counted from the work's first poll.
  int seenAt = -2;
  EXPECT_EQ(Run("{Enter}{poll 3}{Esc}",
                [&] {
                  ReadKey();
                  seenAt = PollUntilKey(kBusy);
                  return 0;
                }),
            0);
  EXPECT_EQ(seenAt, 2);

  // With the script used up, a busy program goes on; only a waiting one ends the run.
  EXPECT_EQ(Run("", [] { return PollUntilKey(kBusy) == -1 ? 7 : 0; }), kExitKeysExhausted);
  int busyPolls = 0;
  EXPECT_EQ(Run("",
                [&] {
                  for (; busyPolls < kBusy; ++busyPolls) {
                    M().memory().Write8(0x7000, uint8_t(busyPolls));
                    PollKey();
                  }
                  return 0;
                }),
            0);
  EXPECT_EQ(busyPolls, kBusy);
}

// A front end that holds input back for its first idle polls, as the terminal does while the
// user cannot see the screen.
class HoldingFrontend : public HeadlessFrontend {
 public:
  HoldingFrontend(std::ostream& out, std::ostream& err, int held)
      : HeadlessFrontend(out, err), held_(held) {}
  bool InputHeld() const override { return held_ > 0; }
  void NeedKeys(pc::Machine& machine, bool idle, bool waiting) override {
    if (held_ > 0) {
      if (idle) --held_;
      return;
    }
    HeadlessFrontend::NeedKeys(machine, idle, waiting);
  }

 private:
  int held_;
};

TEST_F(RunnerTest, HeldInputKeepsTheScriptBack) {
  options.script = ParseKeyScript("{Esc}");
  HoldingFrontend frontend(out, err, 20);
  int seenAt = -2;
  EXPECT_EQ(RunProgram(
                options,
                [&] {
                  for (int i = 0; i < 100; ++i)
                    if (PollKey()) {
                      seenAt = i;
                      break;
                    }
                  return 0;
                },
                frontend),
            0);
  // Twenty idle polls held back, then the script's own idle rule.
  EXPECT_GE(seenAt, 20);
  EXPECT_LT(seenAt, 20 + 2 * pc::Keyboard::kIdlePolls);
}

TEST_F(RunnerTest, DiskAndScreenActionsHappenWhileTheProgramWaits) {
  std::vector<int> inserted;
  EXPECT_EQ(
      Run("{disk A 2}{Enter}{screen " + (tmp.path() / "mid.txt").string() + "}{disk A none}{Enter}",
          [&] {
            inserted.push_back(M().dos().InsertedMedium('A'));
            ReadKey();
            inserted.push_back(M().dos().InsertedMedium('A'));
            Show("second disk");
            ReadKey();
            inserted.push_back(M().dos().InsertedMedium('A'));
            Show("drive empty");
            return 0;
          }),
      0);
  EXPECT_EQ(inserted, (std::vector<int>{0, 1, -1}));
  EXPECT_EQ(tmp.Read("mid.txt").substr(0, 11), "second disk");
  EXPECT_EQ(LastScreen(11), "drive empty");
  EXPECT_EQ(err.str(), "");

  // A change the machine refuses is said, not passed over.
  EXPECT_EQ(Run("{disk B 1}{Enter}", [] { return ReadKey() == 0x1C0D ? 0 : 7; }), 0);
  EXPECT_NE(err.str().find("cannot put medium 1 in drive B:"), std::string::npos) << err.str();
}

TEST_F(RunnerTest, ConsoleOutputReachesTheHostStreamsAsUtf8) {
  EXPECT_EQ(Run("",
                [] {
                  M().hooks().consoleWrite(1, "caf\x82\n");
                  M().hooks().consoleWrite(2, "\xC9\xCD\xBB\n");
                  return 0;
                }),
            0);
  EXPECT_EQ(out.str(), "café\n");
  EXPECT_EQ(err.str(), "╔═╗\n");
}

}  // namespace
}  // namespace host
