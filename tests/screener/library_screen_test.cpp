/*
 * Checks the library screen, its criteria and its saved screens by working out the expected
 * answers a second way. The fixture makes up ten stocks, writes them as price files and keeps the
 * same numbers in memory, so a screen that reads the files can be compared with plain arithmetic
 * on the made days. Company criteria get a small database written by the test that needs it, and
 * the box criteria are compared with the scans and the box search on a sample library. The
 * saved-screen tests follow criteria through a file and back, up to the run after the daily
 * download, which writes list files.
 */
#include "screener/library_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>

#include "analysis/boxes.h"
#include "analysis/prepared_stock.h"
#include "app/scans.h"
#include "common/date.h"
#include "company/stock_data_store.h"
#include "support/test_library.h"
#include "support/test_support.h"

namespace zv {
namespace {

// A stock made up in the test: its days newest first, as the file holds them.
struct MadeStock {
  std::string symbol;
  // Entry d of each vector belongs to the same day, so the four must have equal length; days()
  // counts the closes for all of them.
  std::vector<double> highs, lows, closes;
  std::vector<int64_t> volumes;
  int days() const { return static_cast<int>(closes.size()); }
};

// A random walk of days days; every price has two decimals, so the file gives back these very doubles.
MadeStock makeStock(const std::string& symbol, int days, uint64_t seed, double start) {
  MadeStock s{symbol, {}, {}, {}, {}};
  uint64_t x = seed;
  auto next = [&] {
    // Unsigned arithmetic wraps by definition, so a seed gives the same sequence of numbers
    // wherever the test runs.
    x = x * 6364136223846793005ULL + 1442695040888963407ULL;
    // The shift leaves 53 bits, which a double holds exactly; dividing by 2^53 gives a value from
    // 0 up to but not including 1.
    return static_cast<double>(x >> 11) / static_cast<double>(1ULL << 53);
  };
  // Rounds by way of the text: the double kept in memory is the one parsed from the two decimals
  // written to the file. Rounding by arithmetic could end on a neighbouring double and break the
  // exact comparisons.
  auto cents = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return std::stod(text);
  };
  std::vector<double> closes(static_cast<size_t>(days));
  double price = start;
  for (int d = days - 1; d >= 0; --d) {  // oldest first, so a trend runs towards day 0
    // A day moves the price by -2.88 % to just under +3.12 %, since next() - 0.48 runs from -0.48
    // to 0.52. The slight lean upwards lets trends form, and the floor of 1.0 keeps the closes
    // above zero, as change() divides by them. The unrounded price is carried on to the next day.
    price = std::max(1.0, price * (1 + (next() - 0.48) * 0.06));
    closes[static_cast<size_t>(d)] = cents(price);
  }
  // The closes are complete before this loop draws on the generator again. Adding, dropping or
  // reordering a next() call changes the days that follow and with them which stocks match. A high
  // is never below its close and a low never above it.
  for (int d = 0; d < days; ++d) {
    const double c = closes[static_cast<size_t>(d)];
    s.closes.push_back(c);
    s.highs.push_back(cents(c * (1 + next() * 0.03)));
    s.lows.push_back(cents(c * (1 - next() * 0.03)));
    s.volumes.push_back(100000 + static_cast<int64_t>(next() * 900000));
  }
  return s;
}

// One row per calendar day, weekends included, going back from 2026-12-31: row 0 is that day, row
// 1 is 2026-12-30. The close is written in the open's place too, as a made stock has no open.
std::string dayLines(const MadeStock& s) {
  std::string text;
  const Date latest = dateFromYmd(2026, 12, 31);
  for (int d = 0; d < s.days(); ++d) {
    const size_t i = static_cast<size_t>(d);
    char line[160];
    std::snprintf(line, sizeof line, "%s,%.2f,%.2f,%.2f,%.2f,%lld\r\n", isoDate(Date{latest.serial - d}).c_str(),
                  s.closes[i], s.highs[i], s.lows[i], s.closes[i], static_cast<long long>(s.volumes[i]));
    text += line;
  }
  return text;
}

// What the criteria mean, computed here from the made days.
double avg50(const MadeStock& s) {
  // A stock with fewer than 50 days is averaged over the days it has, so the 22-day stock still
  // gets a value. At least one day is needed, or the division is 0 / 0.
  const int n = std::min(50, s.days());
  double sum = 0;
  for (int d = 0; d < n; ++d) sum += static_cast<double>(s.volumes[static_cast<size_t>(d)]);
  return sum / n;
}
std::optional<double> change(const MadeStock& s, int days) {
  // Looking back n days takes n + 1 rows: 252 days back is index 252, which exists from 253 rows
  // on. A close of 110 against 100 gives 10, a percentage and not a ratio.
  if (s.days() <= days) return std::nullopt;
  return (s.closes[0] / s.closes[static_cast<size_t>(days)] - 1) * 100;
}
std::optional<double> ma(const MadeStock& s, int days) {
  // An average needs its full length, day 0 included; unlike avg50 it is not taken over fewer
  // days.
  if (s.days() < days) return std::nullopt;
  double sum = 0;
  for (int d = 0; d < days; ++d) sum += s.closes[static_cast<size_t>(d)];
  return sum / days;
}
double yearHigh(const MadeStock& s) {
  // The year is the newest 260 rows, or all rows of a shorter stock. It goes by the day's highs,
  // not the closes.
  return *std::max_element(s.highs.begin(), s.highs.begin() + std::min(260, s.days()));
}

struct Company {
  std::string symbol;
  CompanyRecord record;
};

class LibraryScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lengths sit around what the criteria need. 22 rows just reach the one-month change (21
    // back); 30 reach the 20-day average but not the 50-day one; 70 reach the three-month change
    // (63 back); 130 the six-month change (126 back) but not the 150-day average; 260 the
    // twelve-month change (252 back). Start prices run from 10 to 73 in steps of 7.
    const int lengths[] = {300, 300, 260, 130, 70, 30, 300, 300, 22, 300};
    for (int k = 0; k < 10; ++k) {
      MadeStock s = makeStock("S" + std::to_string(k), lengths[k], 1000 + static_cast<uint64_t>(k), 10.0 + 7 * k);
      lib.writePrices(s.symbol, dayLines(s));
      symbols.push_back(s.symbol);
      // Moved last, after its symbol and days have been used. Stock Sk lands at stocks[k], which
      // lets a test find a match's days by the number in its symbol.
      stocks.push_back(std::move(s));
    }
  }

