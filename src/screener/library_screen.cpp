/*
 * Screens the stocks of a library folder against a table of criteria, and keeps named sets of
 * criteria in a CSV file. Option texts become typed values through setScreenCriterion;
 * runLibraryScreen turns the values that are set into tests, walks the symbol list and keeps the
 * stocks that pass all of them. The one table kCriteria drives parsing, help texts, command text,
 * result columns and saved rows, so its order and option names shape them all. Company data is
 * optional: without it the criteria that need it are left out and a notice says so.
 * runScreensAfterDownload joins the parts: it reads the saved screens, runs those marked for it
 * and writes one list file for each.
 */
#include "screener/library_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "analysis/boxes.h"
#include "analysis/relative_strength.h"
#include "analysis/scan_patterns.h"
#include "common/csv.h"
#include "common/number_parse.h"
#include "common/text.h"
#include "platform/file_lock.h"
#include "platform/file_system.h"
#include "run/list_run.h"
#include "settings/config.h"

namespace zv {

namespace {

using K = ScreenKind;
// Bounds of what a user may enter, also quoted by acceptedValues when a value is refused. eps-min
// takes this one with a minus sign as its lower bound too.
constexpr double kMaxPrice = 1e6;
constexpr double kMaxChange = 1e5;

// In ScreenId order (screenCriteria checks it at compile time).
constexpr std::array<ScreenCriterion, kScreenCriterionCount> kCriteria = {{
    {ScreenId::PriceMin, "price-min", "Last close at least ($)", K::Number, 0, kMaxPrice, "close"},
    {ScreenId::PriceMax, "price-max", "Last close at most ($)", K::Number, 0, kMaxPrice, "close"},
    {ScreenId::AvgVolumeMin, "avgvol-min", "Average volume (50 days) at least", K::Whole, 0, 1e12, "avg_volume_50"},
    {ScreenId::VolumeRatioMin, "volume-ratio-min", "Last volume at least x average", K::Number, 0, 1000,
     "volume_ratio"},
    {ScreenId::Change1DayMin, "change-1d-min", "Change 1 day at least (%)", K::Number, -100, kMaxChange,
     "change_1d_pct"},
    {ScreenId::Change1DayMax, "change-1d-max", "Change 1 day at most (%)", K::Number, -100, kMaxChange,
     "change_1d_pct"},
    {ScreenId::Change1MonthMin, "change-1m-min", "Change 1 month at least (%)", K::Number, -100, kMaxChange,
     "change_1m_pct"},
    {ScreenId::Change1MonthMax, "change-1m-max", "Change 1 month at most (%)", K::Number, -100, kMaxChange,
     "change_1m_pct"},
    {ScreenId::Change3MonthsMin, "change-3m-min", "Change 3 months at least (%)", K::Number, -100, kMaxChange,
     "change_3m_pct"},
    {ScreenId::Change3MonthsMax, "change-3m-max", "Change 3 months at most (%)", K::Number, -100, kMaxChange,
     "change_3m_pct"},
    {ScreenId::Change6MonthsMin, "change-6m-min", "Change 6 months at least (%)", K::Number, -100, kMaxChange,
     "change_6m_pct"},
    {ScreenId::Change6MonthsMax, "change-6m-max", "Change 6 months at most (%)", K::Number, -100, kMaxChange,
     "change_6m_pct"},
    {ScreenId::Change12MonthsMin, "change-12m-min", "Change 12 months at least (%)", K::Number, -100, kMaxChange,
     "change_12m_pct"},
    {ScreenId::Change12MonthsMax, "change-12m-max", "Change 12 months at most (%)", K::Number, -100, kMaxChange,
     "change_12m_pct"},
    {ScreenId::NearHigh, "near-high", "Within % of the 52-week high", K::Number, 0, 100, "pct_below_52w_high"},
    {ScreenId::NewHigh, "new-high", "At a new 52-week high", K::Flag, 0, 0, "new_52w_high"},
    {ScreenId::AboveMovingAverage, "above-ma", "Above the moving average of days", K::MovingAverage, 0, 0, "ma_"},
    {ScreenId::BelowMovingAverage, "below-ma", "Below the moving average of days", K::MovingAverage, 0, 0, "ma_"},
    {ScreenId::RSRankMin, "rsrank-min", "RS rank at least", K::Whole, 0, 100, "rs_rank", true},
    {ScreenId::EPSRankMin, "epsrank-min", "EPS rank at least", K::Whole, 0, 100, "eps_rank", true},
    {ScreenId::RSRising, "rs-rising", "RS average rising", K::Flag, 0, 0, "rs_rising", true},
    {ScreenId::EPSMin, "eps-min", "EPS at least", K::Number, -kMaxPrice, kMaxPrice, "eps", true},
    {ScreenId::EstimateRising, "estimate-rising", "Next year's EPS estimate above this year's", K::Flag, 0, 0,
     "eps_estimate_rising", true},
    {ScreenId::InBox, "in-box", "In a box now", K::Flag, 0, 0, "in_box"},
    {ScreenId::BreakoutDays, "breakout-days", "Broke out of a box within days", K::Whole, 1, kMaxDays,
     "box_breakout_day"},
    {ScreenId::Zorvane, "zorvane", "Zorvane breakout within the box-scan period", K::Flag, 0, 0, "zorvane"},
    {ScreenId::UnusualVolume, "unusual-volume", "Unusual volume within the box-scan period", K::Flag, 0, 0,
     "unusual_volume"},
    {ScreenId::Exchange, "exchange", "Exchange matches", K::Text, 0, 0, "exchange", true},
    {ScreenId::Industry, "industry", "Industry matches", K::Text, 0, 0, "industry", true},
}};

// Holds when each row's id equals its index. screenCriterion indexes the table by id without a
// search, so a row out of place would silently give another criterion's kind and limits.
constexpr bool inIdOrder() {
  for (size_t i = 0; i < kCriteria.size(); ++i)
    if (static_cast<size_t>(kCriteria[i].id) != i) return false;
  return true;
}
static_assert(inIdOrder(), "the criteria table follows ScreenId");

// The longest pattern a text criterion takes (the stored texts are at most 200 bytes).
constexpr size_t kMaxPatternBytes = 200;

std::string numberText(double v) { return invariantNumber(v); }

// Compares as double, so a fraction such as 50.5 equals none of the listed days and is refused,
// not rounded.
bool isMovingAverageDays(double v) {
  return std::any_of(kMovingAverageDays.begin(), kMovingAverageDays.end(), [&](int d) { return d == v; });
}

}  // namespace

std::span<const ScreenCriterion, kScreenCriterionCount> screenCriteria() { return kCriteria; }

// Needs an id below kScreenCriterionCount; the index is not checked.
const ScreenCriterion& screenCriterion(ScreenId id) { return kCriteria[static_cast<size_t>(id)]; }

// The option must match exactly, case included and without the leading "--". The pointer is into
// the constant table, so it never dangles.
const ScreenCriterion* findScreenCriterion(std::string_view option) {
  for (const ScreenCriterion& c : kCriteria)
    if (c.option == option) return &c;
  return nullptr;
}

// Completes the sentence "takes ..., not ..." that setScreenCriterion builds, and so follows the
// same bounds as its checks.
std::string acceptedValues(const ScreenCriterion& c) {
  switch (c.kind) {
    case K::Number:
      return "a number from " + numberText(c.low) + " to " + numberText(c.high);
    case K::Whole:
      return "a whole number from " + numberText(c.low) + " to " + numberText(c.high);
    case K::Flag:
      return "no value, or on or off";
    case K::MovingAverage: {
      // The separator goes before each number: none before the first, " or " before the last, ", "
      // before the others. Three entries a, b and c read "a, b or c".
      std::string days;
      for (size_t i = 0; i < kMovingAverageDays.size(); ++i)
        days += (i == 0                               ? ""
                 : i + 1 == kMovingAverageDays.size() ? " or "
                                                      : ", ") +
                std::to_string(kMovingAverageDays[i]);
      return "one of " + days;
    }
    case K::Text:
      return "a text of 1 to " + std::to_string(kMaxPatternBytes) + " bytes (\"*\" for any run of characters)";
  }
  return {};
}

bool ScreenCriteria::empty() const {
  return std::none_of(values.begin(), values.end(), [](const Value& v) { return v.set; });
}

// Tells whether the company database matters for these criteria, so that a caller can skip reading
// it when no set criterion needs it.
bool ScreenCriteria::usesCompany() const {
  for (const ScreenCriterion& c : kCriteria)
    if (c.company && (*this)[c.id].set) return true;
  return false;
}

// Returns nothing on success and the reason on failure. Each refusal returns before v is assigned,
// so a bad value leaves the earlier setting as it was.
std::optional<std::string> setScreenCriterion(ScreenCriteria& criteria, std::string_view option,
                                              std::string_view value) {
  const ScreenCriterion* c = findScreenCriterion(option);
  if (!c) return "no criterion named \"" + std::string(option) + "\"";
  // A reference into the caller's criteria: assigning to v changes them at once, and a criterion
  // given twice keeps the last value accepted.
  ScreenCriteria::Value& v = criteria[c->id];
  const auto refused = [&] { return "takes " + acceptedValues(*c) + ", not \"" + std::string(value) + "\""; };
  if (c->kind == K::Flag) {
    // "off" clears the criterion back to unset, so a flag is never stored as set and false. An
    // empty value means on, as for an option given without a value.
    if (value == "off") {
      v = {};
      return std::nullopt;
    }
    if (!value.empty() && value != "on") return refused();
    v = {.set = true, .number = 1, .text = {}};
    return std::nullopt;
  }
  if (c->kind == K::Text) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there,
    // count as below 0x20 and be refused as a control character. The text is kept as given, blanks
    // included.
    if (value.empty() || value.size() > kMaxPatternBytes ||
        std::any_of(value.begin(), value.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x20; }))
      return refused();
    v = {.set = true, .number = 0, .text = std::string(value)};
    return std::nullopt;
  }
  double number = 0;
  if (!parseDecimal(trimmed(value), number)) return refused();
  // Both bounds are accepted. A whole number is one equal to its floor: 20 passes, 20.5 has floor
  // 20 and is refused. The moving averages ignore low and high, which are 0 in their rows, and go
  // by the list of days.
  const bool fits = c->kind == K::MovingAverage ? isMovingAverageDays(number)
                                                : number >= c->low && number <= c->high &&
                                                      (c->kind != K::Whole || number == std::floor(number));
  if (!fits) return refused();
  v = {.set = true, .number = number, .text = {}};
  return std::nullopt;
}

