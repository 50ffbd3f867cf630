// The clip rectangle and current colour set are shared by every caller; whoever changes them for
// a while holds one of these, so the caller's values come back on every way out.
#pragma once

#include <cstdint>

#include "screen/colours.h"
#include "screen/direct_output.h"

// While it lives, colourSet is the current set (markup refers to it) and the holder may clip as it
// likes; when it goes, the caller's clip comes back and then the caller's colour set.
class ClipColourGuard {
 public:
  explicit ClipColourGuard(int16_t colourSet) : colourSet_(SetColourSet(colourSet)) {
    GetClip(&topLeft_, &bottomRight_);
  }
  // Also clips output to the rectangle, corners included.
  ClipColourGuard(int16_t colourSet, ScreenPoint topLeft, ScreenPoint bottomRight)
      : ClipColourGuard(colourSet) {
    SetClip(topLeft, bottomRight);
  }
  ~ClipColourGuard() {
    SetClip(topLeft_, bottomRight_);
    SetColourSet(colourSet_);
  }
  ClipColourGuard(const ClipColourGuard&) = delete;
  ClipColourGuard& operator=(const ClipColourGuard&) = delete;

 private:
  uint8_t colourSet_;
  ScreenPoint topLeft_;
  ScreenPoint bottomRight_;
};
