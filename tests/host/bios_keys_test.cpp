#include "host/bios_keys.h"

#include <gtest/gtest.h>

namespace host::keys {
namespace {

// Every printable character carries the scan code of its key: the rows of the US keyboard,
// unshifted and shifted, have consecutive scan codes from the row's first key.
TEST(BiosKeys, PrintableCharactersFollowTheKeyboardRows) {
  struct Row {
    const char* keys;
    uint8_t firstScan;
  } rows[] = {
      {"1234567890-=", 0x02}, {"!@#$%^&*()_+", 0x02}, {"qwertyuiop[]", 0x10},
      {"QWERTYUIOP{}", 0x10}, {"asdfghjkl;'`", 0x1E}, {"ASDFGHJKL:\"~", 0x1E},
      {"\\zxcvbnm,./", 0x2B}, {"|ZXCVBNM<>?", 0x2B},  {" ", 0x39},
  };
  int checked = 0;
  for (const Row& row : rows) {
    for (int i = 0; row.keys[i]; ++i, ++checked) {
      const uint8_t c = uint8_t(row.keys[i]);
      EXPECT_EQ(CharacterKeyWord(c), uint16_t(((row.firstScan + i) << 8) | c)) << row.keys[i];
    }
  }
  EXPECT_EQ(checked, 0x7E - 0x20 + 1);  // the rows hold every printable character once
  EXPECT_EQ(CharacterKeyWord(0x1F), std::nullopt);
  EXPECT_EQ(CharacterKeyWord(0x7F), std::nullopt);
  EXPECT_EQ(CharacterKeyWord(0xE1), 0x00E1);
}

}  // namespace
}  // namespace host::keys