// Does not look at whether the criterion is set; both callers here check that first. What it
// returns is read back by setScreenCriterion when a saved screen is loaded.
std::string screenValueText(const ScreenCriteria& criteria, ScreenId id) {
  const ScreenCriteria::Value& v = criteria[id];
  switch (screenCriterion(id).kind) {
    case K::Flag:
      return "on";
    case K::Text:
      return v.text;
    default: {
      // The shortest text that reads back as the very number, so a saved screen is the one saved.
      std::string text;
      appendPlainDecimal(text, v.number);
      return text;
    }
  }
}

// Builds the options in table order, whatever order they were set in, so equal criteria give equal
// text.
std::string screenCriteriaText(const ScreenCriteria& criteria) {
  std::string text;
  for (const ScreenCriterion& c : kCriteria) {
    if (!criteria[c.id].set) continue;
    if (!text.empty()) text += ' ';
    text += "--" + std::string(c.option);
    // A set flag is written as the bare option, which setScreenCriterion reads as on from the
    // empty value.
    if (c.kind == K::Flag) continue;
    const std::string value = screenValueText(criteria, c.id);
    // Only letters, digits and these three signs go unquoted. A "*" must be quoted, or a shell
    // could expand it to file names before the pattern is seen.
    const bool plain = std::all_of(value.begin(), value.end(), [](char ch) {
      return std::isalnum(static_cast<unsigned char>(ch)) || ch == '.' || ch == '-' || ch == '_';
    });
    if (plain) {
      text += " " + value;
    } else {
      // A shell word: single quotes, a quote inside closed, escaped and reopened.
      text += " '";
      // The value it's comes out as 'it'\''s', which a POSIX shell joins into one word again.
      for (char ch : value) text += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
      text += "'";
    }
  }
  return text;
}

