/*
 * Checks how watch-list files are read, written, listed and named. parseWatchList and
 * watchListText are tried on plain text first, then through real files with readWatchList and
 * writeWatchListFile. The rest covers which files of a folder count as lists and how a list's name
 * becomes a path.
 */
#include "watchlists/watch_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/test_support.h"

namespace zv {
namespace {

using Symbols = std::vector<std::string>;

// Quotes are removed first and blanks after, so "\" A \"" gives A. Only blanks are trimmed: tabs
// stay. Unlike the collection in SetOps, reading keeps repeats.
TEST(WatchListTest, ReadingRule) {
  struct Case {
    const char* text;
    Symbols symbols;
  } cases[] = {
      {"AAPL\r\n  msft  \r\n\"IBM\"\r\n\r\n", {"AAPL", "msft", "IBM"}},
      {"AAPL\r\nMSFT\r\n\r\n", {"AAPL", "MSFT"}},              // a scan result's trailing empty line
      {"AAPL\nMSFT", {"AAPL", "MSFT"}},                        // LF only, no final line end
      {"\" A \"\r\n\"\"\r\n   \r\n", {"A"}},                   // quotes go before the blanks
      {"\tX\t\r\n", {"\tX\t"}},                                // other white space stays
      {"AAPL\r\naapl\r\nAAPL\r\n", {"AAPL", "aapl", "AAPL"}},  // repeats kept
      {"BRK B\r\n", {"BRK B"}},
      {"AAPL\rMSFT\rIBM\r", {"AAPL", "MSFT", "IBM"}},      // CR-only line ends
      {"A\r\nB\rC\nD\r\r\nE", {"A", "B", "C", "D", "E"}},  // mixed; a lone CR ends a line too
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parseWatchList(c.text), c.symbols) << c.text;
}

TEST(WatchListTest, TextAndFiles) {
  EXPECT_EQ(watchListText({"AAPL", "IBM"}, false), "AAPL\r\nIBM\r\n");
  // The flag adds one empty line at the end, which reading skips again.
  EXPECT_EQ(watchListText({"AAPL"}, true), "AAPL\r\n\r\n");
  EXPECT_EQ(watchListText({}, true), "\r\n");

  test::TempDir dir;
  std::string why;
  EXPECT_EQ(readWatchList(dir / "missing.inc", &why), std::nullopt);
  EXPECT_EQ(why, "does not exist");
  // Opening a FIFO to read normally waits for a writer, so the kind of file has to be checked
  // before it is opened.
  ASSERT_EQ(::mkfifo((dir / "fifo.inc").c_str(), 0600), 0);
  EXPECT_EQ(readWatchList(dir / "fifo.inc", &why), std::nullopt);  // refused, not waited on
  EXPECT_EQ(why, "is a FIFO, device or socket, not a regular file");
  ASSERT_TRUE(writeWatchListFile(dir / "buy.inc", watchListText({"AAPL", "IBM"}, true)));
  EXPECT_EQ(readWatchList(dir / "buy.inc"), (Symbols{"AAPL", "IBM"}));
  std::string error;
  EXPECT_FALSE(writeWatchListFile(dir / "buy.inc" / "x.inc", "A\r\n", &error));  // under a file
  EXPECT_FALSE(error.empty());
}

TEST(WatchListTest, CatalogueListsIncFilesByName) {
  test::TempDir dir;
  EXPECT_TRUE(watchListCatalogue(dir / "missing").empty());
  // The name must end in .inc, in any case: "incomplete" merely starts with those letters. The
  // folder made below has the right ending but is not a file.
  for (const char* name : {"b.inc", "A.INC", "c.txt", "nasdaq100.inc", "incomplete"})
    test::writeFile(dir / name, "X\r\n");
  std::filesystem::create_directories(dir / "folder.inc");
  EXPECT_EQ(watchListCatalogue(dir.path()), (Symbols{"A.INC", "b.inc", "nasdaq100.inc"}));
}

TEST(WatchListTest, PathOfAList) {
  std::filesystem::path folder = "/lists";
  // .inc is added unless the name already ends in it, in any case of letters.
  EXPECT_EQ(watchListPath(folder, "buy"), "/lists/buy.inc");
  EXPECT_EQ(watchListPath(folder, "buy.inc"), "/lists/buy.inc");
  EXPECT_EQ(watchListPath(folder, "buy.INC"), "/lists/buy.INC");
  EXPECT_EQ(watchListPath(folder, "52 Week High"), "/lists/52 Week High.inc");
}

}  // namespace
}  // namespace zv
