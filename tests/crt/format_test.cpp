#include "crt/format.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace crt {
namespace {

TEST(Format, ConversionsFlagsWidthsAndPrecisions) {
  struct Case {
    std::string expected;
    std::string actual;
  } cases[] = {
      {"A-Option 3\n", Format("%s-Option %d\n", "A", 3)},
      {"[  42][42  ][0042][+42][ 42]", Format("[%4d][%-4d][%04d][%+d][% d]", 42, 42, 42, 42, 42)},
      {"[-42][-0042][  -42]", Format("[%d][%05d][%5d]", -42, -42, -42)},
      {"[00042][   007]", Format("[%.5d][%6.3d]", 42, 7)},
      {"[]", Format("[%.0d]", 0)},
      {"[100000][70000][4294967295]", Format("[%ld][%lu][%lu]", 100000L, 70000UL, 4294967295UL)},
      {"[65535][4294967295]", Format("[%u][%lu]", -1, -1L)},
      {"[ff][FF][00ff][fffe]", Format("[%x][%X][%04x][%x]", 255, 255, 255, -2)},
      {"[x][  x][x  ]", Format("[%c][%3c][%-3c]", 'x', 'x', 'x')},
      {"[abc][  abc][abc  ][ab][   ab]",
       Format("[%s][%5s][%-5s][%.2s][%5.2s]", "abc", "abc", "abc", "abc", "abc")},
      {"[(null)]", Format("[%s]", static_cast<const char*>(nullptr))},
      {"[   7][7   ][ab]", Format("[%*d][%-*d][%.*s]", 4, 7, 4, 7, 2, "abc")},
      {"100%", Format("%d%%", 100)},
      {"[%q][%]", Format("[%q][%]")},
      {"[][]", Format("[%d][%s]", "text", 5)},
      {"[1][]", Format("[%d][%d]", 1)},
      {std::to_string(LLONG_MIN), Format("%ld", LLONG_MIN)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(Format, SNPrintfCutsAndAlwaysTerminates) {
  char buffer[6] = "zzzzz";
  EXPECT_EQ(SNPrintf(buffer, sizeof buffer, "%s-%d", "drive", 12), 8);
  EXPECT_STREQ(buffer, "drive");
  EXPECT_EQ(SNPrintf(buffer, sizeof buffer, "%d", 7), 1);
  EXPECT_STREQ(buffer, "7");
  EXPECT_EQ(SNPrintf(buffer, 0, "%d", 123), 3);
  EXPECT_STREQ(buffer, "7");
}

}  // namespace
}  // namespace crt