// The pattern must cover the whole text, letter case ignored; "*" stands for zero or more
// characters and is the only special one. "bank" does not match "Banking", while "bank*" does.
bool wildcardMatch(std::string_view pattern, std::string_view text) {
  // Greedy with one point to come back to: the last "*" and where its run ended.
  size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    // The star is tested before the plain comparison, so a "*" in the pattern acts as a wildcard
    // even where the text holds a "*" itself. It first stands for nothing; p moves on and t stays.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && lowerChar(pattern[p]) == lowerChar(text[t])) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last star swallows one character more and the rest of the pattern is
      // tried again. With "*ab" on "aab" the "b" fails at the second "a", resume goes from 0 to 1,
      // and "ab" then matches to the end.
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The text is used up here and trailing stars are skipped, so what is left of the pattern would
  // need characters that are not there.
  return p == pattern.size();
}

// Keys are stored in upper case by readCompanyTable, so the symbol is raised the same way before
// the lookup. The pointer belongs to the table and lasts no longer than it does.
const CompanyRecord* CompanyTable::find(std::string_view symbol) const {
  const auto it = bySymbol.find(upperCase(symbol));
  return it == bySymbol.end() ? nullptr : &it->second;
}

// Nothing means the store could not be read; a table without rows means it was read and is empty.
// readScreenCompanyData tells the user which of the two it was.
std::optional<CompanyTable> readCompanyTable(StockDataStore& store) {
  if (!store.available()) return std::nullopt;
  auto records = store.allRecords();
  if (!records) return std::nullopt;
  CompanyTable table;
  table.bySymbol.reserve(records->size());
  // The first row of a symbol counts, as everywhere the database is read.
  for (CompanyRecord& r : *records) table.bySymbol.try_emplace(upperCase(r.symbol), std::move(r));
  return table;
}

