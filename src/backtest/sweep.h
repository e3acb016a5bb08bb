// The sweep ranges of the batch back-test and the live scan: the stop-loss distance and the
// relative-strength days, the steps they give, and the range prompts.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/backtest.h"

namespace zv {

struct Config;

struct SweepRanges {
  double stopLossStart = 0;
  double stopLossEnd = 0;
  double stopLossStep = 1;
  int rsDaysStart = 0;  // 16-bit values
  int rsDaysEnd = 0;
  int rsDaysStep = 1;
};

// As the windows set them when they load: one step at the current settings.
SweepRanges defaultSweepRanges(const Config& config);

// A range counted in whole units of its finest decimal: with d the most decimals among the
// shortest forms of start, end and step, the values are (start + i * step) / 10^d for
// i = 0 .. (end - start) div step, so the end typed is reached (0.1 + 0.1 + 0.1 would pass 0.3).
// A range that leads away or has a step of 0 has no value; one that needs more than
// kMaxExactDecimals decimals or whole units past 2^53 is stepped in doubles (not exact).
inline constexpr long long kExactWhole = 1LL << 53;
inline constexpr int kMaxExactDecimals = 15;
struct DecimalRange {
  long long start = 0, end = 0, step = 0;  // in units of 1 / scale
  double scale = 1;
  bool exact = false;
  double binaryStart = 0, binaryEnd = 0, binaryStep = 0;  // as given, for a range not exact
  long long count() const;
  double value(long long i) const;  // the nearest double to the decimal
};
DecimalRange decimalRange(double start, double end, double step);

// The steps a range runs (what the captions count); 0 for none.
int rangeStepCount(double start, double end, double step);
// N = the stop-loss count times the RS count.
int sweepStepCount(const SweepRanges& ranges);

struct SweepStep {
  double stopLossLimit = 0;
  int rsDayCurr = 0;
};

// The steps in run order: stop-loss outer, RS days inner, each range's values as decimalRange
// gives them. None when either range has none or the sweep would pass kMaxSweepSteps.
std::vector<SweepStep> sweepSteps(const SweepRanges& ranges);

// More steps than these in one range, or in a whole sweep (stop-loss steps times RS-days steps),
// are taken for a typing error: such a sweep would not finish.
inline constexpr int kMaxRangeSteps = 10000;
inline constexpr int kMaxSweepSteps = 10000;

// The "&Levels" prompt: "start,end,step" in dollars into the stop-loss range. On success the
// range is set and nothing is returned; otherwise (not three numbers, a step that does not lead
// to the end, too many steps in the range or in the sweep with the other range) the ranges are
// left as they were and the reason is returned. A cancelled prompt is nullopt (or an empty answer).
inline constexpr const char* kStopLossPrompt = "Enter stop loss as Start, Stop, Step in dollars e.g 1,2,0.5?";
inline constexpr const char* kStopLossPromptTitle = "Stoploss ...";
std::optional<std::string> parseStopLossRange(std::optional<std::string_view> answer, SweepRanges& ranges);

// The "&RS" prompt: each part rounded to a whole number (halves to even) into the RS range.
inline constexpr const char* kRSDaysPrompt =
    "Enter the relative strength comparison days as Start, Stop, Step e.g 5,10,2?";
std::optional<std::string> parseRSDaysRange(std::optional<std::string_view> answer, SweepRanges& ranges);

// The back-test options of a step: flags, the step's stop loss and RS days.
BackTestOptions stepOptions(const SweepStep& step, BackTestOptions flags);

// The two range lines of the reports' headings: " from " a " to " b " with a step of " c.
std::string stopLossRangeText(const SweepRanges& ranges);
std::string rsDaysRangeText(const SweepRanges& ranges);

// The report lines of the batch and live windows.
inline constexpr const char* kCrLf = "\r\n";
std::string repeatChar(char c, int count);
std::string separatorLine();                          // 102 "-" and CR LF
std::string buyModeLine(const Config& config);        // "Buy Mode = BoxTops" or "... Bounce", CR LF
std::string rsCheckLine(bool bPositiveRSEnabled);     // "RS Check is Enabled" / "Disabled", CR LF
std::string unusualVolumeLine(const Config& config);  // trailing blank kept, CR LF

}  // namespace zv
