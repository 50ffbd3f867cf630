// What DOS passes to the handler in vector 24h and what the handler answers.
#pragma once

#include <cstdint>

namespace pc {

// The first DOS version (major * 100 + minor) that knows the "fail" answer.
constexpr uint16_t kFirstDosWithFail = 300;

// AH of an int 24h call.
constexpr uint8_t kWriteAccess = 0x01;
constexpr int kAreaShift = 1;
constexpr uint8_t kFailAllowed = 0x08;
constexpr uint8_t kRetryAllowed = 0x10;
constexpr uint8_t kIgnoreAllowed = 0x20;

// AL answers.
constexpr uint8_t kAnswerIgnore = 0;
constexpr uint8_t kAnswerRetry = 1;
constexpr uint8_t kAnswerAbort = 2;
constexpr uint8_t kAnswerFail = 3;

}  // namespace pc