// Each way of returning nothing sets whyNot, which runLibraryScreen can quote in its notice about
// the criteria left out.
std::optional<CompanyTable> readScreenCompanyData(const Config& config, std::string& whyNot) {
  const std::filesystem::path path = stockDataPath(config);
  if (config.incFilePath.empty() || !fileExists(path)) {
    whyNot = "there is no company database (" + path.string() + ")";
    return std::nullopt;
  }
  StockDataStore store;
  const StockDataInit init = store.Init(path);
  if (!store.available()) {
    whyNot = stockDataInitMessage(init, path, store.lastError());
    return std::nullopt;
  }
  auto table = readCompanyTable(store);
  if (!table) {
    whyNot = "the company database " + path.string() + " could not be read: " + store.lastError();
  } else if (table->bySymbol.empty()) {
    // A database made at start-up holds nothing until company data is downloaded or imported.
    whyNot = "the company database " + path.string() + " holds no company data yet";
    // An empty table is turned into none. Kept, it would make every company criterion fail for
    // every stock instead of being left out with a notice.
    table.reset();
  }
  return table;
}

namespace {

// Measures the last close against the highest high, not the highest close. A high of 200 and a
// close of 150 give (1 - 0.75) * 100 = 25, which near-high 25 still accepts. A shorter history
// uses the days it has; a high of 0 or less gives no value, which also avoids a division by zero.
std::optional<double> belowYearHighPercent(const PriceSeries& s) {
  const int n = std::min(kYearHighDays, s.rowCount);
  if (n < 1) return std::nullopt;
  int day = 0;
  const double high = highestValue(s.highs.data(), n, day);
  if (high <= 0) return std::nullopt;
  return (1 - s.closes[0] / high) * 100;
}

// Rows run from the newest day at index 0, so this is the plain average of the latest closes. Too
// short a history gives no value, not an average over fewer days.
std::optional<double> movingAverage(const PriceSeries& s, int days) {
  if (s.rowCount < days) return std::nullopt;
  double sum = 0;
  for (int i = 0; i < days; ++i) sum += s.closes[static_cast<size_t>(i)];
  return sum / days;
}

// The newest day a box was left upwards on; none when no box was.
std::optional<double> newestBreakoutDay(const BoxList& boxes) {
  // Days count back from 0, the newest, so the smallest endDay is the latest breakout. Open boxes
  // are skipped, as they have not been left yet.
  std::optional<double> day;
  for (const Box& b : boxes)
    if (!b.open() && b.brokenUp == 1 && (!day || b.endDay < *day)) day = b.endDay;
  return day;
}

// The column a criterion fills. For a moving average the days are added to the field, so above-ma
// and below-ma share a column when their days are equal and get two when they differ.
std::string fieldOf(const ScreenCriterion& c, const ScreenCriteria& criteria) {
  if (c.kind == K::MovingAverage) return std::string(c.field) + numberText(criteria[c.id].number);
  return std::string(c.field);
}

ScreenValue valueOf(const std::optional<double>& v) {
  if (!v) return std::monostate{};
  return *v;
}

// A value and whether the stock passes on it.
struct Verdict {
  ScreenValue value;
  bool passes = false;
};

// A missing value fails both tests, so a stock without the data never passes on it, neither as a
// minimum nor as a maximum.
Verdict atLeast(const std::optional<double>& v, double limit) { return {valueOf(v), v && *v >= limit}; }
Verdict atMost(const std::optional<double>& v, double limit) { return {valueOf(v), v && *v <= limit}; }

Verdict companyText(const std::optional<std::string>& stored, const std::string& pattern) {
  if (!stored) return {std::monostate{}, false};
  return {*stored, wildcardMatch(pattern, *stored)};
}

// Computes one criterion's value and verdict. limit is the number set, or the days for a moving
// average; pattern counts only for text criteria, and flags use neither. company may be null, when
// the symbol has no row: the company criteria then fail with an empty value.
Verdict judge(const ScreenCriterion& c, double limit, const std::string& pattern, const WalkedStock& stock,
              const CompanyRecord* company) {
  const PriceSeries& s = stock.prepared.stock.series;
  const BoxAnalysis& analysis = stock.prepared.found;
  switch (c.id) {
    case ScreenId::PriceMin:
      return atLeast(lastClose(s), limit);
    case ScreenId::PriceMax:
      return atMost(lastClose(s), limit);
    case ScreenId::AvgVolumeMin:
      return atLeast(averageVolume(s), limit);
    case ScreenId::VolumeRatioMin:
      return atLeast(volumeRatio(s), limit);
    case ScreenId::Change1DayMin:
      return atLeast(changePercent(s, 1), limit);
    case ScreenId::Change1DayMax:
      return atMost(changePercent(s, 1), limit);
    case ScreenId::Change1MonthMin:
      return atLeast(changePercent(s, kTradingDaysPerMonth), limit);
    case ScreenId::Change1MonthMax:
      return atMost(changePercent(s, kTradingDaysPerMonth), limit);
    case ScreenId::Change3MonthsMin:
      return atLeast(changePercent(s, 3 * kTradingDaysPerMonth), limit);
    case ScreenId::Change3MonthsMax:
      return atMost(changePercent(s, 3 * kTradingDaysPerMonth), limit);
    case ScreenId::Change6MonthsMin:
      return atLeast(changePercent(s, 6 * kTradingDaysPerMonth), limit);
    case ScreenId::Change6MonthsMax:
      return atMost(changePercent(s, 6 * kTradingDaysPerMonth), limit);
    case ScreenId::Change12MonthsMin:
      return atLeast(changePercent(s, 12 * kTradingDaysPerMonth), limit);
    case ScreenId::Change12MonthsMax:
      return atMost(changePercent(s, 12 * kTradingDaysPerMonth), limit);
    case ScreenId::NearHigh:
      return atMost(belowYearHighPercent(s), limit);
    case ScreenId::NewHigh: {
      // rowCount is checked first, so weekHighPasses is not called on a series without rows.
      const bool high = s.rowCount > 0 && weekHighPasses(s, 52, 0);
      return {high, high};
    }
    case ScreenId::AboveMovingAverage:
    case ScreenId::BelowMovingAverage: {
      // The cast loses nothing for a value stored by setScreenCriterion, which accepts only the
      // listed whole days.
      const auto average = movingAverage(s, static_cast<int>(limit));
      if (!average) return {std::monostate{}, false};
      const bool above = c.id == ScreenId::AboveMovingAverage;
      // Strict both ways: a close exactly at the average is neither above nor below it. The column
      // shows the average, not the close.
      return {*average, above ? s.closes[0] > *average : s.closes[0] < *average};
    }
    case ScreenId::RSRankMin:
      return atLeast(company ? company->rsRank : std::nullopt, limit);
    case ScreenId::EPSRankMin:
      return atLeast(company ? company->epsRank : std::nullopt, limit);
    case ScreenId::RSRising: {
      if (!company || !company->avgRS || !company->prevAvgRS) return {std::monostate{}, false};
      const bool rising = *company->avgRS >= *company->prevAvgRS;
      return {rising, rising};
    }
    case ScreenId::EPSMin:
      return atLeast(company ? company->eps : std::nullopt, limit);
    case ScreenId::EstimateRising: {
      if (!company || !company->yearEPSEstimate || !company->nextYearEPSEstimate) return {std::monostate{}, false};
      const bool rising = *company->nextYearEPSEstimate > *company->yearEPSEstimate;
      return {rising, rising};
    }
    case ScreenId::InBox: {
      const bool in = inBoxPasses(analysis.boxes);
      return {in, in};
    }
    case ScreenId::BreakoutDays: {
      const auto day = newestBreakoutDay(analysis.boxes);
      // The limit counts days with the newest as the first: breakout-days 1 accepts only day 0,
      // and 5 accepts days 0 to 4.
      return {valueOf(day), day && *day < limit};
    }
    case ScreenId::Zorvane: {
      const bool found = zorvaneHits(analysis.zorvanes, stock.config.periodBoxScan) > 0;
      return {found, found};
    }
    case ScreenId::UnusualVolume: {
      const bool found =
          unusualVolumePasses(stock.prepared.span.dayCount, stock.config.periodBoxScan, [&](int& lookBack) {
            return findUnusualVolume(s, stock.config.unusualVolumePercentage, lookBack, nullptr, stock.overlays);
          });
      return {found, found};
    }
    case ScreenId::Exchange:
      return companyText(company ? company->exchange : std::nullopt, pattern);
    case ScreenId::Industry:
      return companyText(company ? company->industry : std::nullopt, pattern);
  }
  // Reached only by an id without a case above; the default Verdict has no value and does not
  // pass.
  return {};
}

}  // namespace