  // Rows for S0..S5 only; S4 has NULL ranks and texts.
  void writeCompanyData() {
    std::filesystem::create_directories(lib.config.incFilePath);
    StockDataStore store;
    // A failed ASSERT leaves this helper but not the test that called it, so the caller goes on
    // with whatever was written.
    ASSERT_NE(store.Init(std::filesystem::path(lib.config.incFilePath) / kStockDataFileName), StockDataInit::Failed);
    for (int k = 0; k < 6; ++k) {
      CompanyRecord r;
      r.symbol = "S" + std::to_string(k);
      if (k != 4) {
        r.exchange = k % 2 ? "NasdaqGS" : "NYSE";
        r.industry = k < 3 ? "Software & Programming" : "Semiconductors";
        r.eps = k - 1.5;
        r.yearEPSEstimate = 2.0;
        // Runs 1.0, 1.5, 2.0, 2.5 and, for S5, 3.5 against this year's 2.0, so S2 sits exactly on
        // the limit.
        r.nextYearEPSEstimate = 1.0 + k * 0.5;
      }
      // The company's row is stored first; its ranks and averages are then set by symbol.
      ASSERT_NE(store.MergeCompanyData(r), MergeOutcome::Failed);
      if (k != 4) {
        store.SetRSRank(r.symbol, k * 20);
        store.SetEPSRank(r.symbol, 100 - k * 20);
        store.SetRSAvg(r.symbol, 1.0 + k % 3, 2.0);
      }
    }
  }

  ScreenResult screen(const ScreenCriteria& criteria, const CompanyTable* company = nullptr, int threads = 0) {
    RunOptions options;
    options.threads = threads;
    return runLibraryScreen(symbols, criteria, company, lib.config, lib.index, options);
  }

