/*
 * Turns the stop-loss and RS-days ranges into the steps of a sweep, and words the lines its
 * reports share. A prompt's answer is split, checked for direction and size, and only then
 * replaces a range; sweepSteps later expands both ranges into pairs. Counts and values both come
 * from decimalRange, so the prompts' limits and the steps that run rest on the same arithmetic.
 * Nothing is kept between calls: the ranges belong to the caller.
 */
#include "backtest/sweep.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "analysis/simulation.h"
#include "common/rounding.h"
#include "common/text_forms.h"
#include "settings/config.h"

namespace zv {

namespace {

// Empty parts are kept, so "1,2," gives three parts and text without a comma gives one. The parts
// are views into text and must not outlive it.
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
  // A refusal at a later part leaves the earlier values already written, so callers must not read
  // them unless nullopt came back.
  for (int p = 0; p < 3; ++p) {
    auto v = parseDouble(parts[static_cast<size_t>(p)]);
    if (!v || !std::isfinite(*v)) return "\"" + std::string(parts[static_cast<size_t>(p)]) + "\" is not a number.";
    values[p] = *v;
  }
  return std::nullopt;
}

// A start equal to the end passes with a step of either sign and gives one step. The zero test
// comes first because such a range counts as having no steps and would slip under the limit below.
std::optional<std::string> checkLeads(double start, double end, double step) {
  if (step == 0) return std::string("The step must not be zero.");
  if ((end > start && step < 0) || (end < start && step > 0))
    return std::string("The step does not lead from start to stop.");
  if (rangeStepCount(start, end, step) > kMaxRangeSteps)
    return "The range gives more than " + std::to_string(kMaxRangeSteps) + " steps.";
  return std::nullopt;
}

// The whole sweep with a range changed: its steps are the product of the two ranges' steps.
std::optional<std::string> checkSweepSize(const SweepRanges& candidate) {
  // Each count is capped at the largest int, so their product fits a long long. The other range is
  // counted as it stands; if it has no steps, the product is 0 and passes.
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
  // Equal ends with a step of 1 count as one step; a step of 0 would count as none and leave the
  // sweep empty.
  r.stopLossStart = r.stopLossEnd = config.stopLossLimit;
  r.stopLossStep = 1;
  r.rsDaysStart = r.rsDaysEnd = config.rsDayCurr;
  r.rsDaysStep = 1;
  return r;
}

namespace {

// v as m * 10^e from its shortest decimal form; false when m does not fit 2^53 (no such value
// is typed).
bool shortestDecimal(double v, long long& mantissa, int& exponent) {
  // The shortest form of a double takes at most 24 characters, so the conversion cannot run out of
  // room. The value must be finite, since the loop below takes any other character for a digit.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  const std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
  mantissa = 0;
  exponent = 0;
  bool negative = false, afterPoint = false;
  size_t i = 0;
  // Gathers the digits as one whole number and counts those after the point: "0.05" gives 5 and
  // -2, "1e+22" gives 1 and 22.
  for (; i < text.size() && text[i] != 'e'; ++i) {
    const char c = text[i];
    if (c == '-') {
      negative = true;
    } else if (c == '.') {
      afterPoint = true;
    } else {
      // Tested before the multiplication, so that even with a 9 as the next digit the mantissa
      // stays within 2^53.
      if (mantissa > (kExactWhole - 9) / 10) return false;
      mantissa = mantissa * 10 + (c - '0');
      if (afterPoint) exponent -= 1;
    }
  }
  if (i < text.size()) exponent += std::atoi(std::string(text.substr(i + 1)).c_str());
  if (negative) mantissa = -mantissa;
  return true;
}

// m * 10^up, or false past 2^53 (beyond it the steps' quotients would not be exact).
bool scaleUp(long long m, int up, long long& out) {
  for (; up > 0; --up) {
    if (m > kExactWhole / 10 || m < -kExactWhole / 10) return false;
    m *= 10;
  }
  out = m;
  return true;
}

}  // namespace

DecimalRange decimalRange(double start, double end, double step) {
  DecimalRange r;
  // The doubles are stored before anything can fail, because each early return below leaves exact
  // false and count() and value() then step from them.
  r.binaryStart = start;
  r.binaryEnd = end;
  r.binaryStep = step;
  long long m[3];
  int e[3];
  const double v[3] = {start, end, step};
  int decimals = 0;
  for (int p = 0; p < 3; ++p) {
    if (!std::isfinite(v[p]) || !shortestDecimal(v[p], m[p], e[p])) return r;
    // Starting from 0 keeps whole numbers at scale 1. For 0.1, 0.3, 0.1 this ends at 1, giving the
    // units 1, 3, 1 and a scale of 10.
    decimals = std::max(decimals, -e[p]);
  }
  if (decimals > kMaxExactDecimals) return r;
  long long whole[3];
  // decimals is at least -e[p] for each part, so the power passed is never negative.
  for (int p = 0; p < 3; ++p)
    if (!scaleUp(m[p], decimals + e[p], whole[p])) return r;
  r.start = whole[0];
  r.end = whole[1];
  r.step = whole[2];
  r.scale = std::pow(10.0, decimals);  // exact up to 10^22
  r.exact = true;
  return r;
}

long long DecimalRange::count() const {
  if (exact) {
    if (step == 0) return 0;
    const long long span = end - start;  // both within 2^53: no overflow
    if ((span > 0 && step < 0) || (span < 0 && step > 0)) return 0;
    // The division drops a partial last step: 1 to 2 by 0.3 is 10 to 20 by 3, which gives 10 / 3 +
    // 1 = 4 values, the last 1.9.
    return span / step + 1;
  }
  // A value no one types (seventeen digits, say, from a settings file): steps of the doubles,
  // the end reached within a relative 1e-9 of a step.
  if (!(binaryStep != 0) || !std::isfinite(binaryStart) || !std::isfinite(binaryEnd)) return 0;
  const double steps = (binaryEnd - binaryStart) / binaryStep;
  // Written as a negation so that a NaN quotient also gives no steps.
  if (!(steps > -1e-9)) return 0;
  // Must come before the cast below, since converting a double too large for long long is
  // undefined.
  if (!(steps < static_cast<double>(kExactWhole))) return kExactWhole;
  // The small allowance recovers an end missed by rounding: a quotient of 2.9999999999 still
  // counts 4 values.
  return static_cast<long long>(std::floor(steps + 1e-9)) + 1;
}

double DecimalRange::value(long long i) const {
  if (!exact) return binaryStart + static_cast<double>(i) * binaryStep;
  // One division of two whole numbers gives the double nearest the decimal, with no error building
  // up from step to step: 3 / 10 is the 0.3 that was typed. i must lie in 0 .. count() - 1.
  return static_cast<double>(start + i * step) / scale;
}

int rangeStepCount(double start, double end, double step) {
  // Capped rather than cast straight to int, so an enormous range still shows as over the limit
  // instead of wrapping to a small or negative count.
  const long long n = decimalRange(start, end, step).count();
  return n > 2147483647LL ? 2147483647 : static_cast<int>(n);
}

int sweepStepCount(const SweepRanges& r) {
  long long n = static_cast<long long>(rangeStepCount(r.stopLossStart, r.stopLossEnd, r.stopLossStep)) *
                rangeStepCount(r.rsDaysStart, r.rsDaysEnd, r.rsDaysStep);
  if (n > 2147483647LL) return 2147483647;
  return static_cast<int>(n);
}

std::vector<SweepStep> sweepSteps(const SweepRanges& r) {
  std::vector<SweepStep> steps;
  const DecimalRange sl = decimalRange(r.stopLossStart, r.stopLossEnd, r.stopLossStep);
  const DecimalRange d = decimalRange(r.rsDaysStart, r.rsDaysEnd, r.rsDaysStep);
  const long long slCount = sl.count(), dCount = d.count();
  if (slCount * dCount > kMaxSweepSteps) return steps;  // refused by the prompts; never built
  steps.reserve(static_cast<size_t>(slCount * dCount));
  // RS days are whole numbers, so their scale is 1 and the cast to int loses nothing. Stop losses
  // 1 and 2 with days 5 and 7 run as (1, 5), (1, 7), (2, 5), (2, 7).
  for (long long i = 0; i < slCount; ++i)
    for (long long j = 0; j < dCount; ++j) steps.push_back({sl.value(i), static_cast<int>(d.value(j))});
  return steps;
}

std::optional<std::string> parseStopLossRange(std::optional<std::string_view> answer, SweepRanges& ranges) {
  double v[3];
  if (auto why = threeNumbers(answer, v)) return why;
  if (auto why = checkLeads(v[0], v[1], v[2])) return why;
  // The checks work on a copy because the sweep's size depends on both ranges; the caller's are
  // replaced only once everything has passed.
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
    // Rounding comes before the direction check, so "5,10,0.5" is refused for a step of zero, and
    // 2.5 days become 2. The bounds are tested before the cast to int.
    double r = roundHalfEven(v[p]);
    if (r < -32768 || r > 32767) return formatGeneral(v[p]) + " is not a number of days from -32768 to 32767.";
    days[p] = static_cast<int>(r);
  }
  if (auto why = checkLeads(days[0], days[1], days[2])) return why;
  SweepRanges candidate = ranges;
  candidate.rsDaysStart = days[0];
  candidate.rsDaysEnd = days[1];
  candidate.rsDaysStep = days[2];
  if (auto why = checkSweepSize(candidate)) return why;
  ranges = candidate;
  return std::nullopt;
}

// flags is a copy, so one set of flags can serve every step; only the stop loss and RS days are
// replaced.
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

// count must not be negative: the cast would turn it into an enormous length.
std::string repeatChar(char c, int count) { return std::string(static_cast<size_t>(count), c); }

std::string separatorLine() { return repeatChar('-', 51) + repeatChar('-', 51) + kCrLf; }

std::string buyModeLine(const Config& config) {
  return std::string("Buy Mode = ") + buyModeName(config.buyMode) + kCrLf;
}

std::string rsCheckLine(bool bPositiveRSEnabled) {
  // The std::string is needed because two character pointers cannot be joined with +.
  return std::string(bPositiveRSEnabled ? "RS Check is Enabled" : "RS Check is Disabled") + kCrLf;
}

std::string unusualVolumeLine(const Config& config) {
  return std::string(config.useUnusualVolume ? "Unusual Volume Check is Enabled "
                                             : "Unusual Volume Check is Disabled ") +
         kCrLf;
}

}  // namespace zv
