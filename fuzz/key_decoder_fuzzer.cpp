// Terminal bytes, in pieces of any size with Esc-delay timeouts between some of them, through the
// key decoder.
//
// Besides surviving, the decoder must not care how the terminal's bytes were split into reads:
// the same bytes with the same timeouts give the same keys whether they come one read at a time
// or in one read between two timeouts. No byte yields more than one key, a timeout leaves
// nothing half-read, and the host key never carries a key word.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "host/key_decoder.h"

namespace {

using host::KeyDecoder;
using host::TerminalKey;

constexpr size_t kLongestRead = 16;

struct Read {
  std::string bytes;
  bool timeoutAfter;
};

void Append(std::vector<TerminalKey>& keys, const std::vector<TerminalKey>& more) {
  keys.insert(keys.end(), more.begin(), more.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  std::vector<Read> reads;
  while (input.remaining_bytes() > 0) {
    const size_t length = input.ConsumeIntegralInRange<size_t>(1, kLongestRead);
    std::string bytes = input.ConsumeBytesAsString(length);
    reads.push_back({std::move(bytes), input.ConsumeBool()});
  }

  KeyDecoder piecewise;
  std::vector<TerminalKey> piecewiseKeys;
  size_t bytesFed = 0;
  for (const Read& read : reads) {
    Append(piecewiseKeys, piecewise.Feed(read.bytes));
    bytesFed += read.bytes.size();
    if (read.timeoutAfter) {
      Append(piecewiseKeys, piecewise.Timeout());
      fuzz::Require(!piecewise.pending(), "a timeout leaves nothing pending");
    }
  }

  KeyDecoder whole;
  std::vector<TerminalKey> wholeKeys;
  std::string run;
  for (const Read& read : reads) {
    run += read.bytes;
    if (!read.timeoutAfter) continue;
    Append(wholeKeys, whole.Feed(run));
    Append(wholeKeys, whole.Timeout());
    run.clear();
  }
  Append(wholeKeys, whole.Feed(run));

  fuzz::Require(piecewiseKeys == wholeKeys, "keys do not depend on how the bytes were read");
  fuzz::Require(piecewise.pending() == whole.pending(), "the same bytes leave the same state");
  fuzz::Require(piecewiseKeys.size() <= bytesFed, "no byte yields more than one key");
  for (const TerminalKey& key : piecewiseKeys)
    fuzz::Require(key.hostKey ? key.word == 0 : key.word != 0,
                  "a key is either the host key or a BIOS key word");
  return 0;
}