  // A set drops order and repeats, so a comparison through it shows which stocks matched and
  // nothing more. Tests that care about order compare screenListText instead.
  static std::set<std::string> symbolsOf(const ScreenResult& r) {
    std::set<std::string> out;
    for (const ScreenMatch& m : r.matches) out.insert(m.symbol);
    return out;
  }

  test::EngineLibrary lib;
  // The made days behind the files, from which expected values are computed. A test may add to
  // symbols a name that has no entry here.
  std::vector<MadeStock> stocks;
  std::vector<std::string> symbols;
};

ScreenCriteria criteriaOf(std::initializer_list<std::pair<const char*, const char*>> given) {
  ScreenCriteria c;
  for (auto [option, value] : given) {
    // The result holds the reason for a refusal and is empty when the value was taken. The message
    // after EXPECT_FALSE is evaluated on failure alone, so *why is not read while empty. ASSERT
    // cannot be used here, as the function returns a value.
    auto why = setScreenCriterion(c, option, value);
    EXPECT_FALSE(why) << option << ": " << *why;
  }
  return c;
}

TEST_F(LibraryScreen, PriceCriteriaMatchTheValuesOfTheFiles) {
  using Test = std::function<bool(const MadeStock&)>;
  // A stock too short to have the value fails a minimum and a maximum alike: with 130 days there
  // is no twelve-month change, so it does not pass change-12m-max either.
  auto atLeast = [](std::optional<double> v, double x) { return v && *v >= x; };
  auto atMost = [](std::optional<double> v, double x) { return v && *v <= x; };
  struct Case {
    std::vector<std::pair<const char*, const char*>> criteria;
    Test expected;
  };
  // Months are counted in rows: 21, 63, 126 and 252 for 1, 3, 6 and 12 months. Price, volume and
  // change limits include the limit itself, while above and below an average are strict. near-high
  // 8 means at least 92 % of the year's high, with 1e-9 of slack for rounding. For new-high, find
  // returns the first equal high, so a tie between day 0 and an older day still counts.
  const Case cases[] = {
      {{{"price-min", "30"}}, [](const MadeStock& s) { return s.closes[0] >= 30; }},
      {{{"price-max", "30"}}, [](const MadeStock& s) { return s.closes[0] <= 30; }},
      {{{"price-min", "20"}, {"price-max", "60"}},
       [](const MadeStock& s) { return s.closes[0] >= 20 && s.closes[0] <= 60; }},
      {{{"avgvol-min", "550000"}}, [](const MadeStock& s) { return avg50(s) >= 550000; }},
      {{{"volume-ratio-min", "1.2"}},
       [](const MadeStock& s) { return static_cast<double>(s.volumes[0]) >= 1.2 * avg50(s); }},
      {{{"change-1d-min", "0"}}, [&](const MadeStock& s) { return atLeast(change(s, 1), 0); }},
      {{{"change-1d-max", "-0.5"}}, [&](const MadeStock& s) { return atMost(change(s, 1), -0.5); }},
      {{{"change-1m-min", "5"}}, [&](const MadeStock& s) { return atLeast(change(s, 21), 5); }},
      {{{"change-3m-max", "0"}}, [&](const MadeStock& s) { return atMost(change(s, 63), 0); }},
      {{{"change-6m-min", "-10"}}, [&](const MadeStock& s) { return atLeast(change(s, 126), -10); }},
      {{{"change-12m-min", "20"}}, [&](const MadeStock& s) { return atLeast(change(s, 252), 20); }},
      {{{"change-12m-max", "20"}}, [&](const MadeStock& s) { return atMost(change(s, 252), 20); }},
      {{{"near-high", "8"}}, [](const MadeStock& s) { return s.closes[0] >= yearHigh(s) * 0.92 - 1e-9; }},
      {{{"new-high", ""}},
       [](const MadeStock& s) { return std::find(s.highs.begin(), s.highs.end(), yearHigh(s)) == s.highs.begin(); }},
      {{{"above-ma", "50"}}, [](const MadeStock& s) { return ma(s, 50) && s.closes[0] > *ma(s, 50); }},
      {{{"below-ma", "200"}}, [](const MadeStock& s) { return ma(s, 200) && s.closes[0] < *ma(s, 200); }},
      {{{"above-ma", "10"}, {"below-ma", "150"}},
       [](const MadeStock& s) {
         return ma(s, 10) && ma(s, 150) && s.closes[0] > *ma(s, 10) && s.closes[0] < *ma(s, 150);
       }},
  };
  // Totals over all cases: 17 cases on 10 stocks make 170 decisions. They guard against made data
  // on which nearly everything passes or fails, where a criterion that does nothing could look
  // right.
  int matched = 0, failed = 0;
  for (const Case& c : cases) {
    ScreenCriteria criteria;
    std::string what;
    for (auto [option, value] : c.criteria) {
      ASSERT_FALSE(setScreenCriterion(criteria, option, value));
      what += std::string(option) + "=" + value + " ";
    }
    std::set<std::string> expected;
    for (const MadeStock& s : stocks)
      if (c.expected(s)) expected.insert(s.symbol);
    EXPECT_EQ(symbolsOf(screen(criteria)), expected) << what;
    matched += static_cast<int>(expected.size());
    failed += static_cast<int>(stocks.size() - expected.size());
  }
  // The fixture must tell criteria apart: stocks both pass and fail.
  EXPECT_GT(matched, 20);
  EXPECT_GT(failed, 20);
}