// company may be null; noCompanyReason then says why, with a general text used when it is empty.
// With no test to make, each stock that could be read is a match.
ScreenResult runLibraryScreen(const std::vector<std::string>& symbols, const ScreenCriteria& criteria,
                              const CompanyTable* company, const Config& config, const IndexSeries& index,
                              const RunOptions& options, std::string_view noCompanyReason) {
  ScreenResult result;
  // The criteria tested, each with its column.
  struct Test {
    const ScreenCriterion* criterion;
    size_t column;
  };
  std::vector<Test> tests;
  std::vector<std::string> leftOut;
  // Building the tests in table order fixes the order of the columns as well, whatever order the
  // user set the criteria in.
  for (const ScreenCriterion& c : kCriteria) {
    if (!criteria[c.id].set) continue;
    if (c.company && !company) {
      leftOut.emplace_back(c.option);
      continue;
    }
    const std::string field = fieldOf(c, criteria);
    auto at = std::find(result.columns.begin(), result.columns.end(), field);
    // Criteria on the same field share a column: price-min and price-max together give two tests
    // and the one column "close". insert returns a fresh iterator, so at stays valid even if the
    // vector had to grow.
    if (at == result.columns.end()) at = result.columns.insert(result.columns.end(), field);
    tests.push_back({&c, static_cast<size_t>(at - result.columns.begin())});
  }
  if (!leftOut.empty()) {
    std::string names;
    for (const std::string& n : leftOut) names += (names.empty() ? "" : ", ") + n;
    result.companyNotice =
        "The company criteria (" + names + ") were left out: " +
        (noCompanyReason.empty() ? std::string("there is no company database") : std::string(noCompanyReason));
  }

  RunOptions walk = options;
  walk.watch = nullptr;  // a screen shows nothing
  // One slot for each symbol, by its index in the list, so the matches come out in list order
  // whatever order the stocks are reported in.
  std::vector<std::optional<ScreenMatch>> found(symbols.size());
  // char rather than bool: vector<bool> packs neighbouring flags into shared memory, while here
  // each stock has an element of its own.
  std::vector<char> unread(symbols.size(), 0);
  result.status = walkList(symbols, config, index, walk, [&](WalkedStock& stock, int i, bool read) {
    const size_t at = static_cast<size_t>(i);
    // Both slots are set afresh on each call, so only the last report for an index counts.
    found[at].reset();
    if (!read) {
      unread[at] = 1;
      return;
    }
    unread[at] = 0;
    const CompanyRecord* row = company ? company->find(stock.prepared.stock.series.stockSymbol) : nullptr;
    ScreenMatch match;
    match.values.resize(result.columns.size());
    for (const Test& t : tests) {
      const ScreenCriteria::Value& v = criteria[t.criterion->id];
      Verdict verdict = judge(*t.criterion, v.number, v.text, stock, row);
      // The first failed test ends the work on this stock and leaves its slot empty. A match
      // therefore exists only when every test passed, and each of its columns has been filled.
      if (!verdict.passes) return;
      match.values[t.column] = std::move(verdict.value);
    }
    match.symbol = stock.prepared.stock.series.stockSymbol;
    found[at] = std::move(match);
  });
  // A stock the walk never reported, as can happen in a cancelled run, is in neither list; status
  // tells the caller about that.
  for (size_t i = 0; i < symbols.size(); ++i) {
    if (unread[i]) result.unreadSymbols.push_back(symbols[i]);
    if (found[i]) result.matches.push_back(std::move(*found[i]));
  }
  return result;
}

