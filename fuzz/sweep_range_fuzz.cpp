// Answers of any bytes to the two range prompts: a range that is taken never makes a sweep of
// more steps than the cap, and one that is refused leaves the ranges as they were.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "backtest/sweep.h"
#include "fuzz_check.h"

using zv::fuzz::check;

namespace {

bool same(const zv::SweepRanges& a, const zv::SweepRanges& b) {
  return a.stopLossStart == b.stopLossStart && a.stopLossEnd == b.stopLossEnd && a.stopLossStep == b.stopLossStep &&
         a.rsDaysStart == b.rsDaysStart && a.rsDaysEnd == b.rsDaysEnd && a.rsDaysStep == b.rsDaysStep;
}

void answer(std::string_view text, bool stopLoss, zv::SweepRanges& ranges) {
  const zv::SweepRanges before = ranges;
  auto why = stopLoss ? zv::parseStopLossRange(text, ranges) : zv::parseRSDaysRange(text, ranges);
  if (why) {
    check(!why->empty());
    check(same(before, ranges));
    return;
  }
  check(zv::sweepStepCount(ranges) <= zv::kMaxSweepSteps);
  // Repeated addition may give a step more or less than the count shown, never many more.
  check(zv::sweepSteps(ranges).size() <= 2 * static_cast<size_t>(zv::kMaxSweepSteps));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The stop-loss answer before the first line feed, the RS-days answer after it.
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const size_t cut = text.find('\n');
  zv::SweepRanges ranges{0.125, 0.125, 1, 10, 10, 1};
  answer(text.substr(0, cut), true, ranges);
  if (cut != std::string_view::npos) answer(text.substr(cut + 1), false, ranges);
  return 0;
}
