// A context over its own settings and index for the engine tests, with series built in memory.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "chart/stock_run.h"
#include "common/text_forms.h"

namespace zv::test {

struct Bar {
  double open, high, low, close;
  int64_t volume = 1000;
};

// Day i is 28 June 2024 less i calendar days (day 0 is 6/28/2024, day 10 is 6/18/2024).
inline Date dayDate(int day) { return Date{dateFromYmd(2024, 6, 28).serial - day}; }

// The values a read derives from the days, by their documented rules.
inline void finishSeries(PriceSeries& s) {
  s.markChanged();  // the days were set by hand: what was derived from them is stale
  const int n = s.rowCount;
  if (n == 0) return;
  s.highestHigh = *std::max_element(s.highs.begin(), s.highs.begin() + n);
  s.lowestLow = *std::min_element(s.lows.begin(), s.lows.begin() + n);
  s.highestVolume = *std::max_element(s.volumes.begin(), s.volumes.begin() + n);
  s.latestDate = s.dates[0];
  s.oldestDate = s.dates[n - 1];
  double sum = 0;
  for (int i = n - 1; i >= std::max(0, n - 139); --i) sum += s.volumes[i];
  s.averageVolume = sum / 138;
}

// rowCount days of the same bar; change single days with setBar, then finishSeries.
inline void loadFlat(StockRun& ctx, int rowCount, Bar bar, const std::string& symbol = "TEST") {
  PriceSeries& s = ctx.stock.series;
  s.resize(rowCount);
  s.stockSymbol = symbol;
  for (int i = 0; i < rowCount; ++i) {
    s.dates[i] = dayDate(i);
    s.opens[i] = bar.open;
    s.highs[i] = bar.high;
    s.lows[i] = bar.low;
    s.closes[i] = bar.close;
    s.volumes[i] = bar.volume;
  }
  finishSeries(s);
}

inline void setBar(StockRun& ctx, int day, Bar bar) {
  PriceSeries& s = ctx.stock.series;
  s.markChanged();
  s.opens[day] = bar.open;
  s.highs[day] = bar.high;
  s.lows[day] = bar.low;
  s.closes[day] = bar.close;
  s.volumes[day] = bar.volume;
}

// Days given oldest first, as a chart reads from left to right.
inline void loadOldestFirst(StockRun& ctx, const std::vector<Bar>& bars, const std::string& symbol = "TEST") {
  const int n = static_cast<int>(bars.size());
  loadFlat(ctx, n, Bar{0, 0, 0, 0, 0}, symbol);
  for (int p = 0; p < n; ++p) setBar(ctx, n - 1 - p, bars[p]);
  finishSeries(ctx.stock.series);
}

inline void addBox(StockRun& ctx, int top, int bottom, int end, int brokenUp) {
  ctx.found.boxes.push_back({top, bottom, end, brokenUp});
}

inline std::vector<std::string> logLines(const std::string& log) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at; (at = log.find("\r\n", start)) != std::string::npos; start = at + 2)
    lines.push_back(log.substr(start, at - start));
  if (start < log.size()) lines.push_back(log.substr(start) + "<no CR LF>");
  return lines;
}

inline int countLines(const std::string& log, const std::string& line) {
  auto lines = logLines(log);
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// Settings of a plain BoxTops run; the text forms in their default (en-US) locale.
class EngineTest : public ::testing::Test {
 protected:
  EngineTest() {
    setTextLocale(TextLocale{});
    config.buyMode = 1;
    config.stopLossLimit = 1;
    config.rsDayCurr = 10;
    config.unusualVolumePercentage = 0.25;
    config.currentView = 5;
    ctx->view.viewLength = 277;
  }

  Config config;
  IndexSeries index;
  std::unique_ptr<StockRun> ctx = std::make_unique<StockRun>(config, index);
};

}  // namespace zv::test
