/*
 * Checks how result pages are read and how the list file is named. GetTotalCount finds the
 * announced number behind the page marker, and ParsePage then places each page's symbols in a list
 * that the caller has already sized, at an offset given by the page index. Both need the marker
 * and return -1 without it. progressBarLength and the file name functions are pure calculations,
 * checked at their rounding and path edge cases.
 */
#include "screener/results.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv {
namespace {

const std::string kMarker = "<b>Stock Screener Search Results</b>";

// Two results must be kept apart: -1 means that no count could be read, and 0 that the parentheses
// and "of" were found but no number follows. The number ends at the first character that does not
// belong to it, so "1,234" gives 1, while blanks between digits are passed over and "4 5" gives
// 45.
TEST(ScreenerCountTest, GetTotalCount) {
  struct Case {
    const char* what;
    std::string page;
    std::int64_t count;
  } cases[] = {
      {"the usual count", "<html>" + kMarker + " (1 - 20 of 345) <table>", 345},
      {"a thousands separator stops the number", kMarker + "(1 - 20 of 1,234)", 1},
      {"no page marker", "<html><b>Search Results</b> (1 - 20 of 345)", -1},
      {"beyond 16 bits", kMarker + "(1 - 20 of 40000)", 40000},
      {"beyond 32 bits", kMarker + "(1 - 20 of 5000000000)", 5000000000LL},
      {"parentheses before the marker do not count", "(1 of 7)" + kMarker + "(1 - 20 of 45)", 45},
      {"spaces and line ends inside", kMarker + "\n(1&nbsp;-&nbsp;20&nbsp;of\n4 5 )", 45},
      {"no number", kMarker + "(1 - 20 of many)", 0},
      {"nothing after of", kMarker + "(1 of)", 0},
      {"a fraction rounds, halves to even", kMarker + "(1 of 2.5)", 2},
      {"no opening parenthesis", kMarker + " 1 - 20 of 345", -1},
      {"no closing parenthesis", kMarker + "(1 - 20 of 345", -1},
      {"a closing parenthesis only before the opening one", kMarker + ") (1 - 20 of 345", -1},
      {"no of", kMarker + "(1 - 20 from 345)", -1},
      {"a negative count", kMarker + "(1 of -5)", -1},
      {"beyond 64 bits", kMarker + "(1 of 99999999999999999999)", -1},
  };
  for (Case& c : cases) EXPECT_EQ(GetTotalCount(c.page), c.count) << c.what;
}

// The line feed and "&nbsp;" each become one space. The carriage return stays, and so does
// "&amp;nbsp;", where no "&" stands directly before "nbsp;".
TEST(ScreenerCountTest, CleaningReplacesLineEndsThenSpaces) {
  std::string page = "a\nb&nbsp;c&amp;nbsp;\r\n";
  cleanScreenerPage(page);
  EXPECT_EQ(page, "a b c&amp;nbsp;\r ");
}

// The link is passed with its tail, such as "IBM&d=t", so that a case can also leave out the "&".
std::string row(const std::string& quoteAddress, const std::string& link) {
  return "<tr><td><font face=arial size=-1><a href=\"" + quoteAddress + "q?s=" + link + "\">x</a></font></td></tr>\n";
}

TEST(ScreenerPageTest, ParsePage) {
  const std::string quote = "http://quotes.test/";
  const std::string marker = screenerRowMarker(quote);
  EXPECT_EQ(marker, "<tr><td><font face=arial size=-1><a href=\"http://quotes.test/q?s=");

  // Page 1 of an announced 25: five rows, entries 20 to 24.
  std::vector<std::string> results(25);
  std::string page = "<html>" + row(quote, "NOT&d=t") + kMarker + "\n<table>\n" + row(quote, "IBM&d=t") +
                     row("http://elsewhere.test/", "XXX&d=t") + row(quote, "BRK.B&d=t") + row(quote, "MSFT") +
                     row(quote, "A\rB&d=t") + row(quote, "ORCL&d=t") + "</table>";
  // The page index counts from 0, so page 1 with 20 rows to a page starts at entry 1 * 20 = 20.
  // The row before the page marker and the one with another address take no entry. The row with
  // the control character does take one, which is why ORCL lands in entry 24 and not 23.
  ASSERT_EQ(ParsePage(page, 1, marker, 20, results), 0);
  EXPECT_EQ(results[20], "IBM");
  EXPECT_EQ(results[21], "BRK.B");
  EXPECT_EQ(results[22], "MSFT");  // a link without "&" ends at its quote
  EXPECT_EQ(results[23], "");      // a control character: no symbol
  EXPECT_EQ(results[24], "ORCL");
  for (int i = 0; i < 20; ++i) EXPECT_EQ(results[static_cast<size_t>(i)], "") << i;

  // Fewer rows than announced: the rest stays empty; rows beyond the list are dropped.
  std::vector<std::string> few(3);
  std::string short1 = kMarker + row(quote, "AA&d=t");
  ASSERT_EQ(ParsePage(short1, 0, marker, 20, few), 0);
  EXPECT_EQ(few, (std::vector<std::string>{"AA", "", ""}));
  std::string many = kMarker;
  for (int i = 0; i < 5; ++i) many += row(quote, "R" + std::to_string(i) + "&d=t");
  // The same list again: R0 replaces the AA of the previous call, and R3 and R4 find no entry.
  ASSERT_EQ(ParsePage(many, 0, marker, 20, few), 0);
  EXPECT_EQ(few, (std::vector<std::string>{"R0", "R1", "R2"}));

  // At most pageSize rows are read from one page.
  std::vector<std::string> two(4);
  std::string three = kMarker + row(quote, "X1&") + row(quote, "X2&") + row(quote, "X3&");
  // The list has four entries, so the page size of 2 is what stops the reading here, not the end
  // of the list.
  ASSERT_EQ(ParsePage(three, 0, marker, 2, two), 0);
  EXPECT_EQ(two, (std::vector<std::string>{"X1", "X2", "", ""}));

  // An unterminated link at the end of the page gives nothing.
  std::vector<std::string> one(1);
  std::string cut = kMarker + "<tr><td><font face=arial size=-1><a href=\"" + quote + "q?s=IBM";
  ASSERT_EQ(ParsePage(cut, 0, marker, 20, one), 0);
  EXPECT_EQ(one[0], "");

  std::string noMarker = row(quote, "IBM&d=t");
  EXPECT_EQ(ParsePage(noMarker, 0, marker, 20, one), -1);
  EXPECT_EQ(one[0], "");
}

// The length is 1 + 77 * page / pages, with halves rounded to the even number. Page 1 of 2 gives
// 39.5 and so 40; page 3 of 4 gives 58.75 and so 59.
TEST(ScreenerProgressTest, BarLengths) {
  const struct {
    std::int64_t pages;
    std::vector<int> bars;
  } cases[] = {
      {1, {78}},
      {2, {40, 78}},  // 39.5 goes to the even 40
      {3, {27, 52, 78}},
      {4, {20, 40, 59, 78}},  // 20.25, 39.5, 58.75
  };
  for (const auto& c : cases) {
    std::vector<int> bars;
    for (std::int64_t p = 1; p <= c.pages; ++p) bars.push_back(progressBarLength(p, c.pages));
    EXPECT_EQ(bars, c.bars) << c.pages << " pages";
  }
  // 1 + 77 / 2000 is about 1.04, so the bar stays at 1. The last case needs 64-bit or floating
  // arithmetic, since the page number alone is beyond 32 bits.
  EXPECT_EQ(progressBarLength(1, 2000), 1);
  EXPECT_EQ(progressBarLength(1000, 2000), 40);
  EXPECT_EQ(progressBarLength(4000000000000LL, 4000000000000LL), 78);
}

// The lists folder applies to a bare name. A name with a directory part, absolute or relative,
// keeps its own place and gets just the extension. With an empty folder the name stays relative.
TEST(ScreenerFileTest, NamesGetIncAndAFolder) {
  EXPECT_EQ(withIncExtension("growth"), "growth.inc");
  EXPECT_EQ(withIncExtension("growth.inc"), "growth.inc");
  EXPECT_EQ(withIncExtension("list.INC"), "list.INC.inc");  // the test is case-sensitive
  EXPECT_EQ(withIncExtension("inc"), "inc.inc");

  const std::filesystem::path lists = "/home/u/lists";
  EXPECT_EQ(screenerListFile("growth", lists), lists / "growth.inc");
  EXPECT_EQ(screenerListFile("growth.inc", lists), lists / "growth.inc");
  EXPECT_EQ(screenerListFile("/data/x", lists), std::filesystem::path("/data/x.inc"));
  EXPECT_EQ(screenerListFile("sub/x.inc", lists), std::filesystem::path("sub/x.inc"));
  EXPECT_EQ(screenerListFile("growth", ""), std::filesystem::path("growth.inc"));
}

}  // namespace
}  // namespace zv