TEST_F(LibraryScreen, ValuesOfTheCriteriaUsedComeWithTheMatches) {
  // The price and change limits are wide and are there for their columns; the average and the
  // length of the history do the choosing.
  const ScreenResult r =
      screen(criteriaOf({{"price-min", "0"}, {"price-max", "1000"}, {"above-ma", "20"}, {"change-12m-min", "-100"}}));
  // The two price limits share one column. The order is not that of the criteria given, as the
  // average was asked for before the change yet comes after it.
  EXPECT_EQ(r.columns, (std::vector<std::string>{"close", "change_12m_pct", "ma_20"}));
  ASSERT_FALSE(r.matches.empty());
  for (const ScreenMatch& m : r.matches) {
    const MadeStock& s = stocks[static_cast<size_t>(std::stoi(m.symbol.substr(1)))];
    ASSERT_EQ(m.values.size(), 3u);
    // The close is compared exactly because it was rounded through text when made. The two
    // computed values below get the few units in the last place that EXPECT_DOUBLE_EQ allows, as
    // their sums may be formed differently.
    EXPECT_EQ(std::get<double>(m.values[0]), s.closes[0]);
    EXPECT_DOUBLE_EQ(std::get<double>(m.values[1]), *change(s, 252));
    EXPECT_DOUBLE_EQ(std::get<double>(m.values[2]), *ma(s, 20));
  }
  // 12 months need 253 days: the shorter stocks fail that criterion whatever their change.
  for (const ScreenMatch& m : r.matches)
    EXPECT_GE(stocks[static_cast<size_t>(std::stoi(m.symbol.substr(1)))].days(), 253);
}

TEST_F(LibraryScreen, CompanyCriteriaReadTheDatabaseAndARowWithoutValuesFails) {
  writeCompanyData();
  std::string whyNot;
  const auto company = readScreenCompanyData(lib.config, whyNot);
  ASSERT_TRUE(company) << whyNot;
  struct Case {
    std::vector<std::pair<const char*, const char*>> criteria;
    // Several cases sit on a limit. S3 has RS rank 60 and passes a minimum of 60, and S2 has EPS
    // 0.5 and passes 0.5. S1 has AvgRS 2 against 2 and counts as rising, whereas S2 with an
    // estimate of 2.0 against 2.0 does not. S4, with no values, and S6 to S9, with no row, belong
    // in no set.
    std::set<std::string> expected;
  };
  // RS ranks 0, 20, .. 100 for S0..S5 (none for S4); EPS ranks 100 - that; EPS k - 1.5;
  // AvgRS 1 + k % 3 against PrevAvgRS 2; next year's estimate 1 + k / 2 against 2.
  const Case cases[] = {
      {{{"rsrank-min", "60"}}, {"S3", "S5"}},
      {{{"epsrank-min", "60"}}, {"S0", "S1", "S2"}},
      {{{"rs-rising", ""}}, {"S1", "S2", "S5"}},
      {{{"eps-min", "0.5"}}, {"S2", "S3", "S5"}},
      {{{"estimate-rising", ""}}, {"S3", "S5"}},
      {{{"industry", "software*"}}, {"S0", "S1", "S2"}},
      {{{"industry", "*CONDUCT*"}}, {"S3", "S5"}},
      {{{"exchange", "nasdaq*"}}, {"S1", "S3", "S5"}},
      {{{"exchange", "NYSE"}, {"rs-rising", ""}}, {"S2"}},
  };
  for (const Case& c : cases) {
    ScreenCriteria criteria;
    for (auto [option, value] : c.criteria) ASSERT_FALSE(setScreenCriterion(criteria, option, value));
    EXPECT_EQ(symbolsOf(screen(criteria, &*company)), c.expected) << c.criteria[0].first;
  }
}

