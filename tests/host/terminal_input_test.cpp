#include "host/terminal_input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "host/wake_pipe.h"

namespace host {
namespace {

using namespace std::chrono_literals;

TEST(TerminalInput, EscDelayFromTheEnvironment) {
  struct Case {
    const char* value;
    std::chrono::milliseconds delay;
  } cases[] = {
      {nullptr, 100ms},
      {"", 100ms},
      {"25", 25ms},
      {"0", 0ms},
      {"abc", 100ms},
      {"-5", 100ms},
      {"99999999999999", 10'000ms},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TerminalInput::EscDelayFrom(c.value), c.delay) << (c.value ? c.value : "unset");
}

// The keys' bytes come through a pipe, as they do from a terminal over a slow link.
class TerminalInputTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe(fds), 0); }
  void TearDown() override {
    close(fds[0]);
    close(fds[1]);
  }
  void Send(std::string_view bytes) {
    ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  int fds[2] = {-1, -1};
};

// An arrow key whose bytes come apart is still the arrow while the pause is within the Esc
// delay; a lone Esc comes out once the delay has passed.
TEST_F(TerminalInputTest, EscWaitsForTheRestOfASequence) {
  TerminalInput input(fds[0], 2000ms);
  Send("\x1B");
  EXPECT_TRUE(input.Read(0ms).empty());
  std::this_thread::sleep_for(60ms);  // the link's pause between the bytes
  Send("[C");
  EXPECT_EQ(input.Read(1000ms), std::vector<TerminalKey>{TerminalKey::Bios(0x4D00)});

  TerminalInput quick(fds[0], 20ms);
  Send("\x1B");
  const auto start = std::chrono::steady_clock::now();
  std::vector<TerminalKey> keys;
  while (keys.empty() && std::chrono::steady_clock::now() - start < 5s)
    keys = quick.Read(TerminalInput::kForever);
  EXPECT_EQ(keys, std::vector<TerminalKey>{TerminalKey::Bios(0x011B)});
  EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
}

// Bytes read before the input started (while the terminal was asked about its palette) come
// first; a wait with no end ends for the wake pipe, as a signal's handler writes it.
TEST_F(TerminalInputTest, EarlyBytesFirstAndWakingEndsTheWait) {
  TerminalInput input(fds[0], 100ms, "a");
  Send("b");
  EXPECT_EQ(input.Read(TerminalInput::kForever),
            (std::vector<TerminalKey>{TerminalKey::Bios(0x1E61), TerminalKey::Bios(0x3062)}));
  ASSERT_GE(wake_pipe::Open(), 0);
  std::thread waker([] {
    std::this_thread::sleep_for(50ms);
    wake_pipe::Wake();
  });
  EXPECT_TRUE(input.Read(TerminalInput::kForever).empty());
  waker.join();
}

}  // namespace
}  // namespace host
