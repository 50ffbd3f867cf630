// The program's PSP and environment block as the kernel builds them at boot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos_proc_calls.h"
#include "pc/dos/kernel.h"
#include "pc/dos/process.h"

namespace pc {
namespace {

using namespace std::string_literals;
using proctest::Bytes;
using proctest::Dos;
using proctest::Linear;

// The environment block of a booted machine, as far as its memory block reaches.
std::string EnvironmentOf(Machine& m) {
  const uint16_t psp = m.dos().pspSegment();
  const uint16_t segment = m.memory().Read16(Linear(psp, kPspOffsetEnvironment));
  const uint16_t paragraphs = m.memory().Read16(Linear(segment - 1, kMcbOffsetSize));
  EXPECT_EQ(m.memory().Read16(Linear(segment - 1, kMcbOffsetOwner)), psp)
      << "the environment belongs to the program";
  return Bytes(m, segment, paragraphs * kParagraphBytes);
}

TEST(DosPsp, HoldsInt20TopOfMemoryEnvironmentAndCommandTail) {
  MachineConfig config;
  config.commandTail = " /test LOG.TXT";
  Machine m(config);
  const uint16_t psp = m.dos().pspSegment();
  const std::string bytes = Bytes(m, psp, 0x100);
  EXPECT_EQ(bytes.substr(0, 2), "\xCD\x20");
  EXPECT_EQ(m.memory().Read16(Linear(psp, kPspOffsetMemoryTop)), 0xA000);
  EXPECT_EQ(m.memory().Read16(Linear(psp, kPspOffsetEnvironment)),
            m.dos().process().environmentSegment());
  EXPECT_EQ(bytes.substr(0x80, 16), "\x0E /test LOG.TXT\r");

  // The default DTA overlays the command tail, as under DOS.
  Regs dta = Dos(m, 0x2F);
  EXPECT_EQ(dta.es, psp);
  EXPECT_EQ(dta.bx, 0x80);
}

TEST(DosPsp, OverlongCommandTailIsCutToFitThePsp) {
  MachineConfig config;
  config.commandTail = std::string(300, 'x');
  Machine m(config);
  const uint16_t psp = m.dos().pspSegment();
  const std::string bytes = Bytes(m, psp, 0x110);
  EXPECT_EQ(uint8_t(bytes[0x80]), 126);
  EXPECT_EQ(bytes.substr(0x81, 126), std::string(126, 'x'));
  EXPECT_EQ(bytes[0xFF], '\r');
  EXPECT_EQ(bytes.substr(0x100), std::string(16, '\0')) << "the program image is untouched";
}

TEST(DosEnvironment, StringsThenProgramPathUnderDos3AndLater) {
  struct Case {
    uint16_t version;
    std::string block;
  } cases[] = {
      {500, "COMSPEC=C:\\COMMAND.COM\0PATH=C:\\\0\0\x01\0A:\\INSTMENU.EXE\0"s},
      {330, "COMSPEC=C:\\COMMAND.COM\0PATH=C:\\\0\0\x01\0A:\\INSTMENU.EXE\0"s},
      {211, "COMSPEC=C:\\COMMAND.COM\0PATH=C:\\\0\0"s},
  };
  for (const Case& c : cases) {
    MachineConfig config;
    config.dosVersion = c.version;
    Machine m(config);
    const std::string block = EnvironmentOf(m);
    EXPECT_EQ(block.size(), (c.block.size() + 15) / 16 * 16) << c.version;
    EXPECT_EQ(block.substr(0, c.block.size()), c.block) << c.version;
    EXPECT_EQ(block.substr(c.block.size()), std::string(block.size() - c.block.size(), '\0'));
  }
}

TEST(DosEnvironment, LaterStringReplacesSameNameAndNonVariablesAreLeftOut) {
  struct Case {
    std::vector<std::string> environment;
    std::string strings;  // the block up to its empty string
  } cases[] = {
      {{"PATH=C:\\", "Path=D:\\DOS", "VSCREEN=slow"}, "Path=D:\\DOS\0VSCREEN=slow\0"s},
      {{"a=1", "B=2", "A=3", "b=4"}, "A=3\0b=4\0"s},
      // Only the whole name counts: PATH2 is another variable, and so is the empty name.
      {{"PATH=X", "PATH2=Y", "=Z", "=W"}, "PATH=X\0PATH2=Y\0=W\0"s},
      {{"", "NOEQUALS", "A=1\0B=2"s, "C=3"}, "C=3\0"s},
      {{}, ""},
  };
  for (const Case& c : cases) {
    MachineConfig config;
    config.environment = c.environment;
    Machine m(config);
    EXPECT_EQ(EnvironmentOf(m).substr(0, c.strings.size() + 3), c.strings + "\0\x01\0"s)
        << c.strings;
  }
}

TEST(DosEnvironment, NeverGrowsPastDosLimitAndKeepsTheProgramPath) {
  MachineConfig config;
  config.environment.clear();
  for (int i = 0; i < 40; ++i)
    config.environment.push_back("V" + std::to_string(i) + "=" + std::string(1000, 'x'));
  config.environment.push_back("LAST=1");
  Machine m(config);
  const std::string block = EnvironmentOf(m);
  EXPECT_LE(block.size(), kMaxEnvironmentBytes);
  // 32 strings of 1004 or 1005 bytes fit; the short one after the others still finds room.
  EXPECT_NE(block.find("V31="), std::string::npos);
  EXPECT_EQ(block.find("V32="), std::string::npos);
  EXPECT_NE(block.find("\0LAST=1\0\0\x01\0A:\\INSTMENU.EXE\0"s), std::string::npos);
}

}  // namespace
}  // namespace pc