TEST_F(LibraryScreen, WithoutACompanyDatabaseThePriceCriteriaStillRun) {
  std::string whyNot;
  // The reason filled in here is handed to the run below, which must repeat it in its notice.
  EXPECT_FALSE(readScreenCompanyData(lib.config, whyNot));
  EXPECT_NE(whyNot.find("no company database"), std::string::npos) << whyNot;
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(lib.config.incFilePath) / kStockDataFileName))
      << "a screen never makes the database";
  RunOptions options;
  const ScreenResult r = runLibraryScreen(symbols, criteriaOf({{"price-min", "30"}, {"rsrank-min", "50"}}), nullptr,
                                          lib.config, lib.index, options, whyNot);
  EXPECT_EQ(r.columns, std::vector<std::string>{"close"});
  EXPECT_NE(r.companyNotice.find("rsrank-min"), std::string::npos);
  EXPECT_NE(r.companyNotice.find(whyNot), std::string::npos);
  // The rank criterion is left out rather than failed: had it counted as failed, no stock would
  // match. The result equals that of the price criterion alone.
  EXPECT_EQ(symbolsOf(r), symbolsOf(screen(criteriaOf({{"price-min", "30"}}))));

  // A database without rows (as start-up makes one) gives nothing to screen by either.
  std::filesystem::create_directories(lib.config.incFilePath);
  StockDataStore store;
  // Created, not merely opened, confirms that the steps above left no database behind. The file
  // now exists but has no rows, which gets a reason of its own.
  ASSERT_EQ(store.Init(std::filesystem::path(lib.config.incFilePath) / kStockDataFileName), StockDataInit::Created);
  EXPECT_FALSE(readScreenCompanyData(lib.config, whyNot));
  EXPECT_NE(whyNot.find("holds no company data yet"), std::string::npos) << whyNot;
}

TEST_F(LibraryScreen, UnreadStocksAreNamedAndTheRunIsTheSameOnAnyThreads) {
  // Put in the middle of the list, so the stocks after it show that the run carried on past the
  // one it could not read.
  symbols.insert(symbols.begin() + 3, "NOFILE");
  const ScreenCriteria criteria = criteriaOf({{"change-1m-min", "-3"}, {"above-ma", "20"}});
  const ScreenResult one = screen(criteria, nullptr, 1);
  const ScreenResult four = screen(criteria, nullptr, 4);
  EXPECT_EQ(one.unreadSymbols, std::vector<std::string>{"NOFILE"});
  // The list text also compares the order of the matches, which must not depend on which thread
  // finished first.
  EXPECT_EQ(screenListText(one), screenListText(four));
  // Two empty lists would be equal as well, so the criteria must let something through.
  EXPECT_FALSE(one.matches.empty());
}

