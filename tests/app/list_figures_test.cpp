/*
 * Checks the figures shown beside a listed stock, first as worked out for one stock and then as
 * filled for a whole list. Days are written as price-file text and parsed back, so the expected
 * figures pass through the real reader before listFiguresOf sees them. The fill test reads each
 * stock alone and demands the same vector from fillListFigures at each thread count.
 */
#include "app/list_figures.h"

#include <gtest/gtest.h>

#include "analysis/price_file.h"
#include "settings/config.h"
#include "support/test_support.h"
#include "support/thread_counts.h"

namespace zv {
namespace {

using test::TempDir;
using test::writeFile;

// A price file of closes and volumes, newest first.
std::string priceFile(const std::vector<std::pair<double, long long>>& days) {
  std::string text = "Date,Open,High,Low,Close,Volume,Adj Close\r\n";
  // Days count down from 28 without zero padding, so the dates keep two digits for at most 19
  // entries (28 to 10).
  int day = 28;
  for (const auto& [close, volume] : days) {
    // to_string writes six decimals, so 10.0001 reaches the text as 10.000100 and keeps the small
    // change one case depends on.
    const std::string c = std::to_string(close);
    text += "2024-05-" + std::to_string(day--) + "," + c + "," + c + "," + c + "," + c + "," + std::to_string(volume) +
            "," + c + "\r\n";
  }
  return text;
}

TEST(ListFiguresTest, EachFigureComesFromTheDaysReadOrTheCompanyRow) {
  // The average volume includes the newest day: 300 and 100 average 200, so the ratio is 300 / 200
  // = 1.50, not 3.00. The change is taken against the day before, 11 against 10 giving +10.00.
  const struct {
    const char* name;
    std::vector<std::pair<double, long long>> days;
    std::vector<std::string> texts;  // Close, Chg %, Vol/Avg, RS, EPS
  } cases[] = {
      {"two days", {{11, 300}, {10, 100}}, {"11", "+10.00", "1.50", "87", "42"}},
      {"a fall", {{9, 100}, {10, 100}}, {"9", "-10.00", "1.00", "87", "42"}},
      {"one day: no change", {{10, 0}}, {"10", "", "", "87", "42"}},  // and no volume to compare with
      {"a change too small to show", {{10.0001, 50}, {10, 50}}, {"10.0001", "0.00", "1.00", "87", "42"}},
  };
  CompanyRecord company;
  company.symbol = "QZAR";
  company.rsRank = 87;
  company.epsRank = 42.4;
  for (const auto& c : cases) {
    PriceSeries series;
    ASSERT_TRUE(parseStockText(series, priceFile(c.days))) << c.name;
    const ListFigures figures = listFiguresOf(series, &company);
    for (int col = 1; col < kListColumnCount; ++col)
      EXPECT_EQ(listFigureText(figures, static_cast<ListColumn>(col)), c.texts[static_cast<size_t>(col - 1)])
          << c.name << ", " << listColumnTitle(static_cast<ListColumn>(col));
  }
  // No days and no row: no figure at all.
  EXPECT_EQ(listFiguresOf(PriceSeries{}, nullptr), ListFigures{});
  // A row whose ranks are NULL gives none either.
  CompanyRecord noRanks;
  noRanks.symbol = "X";
  EXPECT_EQ(listFiguresOf(PriceSeries{}, &noRanks), ListFigures{});
}

// The fill gives each row what reading that stock alone gives, on any number of threads.
TEST(ListFiguresTest, TheFillGivesEveryRowItsOwnStockOnAnyNumberOfThreads) {
  TempDir dir;
  Config config = defaultConfig();
  config.stockFilePath = dir.path().string();
  std::vector<std::string> symbols;
  for (int i = 0; i < 40; ++i) {
    symbols.push_back("S" + std::to_string(i));
    writeFile(dir / (symbols.back() + ".txt"), priceFile({{10.0 + i, 100 + i}, {10, 100}}));
  }
  // The first insertion moves S7 to row 8, so the second puts s3 at row 9, ahead of S8; the list
  // then has 42 rows.
  symbols.insert(symbols.begin() + 7, "NOFILE");
  symbols.insert(symbols.begin() + 9, "s3");  // found in another letter case
  CompanyTable company;
  company.bySymbol["S5"].symbol = "S5";
  company.bySymbol["S5"].rsRank = 99;

  std::vector<ListFigures> expected;
  for (const std::string& symbol : symbols) {
    PriceSeries series;
    if (const auto file = findPriceFile(dir.path(), symbol)) parseStockFile(series, file->string());
    expected.push_back(listFiguresOf(series, company.find(symbol)));
  }
  // If the reader found nothing at all, expected and filled figures could still agree on blanks;
  // these two checks rule that out. s3 must give the close of S3, 10 + 3 = 13.
  EXPECT_FALSE(expected[7].lastClose);
  EXPECT_EQ(expected[9].lastClose, 13);
  test::onEveryThreadCount([&](int threads) {
    RunOptions options;
    options.threads = threads;
    int lastDone = 0;
    options.stocksDone = [&](int done, int) { lastDone = done; };
    std::vector<ListFigures> figures;
    const RunStatus status = fillListFigures(symbols, config, &company, options, figures);
    EXPECT_EQ(status.stocksDone, static_cast<int>(symbols.size()));
    EXPECT_EQ(lastDone, static_cast<int>(symbols.size()));
    EXPECT_EQ(figures, expected);
  });
}

}  // namespace
}  // namespace zv
