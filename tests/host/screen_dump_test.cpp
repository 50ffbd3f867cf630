#include "host/screen_dump.h"

#include <gtest/gtest.h>

#include "pc/machine.h"
#include "pc/video/video.h"
#include "support/temp_dir.h"

namespace host {
namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;

pc::MachineConfig WithVideo(pc::VideoKind kind) {
  pc::MachineConfig config;
  config.video = kind;
  return config;
}

// Writes code page 437 bytes into the cells of a row, attribute 1Fh, from `base`.
void Put(pc::Machine& m, uint32_t base, int row, int col, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const uint32_t cell = base + uint32_t((row * kColumns + col + int(i)) * 2);
    m.memory().Write8(cell, uint8_t(text[i]));
    m.memory().Write8(cell + 1, 0x1F);
  }
}

// A line of the golden screen: the text, then blanks up to 80 characters.
std::string Line(std::string_view utf8, int characters) {
  return std::string(utf8) + std::string(size_t(kColumns - characters), ' ') + "\n";
}

TEST(ScreenDump, ShowsTheDisplayedPageAsUtf8Lines) {
  pc::Machine m(WithVideo(pc::VideoKind::Vga));
  const uint32_t base = m.video().Display().textBase;
  Put(m, base, 0, 0, "\xC9\xCD\xCD\xCD\xBB");
  Put(m, base, 1, 0, std::string_view("\xBA\x01\x00\x82\xBA", 5));  // code 0 shows as a blank
  Put(m, base, 2, 0, "\xC8\xCD\xCD\xCD\xBC");
  Put(m, base, 24, 73, "\xB0\xB1\xB2\xDB \xFB\x7F");

  std::string expected = Line("╔═══╗", 5) + Line("║☺ é║", 5) + Line("╚═══╝", 5);
  for (int row = 3; row < kRows - 1; ++row) expected += Line("", 0);
  expected += std::string(73, ' ') + "░▒▓█ √⌂\n";
  EXPECT_EQ(DumpScreen(m), expected);
}

TEST(ScreenDump, FollowsTheAdapterThatIsShown) {
  struct Case {
    pc::VideoKind kind;
    uint32_t shown, hidden;
  } cases[] = {
      {pc::VideoKind::Vga, 0xB8000, 0xB0000},
      {pc::VideoKind::Mda, 0xB0000, 0xB8000},
  };
  for (const Case& c : cases) {
    pc::Machine m(WithVideo(c.kind));
    Put(m, c.shown, 0, 0, "shown");
    Put(m, c.hidden, 0, 0, "hidden");
    EXPECT_EQ(DumpScreen(m).substr(0, 6), "shown ") << int(c.kind);
  }
  // Without video the screen is blank, still 25 lines of 80.
  pc::Machine none(WithVideo(pc::VideoKind::None));
  Put(none, 0xB8000, 0, 0, "x");
  std::string blank;
  for (int row = 0; row < kRows; ++row) blank += Line("", 0);
  EXPECT_EQ(DumpScreen(none), blank);
}

TEST(ScreenDump, WritesTheFileOrSaysWhyNot) {
  testsupport::TempDir tmp;
  pc::Machine m(WithVideo(pc::VideoKind::Vga));
  Put(m, m.video().Display().textBase, 0, 0, "saved");
  tmp.Write("screen.txt", "an older and much longer screen file than the new one could ever be");
  EXPECT_EQ(WriteScreenFile(m, tmp.path() / "screen.txt"), "");
  EXPECT_EQ(tmp.Read("screen.txt"), DumpScreen(m));
  const std::string failure = WriteScreenFile(m, tmp.path() / "no" / "screen.txt");
  EXPECT_NE(failure.find("cannot write the screen to"), std::string::npos) << failure;
  // A device that takes nothing fails at the write, not at the open.
  if (std::filesystem::exists("/dev/full")) {
    EXPECT_EQ(WriteScreenFile(m, "/dev/full"),
              "cannot write the screen to /dev/full: No space left on device");
  }
}

}  // namespace
}  // namespace host
