// Writing the trades and the step grid of a batch sweep as CSV.
#include "testing/trade_tables.h"

#include <cstdio>

#include "common/text_forms.h"

namespace zv {

namespace {

constexpr const char* kRowEnd = "\r\n";

// A field quoted only when it must be.
std::string csvField(const std::string& s) {
  // A plain name such as ABC passes through as it is; a comma, quote, CR or LF inside makes the
  // whole field quoted.
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) {
    // A quote inside is doubled, so a"b becomes "a""b".
    if (c == '"') q += '"';
    q += c;
  }
  return q + '"';
}

std::string cents(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  // A tiny loss such as -0.004 prints as "-0.00"; its sign is dropped here so the cell reads as
  // zero.
  return s == "-0.00" ? "0.00" : s;
}

std::string stepFields(size_t s, const SweepStep& step) {
  // s counts from 0 and the column from 1. The text ends in a comma, so callers append their next
  // field directly.
  return std::to_string(s + 1) + "," + formatGeneral(step.stopLossLimit) + "," + std::to_string(step.rsDayCurr) + ",";
}

}  // namespace

std::string isoDate(Date d) {
  const YearMonthDay ymd = ymdFromDate(d);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", ymd.year, ymd.month, ymd.day);
  return buf;
}

std::string tradesCsv(const SweepReport& report) {
  // Header and rows both go by this flag, which keeps their columns aligned: a one-step report has
  // none of the three step columns.
  const bool sweep = report.steps.size() > 1;
  std::string csv = sweep ? "Step,Stop loss,RS days," : "";
  csv += "Symbol,Catalyst,Buy date,Buy price,Shares,Sell date,Sell price,Profit/Loss,End";
  csv += kRowEnd;
  for (size_t s = 0; s < report.steps.size(); ++s)
    for (const Trade& t : report.steps[s].trades) {
      if (sweep) csv += stepFields(s, report.steps[s].step);
      // An open trade leaves its sell date empty but keeps the comma, so later columns stay in
      // place.
      csv += csvField(t.symbol) + "," + csvField(t.catalyst) + "," + isoDate(t.buyDate) + "," +
             formatGeneral(t.buyPrice) + "," + std::to_string(t.shares) + "," + (t.open() ? "" : isoDate(t.sellDate)) +
             "," + formatGeneral(t.sellPrice) + "," + cents(t.profitLoss()) + "," + tradeEndText(t.end) + kRowEnd;
    }
  return csv;
}

std::string gridCsv(const SweepReport& report) {
  std::string csv = "Step,Stop loss,RS days,Trades,Profitable,Losing,Total";
  csv += kRowEnd;
  for (size_t s = 0; s < report.steps.size(); ++s) {
    const BatchTotals& t = report.steps[s].totals;
    // Losses are added, not subtracted: 120.50 and -20.25 give 100.25.
    csv += stepFields(s, report.steps[s].step) + std::to_string(t.totalTrades) + "," + cents(t.totalGains) + "," +
           cents(t.totalLosses) + "," + cents(t.totalGains + t.totalLosses) + kRowEnd;
  }
  return csv;
}

}  // namespace zv
