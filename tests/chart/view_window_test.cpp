/*
 * Checks a loaded stock on its way to the screen: which days a view covers, how a short series is
 * centred, the date labels, the status text, how a symbol finds its price file, and that drawing
 * does not alter a result. The tests set the view in a Config and work on a StockRun filled with
 * made-up bars, day 0 being the newest. The last two groups run the same bars through two contexts
 * and compare them by outcome(), which turns what a run decided into one string. One context draws
 * on a CountingSurface and the other has no chart, so a result that leans on drawing shows as a
 * difference.
 */
#include "chart/view_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analysis/engine_fixture.h"
#include "chart/chart.h"
#include "support/test_support.h"

namespace zv::test {
namespace {

// Counts what reaches the surface; enough to tell drawing from no drawing.
class CountingSurface : public Surface {
 public:
  int scaleWidth() const override { return 800; }
  int scaleHeight() const override { return 600; }
  void clear() override { ++calls; }
  // The pen width is stored but not counted, as setting it puts nothing on the surface.
  void setPenWidth(int width) override { pen = width; }
  int penWidth() const override { return pen; }
  void line(int, int, int, int, Colour) override { ++calls; }
  void rectangle(int, int, int, int, Colour) override { ++calls; }
  void fillRectangle(int, int, int, int, Colour) override { ++calls; }
  void text(int, int, std::string_view, Colour) override { ++calls; }
  int calls = 0;
  int pen = 1;
};

// The first two fields are the input, the other three the window expected from it. When the series
// is shorter than the view, dayCount is rowCount - 1 and the offset is half the missing days: view
// 2 has length 24, so 17 rows give (23 - 17) / 2 = 3.
struct WindowCase {
  int view, rowCount;
  int dayCount, centringOffset, viewLength;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// WindowCase; failures then name the case instead of dumping its bytes.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << "view " << c.view << ", " << c.rowCount << " days"; }

class ViewWindowOfShortSeries : public EngineTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(ViewWindowOfShortSeries, IsCentred) {
  const WindowCase& c = GetParam();
  loadFlat(*ctx, c.rowCount, {10, 11, 9, 10});
  config.currentView = c.view;
  // Cleared so that the length checked below has to come from ShowView, which works out the window
  // even with a null chart.
  ctx->view.viewLength = 0;
  ShowView(*ctx, nullptr);
  EXPECT_EQ(ctx->view.dayCount, c.dayCount);
  EXPECT_EQ(ctx->view.centringOffset, c.centringOffset);
  EXPECT_EQ(ctx->view.viewLength, c.viewLength);
}

// Halves round to the even number, so 1.5 and 2.5 both give 2. The same rule covers the empty
// series in view 1: (5 - 0) / 2 = 2.5 gives offset 2, and its dayCount is 0 - 1 = -1.
INSTANTIATE_TEST_SUITE_P(View, ViewWindowOfShortSeries,
                         ::testing::Values(WindowCase{5, 100, 99, 88, 277},
                                           WindowCase{2, 20, 19, 2, 24},  // 1.5 rounds to 2
                                           WindowCase{2, 18, 17, 2, 24},  // 2.5 rounds to 2
                                           WindowCase{2, 17, 16, 3, 24},
                                           WindowCase{2, 23, 23, 0, 24},  // exactly the view
                                           WindowCase{1, 300, 5, 0, 6}, WindowCase{3, 300, 69, 0, 70},
                                           WindowCase{4, 300, 138, 0, 139}, WindowCase{1, 0, -1, 2, 6}));

TEST_F(EngineTest, DateLabelsComeFromEveryStepOfTheView) {
  loadFlat(*ctx, 300, {10, 11, 9, 10});
  // The marker text shows which slots the call writes and which it leaves alone.
  ctx->view.dateLabels.fill("old");
  config.currentView = 5;
  computeViewWindow(ctx->view, ctx->stock.series, config.currentView);
  EXPECT_EQ(ctx->view.dayCount, 276);
  std::array<std::string, 11> expected;
  expected.fill("old");
  // View 5 has a label every 46 days, and 276 / 46 = 6 steps make seven labels. The newest day
  // goes in slot 7 and day 276 in slot 1; slot 0 and slots 8 to 10 keep the marker.
  for (int k = 0; k < 7; ++k) expected[7 - k] = formatShortDate(dayDate(k * 46));
  EXPECT_EQ(ctx->view.dateLabels, expected);

  ctx->view.dateLabels.fill("old");
  config.currentView = 2;
  computeViewWindow(ctx->view, ctx->stock.series, config.currentView);
  expected.fill("old");
  // View 2 steps by 6 days and fills slots 5 down to 1, from day 0 to day 24.
  for (int k = 0; k < 5; ++k) expected[5 - k] = formatShortDate(dayDate(k * 6));
  EXPECT_EQ(ctx->view.dateLabels, expected);
}

TEST_F(EngineTest, ViewOutsideOneToFiveChangesNothing) {
  loadFlat(*ctx, 300, {10, 11, 9, 10});
  ctx->view.dayCount = 42;
  ctx->view.dateLabels.fill("old");
  // 6 is the first number past the known views; the call must return without touching the day
  // count or the labels.
  config.currentView = 6;
  computeViewWindow(ctx->view, ctx->stock.series, config.currentView);
  EXPECT_EQ(ctx->view.dayCount, 42);
  EXPECT_EQ(ctx->view.dateLabels[1], "old");
}

// A short stock read after a long one: the slots for days it does not have stay empty
// instead of showing the long stock's dates.
TEST_F(EngineTest, DateLabelsBeyondTheLoadedDaysAreEmpty) {
  loadFlat(*ctx, 300, {10, 11, 9, 10}, "LONG");
  config.currentView = 5;
  computeViewWindow(ctx->view, ctx->stock.series, config.currentView);
  // The second load reuses the same context, so slots 4 to 1 still hold dates of the long stock
  // until the window is computed again. Slot 7 - k belongs to day k * 46, which puts day 138 in
  // slot 4.
  loadFlat(*ctx, 100, {10, 11, 9, 10}, "SHORT");
  computeViewWindow(ctx->view, ctx->stock.series, config.currentView);
  const auto& labels = ctx->view.dateLabels;
  EXPECT_EQ(labels[7], formatShortDate(dayDate(0)));
  EXPECT_EQ(labels[5], formatShortDate(dayDate(92)));  // day 92 is loaded
  EXPECT_EQ(labels[4], "");                            // day 138 is not
  EXPECT_EQ(labels[1], "");
}

// The text gives open, high, low, close and volume of day 0, then top and bottom of the last box.
// Numbers appear without trailing zeros, which the mix of 26, 25.5 and 25.125 checks.
TEST_F(EngineTest, StatusTextShowsTheLatestDayAndTheNewestBox) {
  // The box of days 7..2: top 12, bottom 9.
  loadOldestFirst(*ctx, {{9.5, 10, 9.5, 9.5},
                         {10, 12, 10, 10},
                         {9, 11, 9, 9},
                         {9.5, 11, 9.5, 9.5},
                         {9.6, 11, 9.6, 9.6},
                         {9.7, 11, 9.7, 9.7},
                         {8.5, 12.5, 8.5, 8.5},
                         {9, 10, 9, 9},
                         {25.5, 26, 25, 25.125, 1200}});
  config.currentView = 2;
  showStock(*ctx, nullptr, false);
  EXPECT_EQ(ctx->view.bottomText, "Last Day - 6/28/2024: 25.5,26,25,25.125,1200, Last Box : 12,9");
}

TEST_F(EngineTest, StatusTextOfAnEmptySeries) {
  loadFlat(*ctx, 300, {10, 11, 9, 10});
  // The series is emptied after a good load, so leftovers of the 300 days would show in the text.
  // The labels and commas stay; only the values between them are blank.
  ctx->stock.series.resize(0);  // as a failed read leaves it
  showStock(*ctx, nullptr, false);
  EXPECT_EQ(ctx->view.bottomText, "Last Day - : ,,,,, Last Box : ");
  EXPECT_EQ(countOf(ctx->found.boxes), 0);
}

TEST_F(EngineTest, OpenSymbolReadsTheStockFolder) {
  TempDir dir;
  // This file lies one level above the stock folder, so "../secret" names a real, readable file
  // and a refusal below cannot be mistaken for a missing one.
  writeFile(dir / "secret.txt", "Date,Open,High,Low,Close,Volume\r\n2024-06-28,1,1,1,1,1\r\n");
  config.stockFilePath = (dir / "data").string();
  std::filesystem::create_directories(dir / "data");
  writeFile(dir / "data" / "ABC.txt",
            "Date,Open,High,Low,Close,Volume\r\n2024-06-28,10,11,9,10.5,1000\r\n2024-06-27,9,10,8,9.5,2000\r\n");
  config.showRS = true;
  index.indexAvailable = true;
  // The RS value is the close divided by the index close of the same day: 10.5 / 2 = 5.25 for day
  // 0.
  index.indexCloses[0] = 2;
  index.indexCloses[1] = 2;

  ASSERT_TRUE(openSymbol(*ctx, "ABC"));
  EXPECT_EQ(ctx->stock.series.rowCount, 2);
  EXPECT_EQ(ctx->stock.series.stockSymbol, "ABC");
  EXPECT_EQ(ctx->stock.rs.rsValues[0], 5.25);

  EXPECT_FALSE(openSymbol(*ctx, "XYZ"));
  // A failed open leaves no days behind, so the chart cannot go on showing ABC under another name.
  EXPECT_EQ(ctx->stock.series.rowCount, 0);
  // Any letter case finds the file, the exact name first, else the first spelling by byte order.
  ASSERT_TRUE(openSymbol(*ctx, "abc"));
  EXPECT_EQ(ctx->stock.series.stockSymbol, "ABC");
  writeFile(dir / "data" / "abc.txt", "Date,Open,High,Low,Close,Volume\r\n2024-06-28,10,11,9,10.5,1000\r\n");
  ASSERT_TRUE(openSymbol(*ctx, "abc"));
  EXPECT_EQ(ctx->stock.series.rowCount, 1);
  // Neither file is spelt aBc, so byte order decides: 'A' sorts before 'a', and ABC wins.
  ASSERT_TRUE(openSymbol(*ctx, "aBc"));
  EXPECT_EQ(ctx->stock.series.stockSymbol, "ABC");
  for (const char* unsafe : {"../secret", "..", "a/b", "a\\b", ""}) {
    // Five days are loaded before each try, so a row count of 0 proves that the refusal itself
    // emptied the series.
    loadFlat(*ctx, 5, {1, 1, 1, 1});
    EXPECT_FALSE(openSymbol(*ctx, unsafe)) << unsafe;
    EXPECT_EQ(ctx->stock.series.rowCount, 0) << unsafe;
  }
}

// Everything a context shows or decides, to compare two runs.
std::string outcome(const StockRun& c) {
  std::string s =
      c.view.bottomText + "|" + std::to_string(c.view.dayCount) + "," + std::to_string(c.view.centringOffset) + "|";
  for (const auto& l : c.view.dateLabels) s += l + ";";
  for (int b = 0; b < countOf(c.found.boxes); ++b)
    s += std::to_string(c.found.boxes[b].topDay) + "," + std::to_string(c.found.boxes[b].bottomDay) + "," +
         std::to_string(c.found.boxes[b].endDay) + "," + std::to_string(c.found.boxes[b].brokenUp) + ";";
  for (int z = 0; z < countOf(c.found.zorvanes); ++z)
    s += std::to_string(c.found.zorvanes[z].startDay) + "," + std::to_string(c.found.zorvanes[z].lowDay) + "," +
         std::to_string(c.found.zorvanes[z].breakoutDay) + ";";
  const BackTestResults& r = c.results;
  char numbers[400];
  // 17 significant digits tell any two different doubles apart, so even a difference in the last
  // bit shows. Five doubles of at most 24 characters and six ints of at most 11 come to under 200
  // with the separators, well inside the buffer.
  std::snprintf(numbers, sizeof numbers, "|%.17g %.17g %d %d %d %d %d %.17g %.17g %.17g %d", r.totalBought, r.totalSold,
                r.sharesHeld, r.tradeCount, r.buySignalOn, r.signalDate.serial, r.belowStopLoss, r.lastStopBuy,
                r.lastStopLoss, r.profitLoss, r.tradedCycles);
  return s + numbers + "|" + c.log + "|" + c.report.batchResults;
}

// A stock with boxes, a Zorvane and a surge, so that every strategy trades.
void tradingStock(StockRun& ctx, int rowCount) {
  loadFlat(ctx, rowCount, {20, 21, 19, 20});
  for (int d = 0; d < rowCount; ++d) {
    // A fast wave of about 14 days rides on a slow one of about 126, with a small weekly ripple.
    // The formula has no random part, so two contexts get identical bars. Open and close stay
    // inside the bar: the high is at least wave + 1, the close wave + 0.3.
    const double wave = 20 + 4 * std::sin(d * 0.45) + 3 * std::sin(d * 0.05) + (d % 7) * 0.2;
    setBar(ctx, d, {wave, wave + 1 + (d % 3) * 0.3, wave - 1 - (d % 5) * 0.2, wave + 0.3, 1000 + (d % 11) * 300});
  }
  // Has to follow the last setBar, so that the series is finished with its final prices.
  finishSeries(ctx.stock.series);
}

TEST_F(EngineTest, OverlaysReachTheSurfaceOnlyWhenDrawingAndChangeNoResult) {
  CountingSurface surface;
  // The drawing run gets its own copy of the settings, so neither run can influence the other
  // through them; the index data is shared.
  Config drawnConfig = config;
  StockRun drawn(drawnConfig, index);
  StockChart chart(drawn, &surface);
  drawn.overlays = &chart;
  layoutChart(chart, 800, 600);
  for (StockRun* c : {ctx.get(), &drawn}) tradingStock(*c, 300);
  config.currentView = drawnConfig.currentView = 4;

  ShowView(drawn, &chart);
  const int base = surface.calls;
  EXPECT_GT(base, 0);
  // With false the boxes are analysed but not drawn, so the count must stand still; the same call
  // with true must raise it.
  analyseBoxes(drawn, false);
  EXPECT_EQ(surface.calls, base);
  analyseBoxes(drawn, true);
  EXPECT_GT(surface.calls, base);
  const int boxes = surface.calls;
  // This run calls the steps one by one, so the box text is appended by hand to match the bottom
  // text that showStock builds for the other run.
  drawn.view.bottomText += drawn.found.lastBoxText;
  backTest(drawn, {.zorvane = true, .pyramiding = true});
  EXPECT_GT(surface.calls, boxes);

  showStock(*ctx, nullptr, true);  // no chart: nothing to draw on
  backTest(*ctx, {.zorvane = true, .pyramiding = true});
  EXPECT_EQ(outcome(*ctx), outcome(drawn));
  // Without trades, the two outcomes could be equal merely because nothing happened.
  EXPECT_GT(ctx->results.tradeCount, 0);
}

// Series that stress the guards; the slots beyond the loaded days hold poison that must not
// show in any result.
enum class Shape { Empty, OneDay, ThreeDays, AllEqual, NoVolume, Full, ZeroAndNegative, Extreme, Trading };
// The name also becomes part of the test name, where GoogleTest accepts only letters, digits and
// underscores.
struct BadCase {
  const char* name;
  Shape shape;
  int rowCount;
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

// The order matters: poison fills the whole capacity first, then the shape overwrites the first
// rowCount days, and the slots behind them keep the poison.
void fillShape(StockRun& ctx, const BadCase& c, double poison) {
  PriceSeries& s = ctx.stock.series;
  s.resize(kMaxDays);  // the capacity beyond the days loaded below then holds poison
  for (int i = 0; i < kMaxDays; ++i) {
    // The poison used is 1e9 or -1e9, and both fit in an int32_t.
    s.dates[i] = Date{static_cast<int32_t>(poison)};
    s.opens[i] = s.highs[i] = s.lows[i] = s.closes[i] = poison;
    s.volumes[i] = poison > 0 ? kMaxVolume : 0;
  }
  switch (c.shape) {
    case Shape::AllEqual:
      loadFlat(ctx, c.rowCount, {10, 10, 10, 10});
      break;
    case Shape::NoVolume:
      tradingStock(ctx, c.rowCount);
      for (int d = 0; d < c.rowCount; ++d) s.volumes[d] = 0;
      break;
    case Shape::ZeroAndNegative:
      tradingStock(ctx, c.rowCount);
      // Every third day is spoilt. Day 0 closes at -2, below its own low of -1, and day 3 closes
      // at 0.
      for (int d = 0; d < c.rowCount; d += 3) setBar(ctx, d, {0, 0, -1, d % 2 ? 0.0 : -2.0, -5});
      break;
    case Shape::Extreme:
      tradingStock(ctx, c.rowCount);
      // Every other day has a high of 1e300 over a low of 1e-300; their ratio is beyond the range
      // of a double and becomes infinity.
      for (int d = 0; d < c.rowCount; d += 2) setBar(ctx, d, {1e-300, 1e300, 1e-300, 1e-12, kMaxVolume});
      break;
    default:
      tradingStock(ctx, c.rowCount);
      break;
  }
  if (c.rowCount == 0) s.resize(0);
  finishSeries(s);
  ctx.stock.rs.rsValues.resize(static_cast<size_t>(c.rowCount));  // the RS series holds the days read
  for (int i = 0; i < c.rowCount; ++i) ctx.stock.rs.rsValues[i] = s.closes[i] / 100;
}

class BadSeries : public EngineTest, public ::testing::WithParamInterface<BadCase> {};

// Both contexts get the same days but opposite poison, so a read past the loaded days that affects
// a result makes the outcomes differ. Each case runs through 5 * 2 * 2 * 2 * 2 = 80 combinations
// of settings.
TEST_P(BadSeries, EveryOperationStaysInsideTheSeries) {
  const BadCase& c = GetParam();
  index.indexAvailable = true;
  CountingSurface surface;
  Config otherConfig = config;
  StockRun other(otherConfig, index);
  StockChart chart(other, &surface);
  other.overlays = &chart;
  layoutChart(chart, 800, 600);
  for (int view = 1; view <= 5; ++view)
    for (int buyMode = 1; buyMode <= 2; ++buyMode)
      for (bool live : {false, true})
        for (bool rs : {false, true})
          for (bool surge : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "view " << view << ", buy mode " << buyMode << ", live " << live
                                              << ", RS " << rs << ", surge step " << surge);
            for (StockRun* x : {ctx.get(), &other}) {
              fillShape(*x, c, x == ctx.get() ? 1e9 : -1e9);
              Config& settings = x == ctx.get() ? config : otherConfig;
              settings.currentView = view;
              settings.buyMode = buyMode;
              settings.useUnusualVolume = surge;
              // Both texts are part of outcome(), so they are cleared to let each pass compare
              // only what it wrote itself.
              x->log.clear();
              x->report.batchResults.clear();
              showStock(*x, x == &other ? &chart : nullptr, true);
              backTest(*x, {.live = live, .zorvane = true, .pyramiding = true, .positiveRS = rs});
              backTest(*x, {.batch = true, .live = live, .zorvane = true, .pyramiding = true, .positiveRS = rs});
            }
            ASSERT_EQ(outcome(*ctx), outcome(other));
          }
}

// The 60 days of the last case fill views 1 and 2 but fall short of views 3, 4 and 5, which span
// 69, 138 and 276 days.
INSTANTIATE_TEST_SUITE_P(Guards, BadSeries,
                         ::testing::Values(BadCase{"Empty", Shape::Empty, 0}, BadCase{"OneDay", Shape::OneDay, 1},
                                           BadCase{"ThreeDays", Shape::ThreeDays, 3},
                                           BadCase{"AllPricesEqual", Shape::AllEqual, 300},
                                           BadCase{"AllVolumesZero", Shape::NoVolume, 300},
                                           BadCase{"FullSeries", Shape::Full, 1001},
                                           BadCase{"ZeroAndNegativePrices", Shape::ZeroAndNegative, 120},
                                           BadCase{"ExtremePrices", Shape::Extreme, 200},
                                           BadCase{"ShorterThanEveryBigView", Shape::Trading, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zv::test