std::vector<std::string> libraryStockSymbols(const std::filesystem::path& stockFolder) {
  std::vector<std::string> symbols;
  for (const std::string& file : listFolder(stockFolder, ".txt")) {
    if (equalsIgnoringCase(file, kIndexFileName)) continue;
    // Cuts the four characters of ".txt": "ABC.txt" becomes "ABC". The index file is skipped above
    // because it is no stock to be screened.
    symbols.push_back(file.substr(0, file.size() - 4));
  }
  return symbols;
}

// One symbol a line, each line ended, the last one too; no matches give an empty text.
std::string screenListText(const ScreenResult& result) {
  std::string text;
  for (const ScreenMatch& m : result.matches) text += m.symbol + "\r\n";
  return text;
}

// ---- saved screens ----

namespace {

constexpr std::string_view kHeader[] = {"Screen", "Criterion", "Value"};
// Stands in the Criterion column of a saved row but is no criterion, so parseSavedScreens must
// look for it before it calls setScreenCriterion, which would refuse it as unknown.
constexpr std::string_view kAfterDownloadRow = "after-daily-download";

bool isHeader(const CsvRecord& r) {
  return r.line == 1 && !r.fields.empty() && equalsIgnoringCase(trimmed(r.fields[0]), kHeader[0]);
}
bool isBlank(const CsvRecord& r) { return r.fields.size() == 1 && trimmed(r.fields[0]).empty(); }

std::string unterminatedText(int line) { return "a quoted field from line " + std::to_string(line) + " never ends"; }

}  // namespace

