/*
 * Turns typed ranges of stop losses and relative-strength days into the setting pairs a sweep
 * runs, and words its report lines. An answer is split, parsed and checked, and replaces the old
 * range only when every check passes. The checking functions return the reason for a refusal, so
 * nullopt means success. sweepSteps lists the pairs themselves, while rangeStepCount gets a count
 * by formula for the limits and the report.
 */
#include "backtest/sweep.h"

#include <cmath>

#include "analysis/simulation.h"
#include "common/rounding.h"
#include "common/text_forms.h"
#include "settings/config.h"

namespace zv {

namespace {

// The views point into text, which must outlive them. Empty parts are kept, so "1,2,3," gives four
// parts and is refused by its count.
std::vector<std::string_view> splitAtComma(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
}

bool isBlank(std::string_view text) {
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

// The three numbers of a prompt's answer, or the reason they are refused.
std::optional<std::string> threeNumbers(std::optional<std::string_view> answer, double (&values)[3]) {
  if (!answer || isBlank(*answer)) return std::string("No range was entered; the previous range is kept.");
  auto parts = splitAtComma(*answer);
  if (parts.size() != 3) return std::string("Enter three numbers separated by commas: start, stop and step.");
  for (int p = 0; p < 3; ++p) {
    auto v = parseDouble(parts[static_cast<size_t>(p)]);
    // NaN must stop here, because its comparisons are false and would pass checkLeads' direction
    // tests. Values before a bad part are already written, so a caller must not use them after a
    // refusal.
    if (!v || !std::isfinite(*v)) return "\"" + std::string(parts[static_cast<size_t>(p)]) + "\" is not a number.";
    values[p] = *v;
  }
  return std::nullopt;
}

std::optional<std::string> checkLeads(double start, double end, double step) {
  if (step == 0) return std::string("The step must not be zero.");
  // When start equals stop, a step of either sign passes and gives one step.
  if ((end > start && step < 0) || (end < start && step > 0))
    return std::string("The step does not lead from start to stop.");
  if (rangeStepCount(start, end, step) > kMaxRangeSteps)
    return "The range gives more than " + std::to_string(kMaxRangeSteps) + " steps.";
  return std::nullopt;
}

// The whole sweep with a range changed: its steps are the product of the two ranges' steps.
std::optional<std::string> checkSweepSize(const SweepRanges& candidate) {
  // The cast comes first so that the product of two int counts is made in 64 bits.
  const long long steps =
      static_cast<long long>(rangeStepCount(candidate.stopLossStart, candidate.stopLossEnd, candidate.stopLossStep)) *
      rangeStepCount(candidate.rsDaysStart, candidate.rsDaysEnd, candidate.rsDaysStep);
  if (steps <= kMaxSweepSteps) return std::nullopt;
  return "The sweep would have " + std::to_string(steps) + " steps (stop-loss steps times RS-days steps); at most " +
         std::to_string(kMaxSweepSteps) + " are allowed.";
}

}  // namespace

SweepRanges defaultSweepRanges(const Config& config) {
  SweepRanges r;
  r.stopLossStart = r.stopLossEnd = config.stopLossLimit;
  r.stopLossStep = 1;
  r.rsDaysStart = r.rsDaysEnd = config.rsDayCurr;
  r.rsDaysStep = 1;
  return r;
}

// For 1, 2, 0.5 this is 1 + 1 / 0.5 = 3. For 5, 10, 2 it is 3.5, which becomes 4, while sweepSteps
// lists 5, 7 and 9.
int rangeStepCount(double start, double end, double step) {
  if (step == 0) return 0;
  double count = 1 + (end - start) / step;
  // A quotient that lands at 3.4999999 becomes 3.5 and then 4; rounded at once it would be 3.
  count = roundHalfEven(count * 100) / 100;  // two decimals first, then the whole number
  return N(count);
}

int sweepStepCount(const SweepRanges& r) {
  long long n = static_cast<long long>(rangeStepCount(r.stopLossStart, r.stopLossEnd, r.stopLossStep)) *
                rangeStepCount(r.rsDaysStart, r.rsDaysEnd, r.rsDaysStep);
  if (n > 2147483647LL) return 2147483647;
  if (n < -2147483647LL) return -2147483647;
  return static_cast<int>(n);
}

std::vector<SweepStep> sweepSteps(const SweepRanges& r) {
  std::vector<SweepStep> steps;
  // A zero step could keep a loop on the same value without end.
  if (r.stopLossStep == 0 || r.rsDaysStep == 0) return steps;
  auto slGoes = [&](double sl) { return r.stopLossStep > 0 ? sl <= r.stopLossEnd : sl >= r.stopLossEnd; };
  auto dGoes = [&](long long d) { return r.rsDaysStep > 0 ? d <= r.rsDaysEnd : d >= r.rsDaysEnd; };
  for (double sl = r.stopLossStart; slGoes(sl);) {
    // d is wider than int so that the addition that passes the end cannot overflow. Stop losses 1
    // to 2 by 0.5 with days 5 to 7 by 2 give (1, 5), (1, 7), (1.5, 5) and so on, six steps.
    for (long long d = r.rsDaysStart; dGoes(d); d += r.rsDaysStep) steps.push_back({sl, static_cast<int>(d)});
    double nextSl = sl + r.stopLossStep;
    if (nextSl == sl) break;  // a step below the value's precision would never end
    sl = nextSl;
  }
  return steps;
}

std::optional<std::string> parseStopLossRange(std::optional<std::string_view> answer, SweepRanges& ranges) {
  double v[3];
  if (auto why = threeNumbers(answer, v)) return why;
  if (auto why = checkLeads(v[0], v[1], v[2])) return why;
  // The copy pairs the new stop losses with the RS days already set, so a range within its own
  // limit can still be refused: 200 times 60 is 12000 steps, above 10000.
  SweepRanges candidate = ranges;
  candidate.stopLossStart = v[0];
  candidate.stopLossEnd = v[1];
  candidate.stopLossStep = v[2];
  if (auto why = checkSweepSize(candidate)) return why;
  ranges = candidate;
  return std::nullopt;
}

std::optional<std::string> parseRSDaysRange(std::optional<std::string_view> answer, SweepRanges& ranges) {
  double v[3];
  if (auto why = threeNumbers(answer, v)) return why;
  int days[3];
  for (int p = 0; p < 3; ++p) {
    double r = roundHalfEven(v[p]);
    // Tested before the cast, since converting a double outside int's range is undefined. The
    // rounded value counts: 32767.4 passes as 32767.
    if (r < -32768 || r > 32767) return formatGeneral(v[p]) + " is not a number of days from -32768 to 32767.";
    days[p] = static_cast<int>(r);
  }
  // Checked after rounding, so a step of 0.5 has become 0 and is refused.
  if (auto why = checkLeads(days[0], days[1], days[2])) return why;
  SweepRanges candidate = ranges;
  candidate.rsDaysStart = days[0];
  candidate.rsDaysEnd = days[1];
  candidate.rsDaysStep = days[2];
  if (auto why = checkSweepSize(candidate)) return why;
  ranges = candidate;
  return std::nullopt;
}

BackTestOptions stepOptions(const SweepStep& step, BackTestOptions flags) {
  flags.stopLossLimit = step.stopLossLimit;
  flags.rsDays = step.rsDayCurr;
  return flags;
}

std::string stopLossRangeText(const SweepRanges& r) {
  return " from " + formatGeneral(r.stopLossStart) + " to " + formatGeneral(r.stopLossEnd) + " with a step of " +
         formatGeneral(r.stopLossStep);
}

std::string rsDaysRangeText(const SweepRanges& r) {
  return " from " + std::to_string(r.rsDaysStart) + " to " + std::to_string(r.rsDaysEnd) + " with a step of " +
         std::to_string(r.rsDaysStep);
}

// count must not be negative: as a size_t it would be huge and the string constructor would throw.
std::string repeatChar(char c, int count) { return std::string(static_cast<size_t>(count), c); }

std::string separatorLine() { return repeatChar('-', 51) + repeatChar('-', 51) + kCrLf; }

std::string buyModeLine(const Config& config) {
  return std::string("Buy Mode = ") + buyModeName(config.buyMode) + kCrLf;
}

std::string rsCheckLine(bool bPositiveRSEnabled) {
  return std::string(bPositiveRSEnabled ? "RS Check is Enabled" : "RS Check is Disabled") + kCrLf;
}

std::string unusualVolumeLine(const Config& config) {
  return std::string(config.useUnusualVolume ? "Unusual Volume Check is Enabled "
                                             : "Unusual Volume Check is Disabled ") +
         kCrLf;
}

}  // namespace zv