// The box criteria are the scans' own tests on the same view.
TEST(LibraryScreenBoxes, AgreesWithTheScans) {
  test::SampleEngineLibrary lib(30);
  ASSERT_TRUE(lib.ok);
  for (int view : {4, 5}) {
    Config config = lib.config;
    config.currentView = view;
    // The same 100 that is passed to the volume and Zorvane scans below; the screen call has no
    // argument for it. Change them together, or the two sides look at different periods.
    config.periodBoxScan = 100;
    auto screened = [&](const char* option) {
      ScreenCriteria c;
      EXPECT_FALSE(setScreenCriterion(c, option, ""));
      return screenListText(runLibraryScreen(lib.symbols, c, nullptr, config, lib.index));
    };
    const std::string inBox = scanInBox(lib.symbols, config, lib.index).scanResults;
    EXPECT_EQ(screened("in-box"), inBox);
    EXPECT_EQ(screened("unusual-volume"), scanUnusualVolume(lib.symbols, config, lib.index, 100).scanResults);
    // The Zorvanes scan lists a stock once per breakout; the screen once.
    std::string zorvanes;
    const std::string scanned = scanZorvane(lib.symbols, config, lib.index, 100).scanResults;
    // Going through the library's symbols gives one line per stock in list order, the form the
    // screen's text has.
    for (const std::string& s : lib.symbols)
      if (scanned.find(s + "\r\n") != std::string::npos) zorvanes += s + "\r\n";
    EXPECT_EQ(screened("zorvane"), zorvanes);
    // The comparisons above would also hold between empty texts, so both views must yield matches
    // for them to mean anything.
    EXPECT_FALSE(inBox.empty());
    EXPECT_FALSE(zorvanes.empty()) << view;
    EXPECT_FALSE(scanned.empty()) << view;
    EXPECT_NE(screened("unusual-volume"), "") << view;
  }
}

TEST(LibraryScreenBoxes, BreakoutWithinDaysIsTheNewestBoxLeftUpwards) {
  test::SampleEngineLibrary lib(30);
  ASSERT_TRUE(lib.ok);
  Config config = lib.config;
  config.currentView = 4;
  ScreenCriteria c;
  // Ten days are day 0 to day 9, which is why the check below takes endDay < 10 and not <= 10.
  ASSERT_FALSE(setScreenCriterion(c, "breakout-days", "10"));
  const ScreenResult r = runLibraryScreen(lib.symbols, c, nullptr, config, lib.index);
  // The boxes found here over the same span as the view's.
  std::set<std::string> expected;
  std::string buffer;
  for (const std::string& symbol : lib.symbols) {
    const std::optional<PreparedStock> p = prepareStock(config, lib.index, symbol, buffer);
    ASSERT_TRUE(p);
    BoxList boxes;
    findBoxes(p->stock.series, searchSpan(p->span.viewLength, p->stock.series), boxes);
    // One qualifying box is enough, and the set keeps a stock with several such boxes to one
    // entry.
    for (const Box& b : boxes)
      if (b.endDay >= 0 && b.endDay < 10 && b.brokenUp == 1) expected.insert(symbol);
  }
  std::set<std::string> got;
  for (const ScreenMatch& m : r.matches) got.insert(m.symbol);
  EXPECT_EQ(got, expected);
  EXPECT_FALSE(expected.empty());
  // Neither none nor all of the stocks may qualify, or a criterion that refuses or accepts
  // everything would pass.
  EXPECT_LT(expected.size(), lib.symbols.size());
}

TEST(ScreenCriteriaValues, OutOfRangeOrWrongKindIsRefusedWithTheRange) {
  struct Case {
    const char* option;
    const char* value;
    const char* inWhy;  // null: taken
  };
  // Limits are tried from both sides: -100 is taken and -101 refused. nan has a row of its own
  // because it compares false with both ends of a range, so a plain below-or-above check would let
  // it through. An empty value is wrong for a number or a text, while an on/off criterion such as
  // in-box takes it.
  const Case cases[] = {
      {"price-min", "5", nullptr},
      {"price-min", "-1", "a number from 0 to 1000000"},
      {"price-min", "abc", "not \"abc\""},
      {"price-min", "nan", "a number"},
      {"price-min", "", "a number"},
      {"avgvol-min", "100.5", "a whole number from 0"},
      {"rsrank-min", "101", "a whole number from 0 to 100"},
      {"rsrank-min", "80", nullptr},
      {"above-ma", "30", "one of 10, 20, 50, 150 or 200"},
      {"above-ma", "150", nullptr},
      {"change-1m-min", "-100", nullptr},
      {"change-1m-min", "-101", "from -100"},
      {"breakout-days", "0", "from 1 to 1001"},
      {"in-box", "yes", "no value, or on or off"},
      {"industry", "", "a text of 1 to 200 bytes"},
      {"industry", "a\nb", "a text"},
      {"sector", "x", "no criterion named \"sector\""},
  };
  for (const Case& c : cases) {
    ScreenCriteria criteria;
    const auto why = setScreenCriterion(criteria, c.option, c.value);
    if (!c.inWhy) {
      EXPECT_FALSE(why) << c.option << " " << c.value;
      continue;
    }
    ASSERT_TRUE(why) << c.option << " " << c.value;
    EXPECT_NE(why->find(c.inWhy), std::string::npos) << *why;
    // A refused value leaves the criteria as they were, with nothing half set.
    EXPECT_TRUE(criteria.empty());
  }
}