std::filesystem::path savedScreensPath(const std::filesystem::path& listFolder) {
  return listFolder / kSavedScreensFileName;
}

// Returns nothing for a good name. The length is in bytes, so a name with accented letters reaches
// 100 with fewer characters.
std::optional<std::string> screenNameProblem(std::string_view name) {
  if (trimmed(name).empty()) return std::string("a screen needs a name");
  if (name.size() > 100) return std::string("a screen's name has at most 100 bytes");
  if (std::any_of(name.begin(), name.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x20; }))
    return std::string("a screen's name holds no control characters");
  return std::nullopt;
}

std::optional<SavedScreens> readSavedScreens(const std::filesystem::path& file, std::string* error) {
  std::string text;
  const ReadResult read = readWholeFile(file, text);
  // No file yet means no screens yet: an empty set and no error. Other read problems return
  // nothing, so that they are not taken for an empty file.
  if (read.problem == ReadProblem::Missing) return SavedScreens{};
  if (!read) {
    if (error) *error = file.string() + " " + readProblemText(read);
    return std::nullopt;
  }
  auto saved = parseSavedScreens(text, error);
  if (!saved && error) *error = file.string() + ": " + *error;
  return saved;
}

// A bad row is noted in problems and reading goes on; only a quoted field that never ends makes
// the whole text fail, as the rows after it can't be told apart.
std::optional<SavedScreens> parseSavedScreens(std::string_view text, std::string* error) {
  SavedScreens saved;
  const CsvText csv = parseCsv(text);
  if (csv.unterminatedQuoteLine) {
    if (error) *error = unterminatedText(*csv.unterminatedQuoteLine);
    return std::nullopt;
  }
  for (const CsvRecord& r : csv.records) {
    if (isHeader(r) || isBlank(r)) continue;
    const std::string where = "line " + std::to_string(r.line) + ": ";
    if (r.fields.size() < 2 || screenNameProblem(r.fields[0])) {
      saved.problems.push_back(where + "not a screen's name and criterion");
      continue;
    }
    // Looked up anew for each row, because emplace_back may move the screens and leave an older
    // pointer dangling. A screen's rows need not stand together, and its name keeps the spelling
    // of its first row.
    SavedScreen* screen = nullptr;
    for (SavedScreen& s : saved.screens)
      if (equalsIgnoringCase(s.name, r.fields[0])) screen = &s;
    if (!screen) screen = &saved.screens.emplace_back(SavedScreen{r.fields[0], {}, false, {}});
    // A missing third field counts as empty: that turns a flag on, is refused by number and text
    // criteria, and leaves after-daily-download off, which needs the word "on".
    const std::string value = r.fields.size() > 2 ? r.fields[2] : std::string();
    if (trimmed(r.fields[1]) == kAfterDownloadRow) {
      screen->afterDownload = trimmed(value) == "on";
      continue;
    }
    if (auto why = setScreenCriterion(screen->criteria, trimmed(r.fields[1]), value)) {
      // A screen that lost a criterion would list more than it was saved to: it is not run.
      const std::string problem =
          where + "screen \"" + screen->name + "\": " + std::string(utf8Prefix(r.fields[1], 60)) + " " + *why;
      saved.problems.push_back(problem);
      // The screen keeps its first problem, while saved.problems lists them all.
      // runScreensAfterDownload skips a screen whose problem is not empty.
      if (screen->problem.empty()) screen->problem = problem;
    }
  }
  return saved;
}

// The pointer is into screens and holds only while that list lives unchanged.
const SavedScreen* findSavedScreen(const SavedScreens& screens, std::string_view name) {
  for (const SavedScreen& s : screens.screens)
    if (equalsIgnoringCase(s.name, name)) return &s;
  return nullptr;
}

namespace {

// The file's rows without those of the screen named name (dropped: there were some), under the
// header; false when the text is not CSV that ends.
bool rewriteWithout(const std::string& text, std::string_view name, CsvWriter& out, bool& dropped, std::string* error) {
  const CsvText csv = parseCsv(text);
  if (csv.unterminatedQuoteLine) {
    if (error) *error = unterminatedText(*csv.unterminatedQuoteLine) + ": the file was left as it is";
    return false;
  }
  // The header is always written anew, so a file that is empty or lacks one gets it at the first
  // save.
  out.fields({kHeader[0], kHeader[1], kHeader[2]}).endRow();
  dropped = false;
  for (const CsvRecord& r : csv.records) {
    if (isHeader(r) || isBlank(r)) continue;
    if (!r.fields.empty() && equalsIgnoringCase(r.fields[0], name)) {
      dropped = true;
      continue;
    }
    // Other rows are copied field by field without being interpreted, so rows with extra fields or
    // unknown criteria survive the saving of another screen.
    for (const std::string& f : r.fields) out.field(f);
    out.endRow();
  }
  return true;
}

}  // namespace

