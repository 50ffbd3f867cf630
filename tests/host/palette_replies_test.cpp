#include "host/palette_replies.h"

#include <gtest/gtest.h>

#include <vector>

namespace host {
namespace {

TEST(PaletteReplies, AsksForEachEntryThenTheDeviceAttributes) {
  const std::vector<int> entries = {16, 231};
  EXPECT_EQ(PaletteQuery(entries), "\x1B]4;16;?\x07\x1B]4;231;?\x07\x1B[c");
}

// Replies end in BEL or ST; keys typed among them are kept in order; the device attributes'
// answer says that nothing more will come.
TEST(PaletteReplies, SortsRepliesFromTypedKeys) {
  const std::string bytes =
      "\x1B]4;16;rgb:0000/0000/0000\x07"
      "a"
      "\x1B]4;231;rgb:ffff/ffff/ffff\x1B\\"
      "\r\x1B[?64;1;2c"
      "b";
  PaletteReplies replies = ReadPaletteReplies(bytes, false);
  EXPECT_TRUE(replies.complete);
  EXPECT_EQ(replies.colours,
            (std::map<int, std::string>{{16, "rgb:0000/0000/0000"}, {231, "rgb:ffff/ffff/ffff"}}));
  EXPECT_EQ(replies.other, "a\rb");

  // Cut short by the end of a read: the begun reply waits for the rest.
  replies = ReadPaletteReplies("x\x1B]4;16;rgb:00", false);
  EXPECT_FALSE(replies.complete);
  EXPECT_TRUE(replies.colours.empty());
  EXPECT_EQ(replies.other, "x");
  replies = ReadPaletteReplies("x\x1B", false);
  EXPECT_EQ(replies.other, "x");
  // When no more will come, what was begun is keys (Esc, here).
  EXPECT_EQ(ReadPaletteReplies("x\x1B", true).other, "x\x1B");
  EXPECT_EQ(ReadPaletteReplies("\x1B]4;16;rgb:00", true).other, "\x1B]4;16;rgb:00");
}

TEST(PaletteReplies, AColourIsTakenOnlyAsColourText) {
  const PaletteReplies replies =
      ReadPaletteReplies("\x1B]4;16;rgb:00/\x1B[2J\x07\x1B]4;17;\x07\x1B]4;x;rgb:1/2/3\x07", true);
  EXPECT_TRUE(replies.colours.empty());
}

TEST(PaletteReplies, GivesBackSavedColoursAndResetsTheOthersOnly) {
  const std::vector<int> entries = {16, 19, 231};
  const std::map<int, std::string> saved = {{19, "rgb:1111/2222/3333"}};
  EXPECT_EQ(PaletteRestore(entries, saved, "\x1B]104\x07"),
            "\x1B]4;19;rgb:1111/2222/3333\x07\x1B]104;16;231\x07");
  EXPECT_EQ(PaletteRestore(entries, {}, "\x1B]104\x1B\\"), "\x1B]104;16;19;231\x1B\\");
  // A reset of another form can only reset the whole palette.
  EXPECT_EQ(PaletteRestore(entries, saved, "\x1B]R"), "\x1B]4;19;rgb:1111/2222/3333\x07\x1B]R");
  EXPECT_EQ(PaletteRestore(entries, {}, ""), "");
  EXPECT_EQ(PaletteRestore({}, {}, "\x1B]104\x07"), "");
}

}  // namespace
}  // namespace host