TEST(ScreenCriteriaValues, WildcardsIgnoreCaseAndMatchTheWholeText) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  };
  // Without a star the text must match from end to end, so soft does not match Software. A star
  // may stand for nothing, hence * matches the empty text. *s*s on sass needs care: after the
  // first s, the next one found is at index 2, but the pattern must end on the s at index 3, so a
  // matcher has to go on looking.
  const Case cases[] = {
      {"software*", "Software & Programming", true},
      {"*ware*", "Software", true},
      {"soft", "Software", false},
      {"*", "", true},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"NYSE", "nyse", true},
      {"*s*s", "sass", true},
      {"s*e", "Semiconductor", false},
  };
  for (const Case& c : cases) EXPECT_EQ(wildcardMatch(c.pattern, c.text), c.matches) << c.pattern << " " << c.text;
}

TEST(SavedScreens, StoredReplacedAndDeletedByNameKeepingOtherRows) {
  test::TempDir dir;
  const auto file = savedScreensPath(dir.path());
  // The industry text holds a comma and double quotes, the characters that have a meaning of their
  // own in a comma-separated file.
  ScreenCriteria cheap = criteriaOf({{"price-max", "10"}, {"in-box", ""}, {"industry", "Soft, \"ware\"*"}});
  std::string error;
  ASSERT_TRUE(saveScreen(file, {"cheap", cheap, false, {}}, &error)) << error;
  ASSERT_TRUE(saveScreen(file, {"rising", criteriaOf({{"rs-rising", ""}}), false, {}}, &error)) << error;
  ScreenCriteria cheaper = criteriaOf({{"price-max", "5"}});
  ASSERT_TRUE(saveScreen(file, {"CHEAP", cheaper, false, {}}, &error)) << error;  // the same name, case ignored
  auto saved = readSavedScreens(file, &error);
  ASSERT_TRUE(saved) << error;
  ASSERT_EQ(saved->screens.size(), 2u);
  // Replacing moves a screen to the end and takes over the new spelling of its name, so rising
  // comes first now.
  EXPECT_EQ(saved->screens[0].name, "rising");
  EXPECT_EQ(saved->screens[1].name, "CHEAP");
  EXPECT_EQ(saved->screens[1].criteria, cheaper);

  ASSERT_TRUE(saveScreen(file, {"cheap", cheap, false, {}}, &error));
  saved = readSavedScreens(file, &error);
  EXPECT_EQ(findSavedScreen(*saved, "Cheap")->criteria, cheap) << "a text with a comma and quotes reads back";
  // The text form puts single quotes around the value with blanks and quotes in it, and writes
  // in-box without a value.
  EXPECT_EQ(screenCriteriaText(cheap), "--price-max 10 --in-box --industry 'Soft, \"ware\"*'");

  ASSERT_TRUE(deleteSavedScreen(file, "rising", &error));
  // The name is gone after the first call, and deleting a missing screen is reported as a failure.
  EXPECT_FALSE(deleteSavedScreen(file, "rising", &error));
  EXPECT_NE(error.find("no saved screen named"), std::string::npos);
  EXPECT_EQ(readSavedScreens(file)->screens.size(), 1u);
}

