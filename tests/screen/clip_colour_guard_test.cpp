#include "screen/clip_colour_guard.h"

#include <gtest/gtest.h>

#include "screen_fixture.h"

namespace {

using screentest::ScreenMachine;

struct Clip {
  int16_t left, top, right, bottom;
  bool operator==(const Clip&) const = default;
};

Clip CurrentClip() {
  ScreenPoint topLeft;
  ScreenPoint bottomRight;
  GetClip(&topLeft, &bottomRight);
  return {topLeft.col, topLeft.row, bottomRight.col, bottomRight.row};
}

// SetColourSet with an out-of-range set only asks which one is current.
uint8_t CurrentSet() {
  return SetColourSet(kColourSets);
}

TEST(ClipColourGuard, NestedGuardsEachGiveBackWhatTheirCallerHad) {
  ScreenMachine screen;
  SetColourSet(3);
  SetClip({1, 2}, {60, 20});
  {
    const ClipColourGuard outer(5, {10, 5}, {40, 15});
    EXPECT_EQ(CurrentSet(), 5);
    EXPECT_EQ(CurrentClip(), (Clip{10, 5, 40, 15}));
    {
      // Without a rectangle the clip stays the caller's until the holder changes it.
      const ClipColourGuard inner(7);
      EXPECT_EQ(CurrentSet(), 7);
      EXPECT_EQ(CurrentClip(), (Clip{10, 5, 40, 15}));
      SetClip({0, 0}, {2, 2});
      SetColourSet(9);
    }
    EXPECT_EQ(CurrentSet(), 5);
    EXPECT_EQ(CurrentClip(), (Clip{10, 5, 40, 15}));
  }
  EXPECT_EQ(CurrentSet(), 3);
  EXPECT_EQ(CurrentClip(), (Clip{1, 2, 60, 20}));
}

}  // namespace
