#include "host/key_script.h"

#include <gtest/gtest.h>

namespace host {
namespace {

uint16_t OnlyKey(const std::string& script) {
  std::vector<ScriptItem> items = ParseKeyScript(script);
  EXPECT_EQ(items.size(), 1u) << script;
  if (items.size() != 1 || !std::holds_alternative<ScriptKey>(items[0])) return 0;
  return std::get<ScriptKey>(items[0]).word;
}

TEST(KeyScript, EveryNamedKeyGivesItsBiosWord) {
  struct Case {
    const char* token;
    uint16_t word;
  } cases[] = {
      {"{Enter}", 0x1C0D},
      {"{Esc}", 0x011B},
      {"{Tab}", 0x0F09},
      {"{Shift-Tab}", 0x0F00},
      {"{Backspace}", 0x0E08},
      {"{Up}", 0x4800},
      {"{Down}", 0x5000},
      {"{Left}", 0x4B00},
      {"{Right}", 0x4D00},
      {"{Home}", 0x4700},
      {"{End}", 0x4F00},
      {"{PgUp}", 0x4900},
      {"{PgDn}", 0x5100},
      {"{Ins}", 0x5200},
      {"{Del}", 0x5300},
      {"{F1}", 0x3B00},
      {"{F2}", 0x3C00},
      {"{F5}", 0x3F00},
      {"{F9}", 0x4300},
      {"{F10}", 0x4400},
      {"{Ctrl-Left}", 0x7300},
      {"{Ctrl-Right}", 0x7400},
      {"{Ctrl-Home}", 0x7700},
      {"{Ctrl-End}", 0x7500},
      {"{Ctrl-PgUp}", 0x8400},
      {"{Ctrl-PgDn}", 0x7600},
      {"{Ctrl-A}", 0x1E01},
      {"{Ctrl-C}", 0x2E03},
      {"{Ctrl-H}", 0x2308},
      {"{Ctrl-M}", 0x320D},
      {"{Ctrl-Z}", 0x2C1A},
      {"{ctrl-z}", 0x2C1A},
      {"{ENTER}", 0x1C0D},
      // Plain characters carry the scan code of their key, shifted or not.
      {"a", 0x1E61},
      {"A", 0x1E41},
      {"1", 0x0231},
      {"!", 0x0221},
      {"0", 0x0B30},
      {" ", 0x3920},
      {"\\", 0x2B5C},
      {"~", 0x297E},
      {"?", 0x353F},
      {"}", 0x1B7D},
      {"{{", 0x1A7B},
      {"\t", 0x0F09},
      {"\xC3\xA9", 0x0082},
      {"\xE2\x95\x94", 0x00C9},
  };
  for (const Case& c : cases) EXPECT_EQ(OnlyKey(c.token), c.word) << c.token;
}

TEST(KeyScript, ActionsAndKeysInOrder) {
  std::vector<ScriptItem> items =
      ParseKeyScript("y{disk A 2}{disk b none}\n{screen out/first screen.txt}{poll 5}{Esc}");
  std::vector<ScriptItem> expected = {
      ScriptKey{0x1579},   ScriptDisk{'A', 1},
      ScriptDisk{'B', -1}, ScriptScreen{"out/first screen.txt"},
      ScriptPoll{5},       ScriptKey{0x011B},
  };
  EXPECT_EQ(items, expected);
  EXPECT_TRUE(ParseKeyScript("").empty());
  // Line breaks only lay a script out.
  EXPECT_EQ(ParseKeyScript("a\r\nb\n"),
            (std::vector<ScriptItem>{ScriptKey{0x1E61}, ScriptKey{0x3062}}));
}

TEST(KeyScript, FaultsAreReportedWhereTheyStand) {
  struct Case {
    const char* script;
    int line, column;
    const char* message;
  } cases[] = {
      {"ab{Foo}", 1, 3, "unknown key or action \"{Foo}\""},
      {"{}", 1, 1, "unknown key or action"},
      {"{F11}", 1, 1, "unknown key"},
      {"{F0}", 1, 1, "unknown key"},
      {"{Ctrl-1}", 1, 1, "unknown key"},
      {"{Enter", 1, 1, "without its '}'"},
      {"{Enter\n}", 1, 1, "without its '}'"},
      {"x\n\xC3\xA9{disk A 0}", 2, 2, "medium number"},
      {"{disk A}", 1, 1, "medium number"},
      {"{disk 1 2}", 1, 1, "drive letter"},
      {"{disk A two}", 1, 1, "medium number"},
      {"{disk A 256}", 1, 1, "medium number"},
      {"{poll 0}", 1, 1, "number of polls"},
      {"{poll -3}", 1, 1, "number of polls"},
      {"{poll 1000000001}", 1, 1, "number of polls"},
      {"{poll 99999999999999999999}", 1, 1, "number of polls"},
      {"{screen   }", 1, 1, "file name"},
      {"ok\x1B", 1, 3, "control character"},
      {"\xE2\x82\xAC", 1, 1, "code page 437"},  // the euro sign
      {"\xE2\x98\xBA", 1, 1, "code page 437"},  // a glyph of the control range is no key
      {"a\xC3", 1, 2, "UTF-8"},
  };
  for (const Case& c : cases) {
    try {
      ParseKeyScript(c.script);
      ADD_FAILURE() << "accepted: " << c.script;
    } catch (const KeyScriptError& e) {
      EXPECT_EQ(e.line(), c.line) << c.script;
      EXPECT_EQ(e.column(), c.column) << c.script;
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("line " + std::to_string(c.line) + ", column " +
                                           std::to_string(c.column)),
                std::string::npos)
          << e.what();
    }
  }
}

}  // namespace
}  // namespace host