TEST(SavedScreens, ABadRowStopsItsScreenAndADamagedFileIsNotRewritten) {
  test::TempDir dir;
  const auto file = savedScreensPath(dir.path());
  test::writeFile(file,
                  "Screen,Criterion,Value\r\nold,price-min,5\r\nold,volume-spike,2\r\nnew,price-min,abc\r\n"
                  "good,above-ma,50\r\n");
  std::string error;
  const auto saved = readSavedScreens(file, &error);
  ASSERT_TRUE(saved) << error;
  ASSERT_EQ(saved->problems.size(), 2u);
  EXPECT_NE(findSavedScreen(*saved, "old")->problem.find("line 3"), std::string::npos);
  EXPECT_NE(findSavedScreen(*saved, "new")->problem.find("not \"abc\""), std::string::npos);
  EXPECT_TRUE(findSavedScreen(*saved, "good")->problem.empty());
  // Saving another screen keeps the rows it does not understand.
  ASSERT_TRUE(saveScreen(file, {"x", criteriaOf({{"in-box", ""}}), false, {}}, &error)) << error;
  EXPECT_NE(test::readFile(file).find("old,volume-spike,2"), std::string::npos);

  // The quote is opened and not closed, so where the row ends cannot be told. Unlike a row with an
  // unknown criterion, this makes the whole file unreadable.
  const std::string damaged = "Screen,Criterion,Value\r\nold,industry,\"never ends\r\n";
  test::writeFile(file, damaged);
  EXPECT_FALSE(readSavedScreens(file, &error));
  EXPECT_NE(error.find("never ends"), std::string::npos);
  EXPECT_FALSE(saveScreen(file, {"x", criteriaOf({{"in-box", ""}}), false, {}}, &error));
  // Saving must fail without touching the file: its bytes stay as they were, so the user can still
  // mend it by hand.
  EXPECT_EQ(test::readFile(file), damaged);
  // The file is still the damaged one, but the reason given is the missing criterion.
  EXPECT_FALSE(saveScreen(file, {"empty", {}, false, {}}, &error));
  EXPECT_NE(error.find("at least one criterion"), std::string::npos);
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

TEST_F(LibraryScreen, MarkedScreensRunAfterTheDailyDownloadIntoListsOfTheirOwn) {
  const std::filesystem::path lists = lib.config.incFilePath;
  // The saved screens and the lists written by the run share this folder, so it has to exist
  // before the first save.
  std::filesystem::create_directories(lists);
  const auto file = savedScreensPath(lists);
  const ScreenCriteria trend = criteriaOf({{"above-ma", "20"}});
  std::string error;
  ASSERT_TRUE(saveScreen(file, {"up/trend", trend, true, {}}, &error)) << error;
  ASSERT_TRUE(saveScreen(file, {"quiet", criteriaOf({{"price-min", "1"}}), false, {}}, &error)) << error;
  EXPECT_TRUE(findSavedScreen(*readSavedScreens(file), "up/trend")->afterDownload);
  EXPECT_FALSE(findSavedScreen(*readSavedScreens(file), "quiet")->afterDownload);
  // Appended as text, since criteriaOf and setScreenCriterion would refuse the value x. The second
  // row is the mark for running after the download, without which the broken screen would not be
  // due and no failure could be expected.
  test::writeFile(file, test::readFile(file) + "broken,price-min,x\r\nbroken,after-daily-download,on\r\n");

  const ScreensAfterDownload done = runScreensAfterDownload(lib.config, lib.index);
  // The run above was given no symbols, yet must match a screen over all ten made stocks: it finds
  // the library's stocks through the config.
  const ScreenResult expected = screen(trend);
  ASSERT_FALSE(expected.matches.empty());
  // The slash in the name becomes an underscore; kept, it would point to a file in another folder.
  EXPECT_EQ(screenListFileName("up/trend"), "screen-up_trend.inc");
  EXPECT_EQ(test::readFile(lists / "screen-up_trend.inc"), screenListText(expected));
  EXPECT_EQ(done.written, std::vector<std::string>{"screen up/trend: " + std::to_string(expected.matches.size()) +
                                                   " stocks in screen-up_trend.inc"});
  EXPECT_FALSE(std::filesystem::exists(lists / "screen-quiet.inc"));
  // The broken screen is reported and does not stop up/trend from being written; quiet is unmarked
  // and so is no failure.
  ASSERT_EQ(done.failures.size(), 1u);
  EXPECT_NE(done.failures[0].find("screen broken: not run"), std::string::npos) << done.failures[0];
}

}  // namespace
}  // namespace zv