// Replaces a screen of the same name, letter case ignored, or adds a new one; either way its rows
// end up last in the file. The checks come first, so a bad name or an empty screen never reaches
// the file.
bool saveScreen(const std::filesystem::path& file, const SavedScreen& screen, std::string* error) {
  if (auto why = screenNameProblem(screen.name)) {
    if (error) *error = *why;
    return false;
  }
  if (screen.criteria.empty()) {
    if (error) *error = "a screen needs at least one criterion";
    return false;
  }
  return updateFileLocked(
      file,
      [&](FileContent& content, std::string* why) {
        CsvWriter out;
        bool dropped = false;
        // Works on the content handed to the callback, not on a copy read earlier, so rows another
        // writer saved in between are kept. dropped is ignored here: a name not yet in the file is
        // simply new.
        if (!rewriteWithout(content.text, screen.name, out, dropped, why)) return false;
        for (const ScreenCriterion& c : kCriteria)
          if (screen.criteria[c.id].set)
            out.fields({screen.name, c.option, screenValueText(screen.criteria, c.id)}).endRow();
        if (screen.afterDownload) out.fields({screen.name, kAfterDownloadRow, "on"}).endRow();
        content.text = out.take();
        return true;
      },
      error);
}

bool deleteSavedScreen(const std::filesystem::path& file, std::string_view name, std::string* error) {
  return updateFileLocked(
      file,
      [&](FileContent& content, std::string* why) {
        CsvWriter out;
        bool dropped = false;
        if (!rewriteWithout(content.text, name, out, dropped, why)) return false;
        // An unknown name is an error, and returning false here leaves content.text untouched.
        if (!dropped) {
          if (why) *why = "no saved screen named \"" + std::string(name) + "\"";
          return false;
        }
        content.text = out.take();
        return true;
      },
      error);
}

std::string screenListFileName(std::string_view screenName) {
  std::string name = "screen-";
  // The whole chain of || is the condition of the ?:, so each byte is either kept or replaced. "My
  // screen" gives "screen-My_screen.inc"; slashes and dots become "_" too, so the name has no
  // folder part.
  for (char ch : screenName) name += std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_' ? ch : '_';
  return name + ".inc";
}

// One screen's failure is recorded and the next screen still runs; only a cancelled run ends the
// loop early. Without a list folder set there is nothing to read or write, and the result is
// empty.
ScreensAfterDownload runScreensAfterDownload(const Config& config, const IndexSeries& index,
                                             const RunOptions& options) {
  ScreensAfterDownload done;
  if (config.incFilePath.empty()) return done;
  const std::filesystem::path folder = config.incFilePath;
  std::string error;
  const auto saved = readSavedScreens(savedScreensPath(folder), &error);
  if (!saved) {
    done.failures.push_back("saved screens: " + error);
    return done;
  }
  std::vector<std::string> symbols;
  std::optional<CompanyTable> company;
  std::string whyNot;
  // Remembers the attempt, not its success: a database that could not be read is not tried again
  // for each screen, and whyNot keeps the reason for all of them.
  bool companyRead = false;
  for (const SavedScreen& screen : saved->screens) {
    if (!screen.afterDownload) continue;
    const std::string what = "screen " + screen.name + ": ";
    if (!screen.problem.empty()) {
      done.failures.push_back(what + "not run (" + std::string(kSavedScreensFileName) + " " + screen.problem + ")");
      continue;
    }
    // The folder is listed only once a screen is really to be run, and the list then serves the
    // later screens too.
    if (symbols.empty()) symbols = libraryStockSymbols(config.stockFilePath);
    if (screen.criteria.usesCompany() && !companyRead) {
      company = readScreenCompanyData(config, whyNot);
      companyRead = true;
    }
    const ScreenResult result =
        runLibraryScreen(symbols, screen.criteria, company ? &*company : nullptr, config, index, options, whyNot);
    // Checked before writing, so the part list of a cancelled run never replaces the list file of
    // an earlier complete one.
    if (result.status.cancelled) break;
    const std::string file = screenListFileName(screen.name);
    if (!writeFileAtomic(folder / file, screenListText(result), &error)) {
      done.failures.push_back(what + error);
      continue;
    }
    const size_t n = result.matches.size();
    done.written.push_back(what + std::to_string(n) + (n == 1 ? " stock in " : " stocks in ") + file);
    // Such a screen appears in both lists: its file was written, but with fewer criteria than it
    // was saved with, which the user needs to know.
    if (!result.companyNotice.empty()) done.failures.push_back(what + result.companyNotice);
  }
  return done;
}

}  // namespace zv
