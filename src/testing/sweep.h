// The sweep ranges of the batch back-test and the live scan: the stop-loss distance and the
// relative-strength days, the steps they give, and the range prompts.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/backtest.h"
#include "run/list_run.h"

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

// The step count the report shows: N(1 + (end - start) / step rounded to two decimals), halves
// to even; 0 for a step of 0.
int rangeStepCount(double start, double end, double step);
// N = the stop-loss count times the RS count.
int sweepStepCount(const SweepRanges& ranges);

struct SweepStep {
  double stopLossLimit = 0;
  int rsDayCurr = 0;
};

// The steps in run order: stop-loss outer, RS days inner. Each value grows by repeated addition
// of its step while it is at most the end (positive step) or at least the end (negative step);
// a step of 0 gives no step.
std::vector<SweepStep> sweepSteps(const SweepRanges& ranges);

// The "&Levels" prompt: "start,end,step" in dollars into the stop-loss range. On success the
// range is set and nothing is returned; otherwise the ranges are left as they were and the reason
// is returned. A cancelled prompt is nullopt (or an empty answer).
inline constexpr const char* kStopLossPrompt = "Enter stop loss as Start, Stop, Step in dollars e.g 1,2,0.5?";
inline constexpr const char* kStopLossPromptTitle = "Stoploss ...";
std::optional<std::string> parseStopLossRange(std::optional<std::string_view> answer, SweepRanges& ranges);

// The "&RS" prompt: each part rounded to a whole number (halves to even) into the RS range.
inline constexpr const char* kRSDaysPrompt =
    "Enter the relative strength comparison days as Start, Stop, Step e.g 5,10,2?";
std::optional<std::string> parseRSDaysRange(std::optional<std::string_view> answer, SweepRanges& ranges);

// What one stock gives at one step of a sweep.
struct StepOutcome {
  std::string text;      // the stock's lines of this step (CR LF line ends)
  BatchTotals totals;    // its contribution to the step's totals
  bool collected = false;
};

// Runs steps stock-major: each stock is read and prepared once (prepareStock); then for each
// step, test(ctx, i, read, step, outcome) fills outcome (ctx.totals and ctx.batchResults are
// emptied before each step). The step's values go to backTest in its options (stepOptions). The
// outcomes are indexed [stock * steps.size() + step]; only stocks below status.stocksDone ran.
std::vector<StepOutcome> runSweepStockMajor(const std::vector<std::string>& symbols, const Config& config,
                                            const IndexSeries& index, const std::vector<SweepStep>& steps,
                                            const RunOptions& options,
                                            const std::function<void(AnalysisContext& ctx, int i, bool read,
                                                                     const SweepStep& step,
                                                                     StepOutcome& outcome)>& test,
                                            RunStatus& status);

// The back-test options of a step: flags, the step's stop loss and RS days.
BackTestOptions stepOptions(const SweepStep& step, BackTestOptions flags);

// The two range lines of the reports' headings: " from " a " to " b " with a step of " c.
std::string stopLossRangeText(const SweepRanges& ranges);
std::string rsDaysRangeText(const SweepRanges& ranges);

// The report lines of the batch and live windows.
inline constexpr const char* kCrLf = "\r\n";
std::string repeatChar(char c, int count);
std::string separatorLine();  // 102 "-" and CR LF
std::string buyModeLine(const Config& config);             // "Buy Mode = BoxTops" or "... Bounce", CR LF
std::string rsCheckLine(bool bPositiveRSEnabled);          // "RS Check is Enabled" / "Disabled", CR LF
std::string unusualVolumeLine(const Config& config);       // trailing blank kept, CR LF

}  // namespace zv
