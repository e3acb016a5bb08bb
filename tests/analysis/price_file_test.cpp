/*
 * Checks how daily price text becomes a PriceSeries, how price lines are written back as text, and
 * how two sets of lines are merged. The small builders make files whose values can be worked out
 * by hand, and the tests parse them either from a string or through a temporary folder. Index 0 is
 * the newest day in every column, and the highs, lows, dates and average volume kept beside the
 * columns are derived during a read. Several tests read into one series twice on purpose, because
 * a later read has to drop the earlier days while a failed one leaves the earlier derived values
 * standing. The writer tests feed the written text to the same reader, so the two formats are held
 * together.
 */
#include "analysis/price_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace zv {
namespace {

const char* kHeader = "Date,Open,High,Low,Close,Volume,Adj Close";

// A price file of the given day lines (newest first) with the given line end.
std::string priceFile(const std::vector<std::string>& lines, const char* eol = "\r\n") {
  // The header is put in front even when no lines are given, so an empty list makes a header-only
  // file, which the reader reports differently from an empty one.
  std::string text = std::string(kHeader) + eol;
  for (const std::string& line : lines) text += line + eol;
  return text;
}

// Day lines i = 0..n-1, newest first, on consecutive calendar days back from 2026-12-17.
std::vector<std::string> dayLines(int n) {
  std::vector<std::string> lines;
  Date latest = dateFromYmd(2026, 12, 17);
  for (int i = 0; i < n; ++i) {
    YearMonthDay d = ymdFromDate(Date{latest.serial - i});
    char buf[128];
    // Prices and volume grow with age: day 0 is 10.25, 11.5, 9.75, 10 with volume 1000, and day 9
    // has a high of 20.5. The highest high therefore belongs to the oldest day kept, which shows
    // how far a read went.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d,%d.25,%d.5,%d.75,%d,%d,%d", d.year, d.month, d.day, 10 + i, 11 + i,
                  9 + i, 10 + i, 1000 + i, 10 + i);
    lines.push_back(buf);
  }
  return lines;
}

TEST(ParseStockText, ReadsDaysNewestFirstWithTheirDerivedValues) {
  PriceSeries s;
  // The last line has six fields and no adjusted close, which is enough for a day. The highest
  // high (13, day 1) and the lowest low (7.125, day 2) lie off day 0, so values taken from the
  // newest day alone would fail.
  ASSERT_TRUE(parseStockText(s, priceFile({"2026-12-17,10.5,12.25,9.75,11,1500,11", "2026-12-16,9,13,8.5,10,2500,10",
                                           "2026-12-15,9.5,10,7.125,9.75,500"})));
  ASSERT_EQ(s.rowCount, 3);
  EXPECT_EQ(s.latestDate, dateFromYmd(2026, 12, 17));
  EXPECT_EQ(s.oldestDate, dateFromYmd(2026, 12, 15));
  EXPECT_EQ(s.dates[1], dateFromYmd(2026, 12, 16));
  EXPECT_EQ(s.opens[0], 10.5);
  EXPECT_EQ(s.highs[0], 12.25);
  EXPECT_EQ(s.lows[0], 9.75);
  EXPECT_EQ(s.closes[0], 11);
  EXPECT_EQ(s.volumes[0], 1500);
  EXPECT_EQ(s.highestHigh, 13);
  EXPECT_EQ(s.lowestLow, 7.125);
  EXPECT_EQ(s.highestVolume, 2500);
  // 1500 + 2500 + 500 = 4500, divided by the fixed 138 and not by the three days present.
  EXPECT_DOUBLE_EQ(s.averageVolume, 4500.0 / 138);
}

TEST(ParseStockText, SkipsLinesThatDoNotConvert) {
  // Each entry breaks one line in its own way. In the one ending in two carriage returns, the
  // first remains as part of the volume field, since a line end takes in just one. 2025-02-29
  // fails because 2025 is no leap year.
  const std::vector<std::string> bad = {
      "",
      "2026-13-16,1,2,3,4,5",                    // no such month
      "16.12.2026,1,2,3,4,5",                    // unknown date form
      "2026-12-16,1,2,3,4",                      // five fields
      "2026-12-16,1,2,x,4,5",                    // a price that is not a number
      "2026-12-16,1,2,3,4,9007199254740992",     // volume beyond kMaxVolume
      "2026-12-16,1,2,3,4,9223372036854775808",  // volume beyond 64 bits
      "2026-12-16,1,2,3,4,12.5",                 // volume not whole
      "2026-12-16,null,null,null,null,null",
      "2026-12-16,1,2,3,4,",
      "2026-12-16, 1,2,3,4,5",
      "2026-12-16,1,2,3,nan,5",
      "2026-12-16,1,2,3,4,5 ",
      "2026-12-1x,1,2,3,4,5",
      "2026/12/16,1,2,3,4,5",
      "2026-12-32,1,2,3,4,5",
      "2025-02-29,1,2,3,4,5",
      "2026-12-16,1,2,3,4,5\r\r",
      "2026-12-16,1,2,3,4\r,5",
      "2026-12-16,1.5.5,2,3,4,5",
      "2026-12-16,1,2,3,4.,-",
  };
  for (const std::string& line : bad) {
    PriceSeries s;
    // The bad line sits between two good ones, so day 1 must be 15 December: a skipped line leaves
    // no gap in the columns. The extra fields on the last line do not spoil it.
    ASSERT_TRUE(parseStockText(s, priceFile({"2026-12-17,1,2,1,2,100", line, "2026-12-15,1,4,0.5,3,300,extra,fields"})))
        << line;
    EXPECT_EQ(s.rowCount, 2) << line;
    EXPECT_EQ(s.dates[1], dateFromYmd(2026, 12, 15)) << line;
    EXPECT_EQ(s.highs[1], 4) << line;
    EXPECT_EQ(s.oldestDate, dateFromYmd(2026, 12, 15)) << line;
  }
}

TEST(ParseStockText, ReadsEveryDateAndNumberForm) {
  PriceSeries s;
  // The dates are not in order here, yet the days keep the order of the file: 29 February 2024
  // stays at index 2, ahead of 15 December 2026. The third line also has a high below its low, so
  // the reader does not compare the prices of a day with each other.
  ASSERT_TRUE(parseStockText(s, priceFile({"17-Dec-26,1e1,12.5,9.0001,10,2147483648", "12/16/2026,5e-1,+3,.5,1.,0",
                                           "2024-02-29,12345678.25,0.30000000000000004,3,4,+12",
                                           "15-dec-2026,98.06,1234.5,1234567,0.0001,9007199254740991"})));
  ASSERT_EQ(s.rowCount, 4);
  EXPECT_EQ(s.dates[0], dateFromYmd(2026, 12, 17));
  EXPECT_EQ(s.dates[1], dateFromYmd(2026, 12, 16));
  EXPECT_EQ(s.dates[2], dateFromYmd(2024, 2, 29));
  EXPECT_EQ(s.dates[3], dateFromYmd(2026, 12, 15));
  // These are compared exactly, so a parsed price must be the same double the compiler makes of
  // the literal. 0.30000000000000004 is the neighbour of 0.3 and would show an error in the last
  // bit.
  const double expected[4][4] = {{10, 12.5, 9.0001, 10},
                                 {0.5, 3, 0.5, 1},
                                 {12345678.25, 0.30000000000000004, 3, 4},
                                 {98.06, 1234.5, 1234567, 0.0001}};
  const int64_t volumes[4] = {2147483648, 0, 12, kMaxVolume};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s.opens[i], expected[i][0]) << i;
    EXPECT_EQ(s.highs[i], expected[i][1]) << i;
    EXPECT_EQ(s.lows[i], expected[i][2]) << i;
    EXPECT_EQ(s.closes[i], expected[i][3]) << i;
    EXPECT_EQ(s.volumes[i], volumes[i]) << i;
  }
}

TEST(ParseStockText, LineEndsDoNotMatter) {
  std::vector<std::string> lines = dayLines(5);
  PriceSeries crlf, lf, noFinalEnd;
  ASSERT_TRUE(parseStockText(crlf, priceFile(lines)));
  ASSERT_TRUE(parseStockText(lf, priceFile(lines, "\n")));
  std::string text = priceFile(lines);
  // Takes off the final CR LF, so the last day line ends with the text itself and must still count
  // as a day.
  text.resize(text.size() - 2);
  ASSERT_TRUE(parseStockText(noFinalEnd, text));
  for (const PriceSeries* s : {&lf, &noFinalEnd}) {
    ASSERT_EQ(s->rowCount, 5);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(s->dates[i], crlf.dates[i]);
      EXPECT_EQ(s->closes[i], crlf.closes[i]);
      EXPECT_EQ(s->volumes[i], crlf.volumes[i]);
    }
  }
}

TEST(ParseStockText, KeepsTheNewest1001Days) {
  PriceSeries s;
  ASSERT_TRUE(parseStockText(s, priceFile(dayLines(1005))));
  EXPECT_EQ(s.rowCount, kMaxDays);
  // Day 0 is 17 December 2026, so the 1001st day, at index 1000, lies 1000 calendar days earlier.
  EXPECT_EQ(s.oldestDate, Date{dateFromYmd(2026, 12, 17).serial - 1000});
  EXPECT_EQ(s.highestHigh, 1011.5);  // day 1000's; the four older lines are not read
}

TEST(ParseStockText, NoDayLineIsAFailureThatKeepsThePreviousStock) {
  PriceSeries s;
  ASSERT_TRUE(parseStockText(s, priceFile(dayLines(3))));
  const double high = s.highestHigh;
  // Four ways to have no day: a header with and without its line end, no text at all, and lines
  // that do not convert. The same series goes through all four, so the earlier high has to survive
  // repeated failures.
  for (const std::string& text : {std::string(kHeader) + "\r\n", std::string(kHeader), std::string(),
                                  priceFile({"junk", "", "2026-12-16,1,2"})}) {
    EXPECT_FALSE(parseStockText(s, text));
    EXPECT_EQ(s.rowCount, 0);
    EXPECT_EQ(s.highestHigh, high);
    EXPECT_TRUE(s.highs.empty());  // nothing of the earlier stock can be read past the days
  }
}

TEST(ParseStockFile, MissingFileKeepsTheDerivedValuesAndHoldsNoDays) {
  test::TempDir dir;
  const std::string file = (dir / "MSFT.txt").string();
  test::writeFile(file, priceFile(dayLines(10)));
  PriceSeries s;
  ASSERT_TRUE(parseStockFile(s, file));
  EXPECT_EQ(s.stockSymbol, "MSFT");
  EXPECT_EQ(s.loadedFilePath, file);
  EXPECT_EQ(s.rowCount, 10);

  const std::string missing = (dir / "ZZZZ.txt").string();
  // The symbol and path change to the file asked for even though the read fails, while the derived
  // values still describe MSFT. Code that uses a series after a read must look at the result or
  // rowCount before it relies on those values.
  EXPECT_FALSE(parseStockFile(s, missing));
  EXPECT_EQ(s.rowCount, 0);
  EXPECT_EQ(s.stockSymbol, "ZZZZ");
  EXPECT_EQ(s.loadedFilePath, missing);
  EXPECT_TRUE(s.highs.empty() && s.dates.empty() && s.volumes.empty());
  // Both come from day 9 of the ten MSFT days: high 11 + 9 + 0.5 = 20.5, date 17 - 9 = 8 December.
  EXPECT_EQ(s.highestHigh, 20.5);
  EXPECT_EQ(s.oldestDate, dateFromYmd(2026, 12, 8));

  EXPECT_FALSE(parseStockFile(s, dir.path().string()));  // a folder is no price file
  EXPECT_EQ(s.rowCount, 0);
  std::string buffer;
  EXPECT_TRUE(parseStockFile(s, file, buffer));  // the next read works
  EXPECT_EQ(s.rowCount, 10);
}

TEST(ParseStockText, ADayNeedsPositiveFinitePricesAndAVolumeOfZeroOrMore) {
  // Each line has the right number of fields but one value out of range. -0 equals zero and so is
  // not positive, and 1e999 is too large for a double.
  const std::vector<std::string> bad = {
      "2026-12-16,0,2,1,2,100", "2026-12-16,1,-2,1,2,100",    "2026-12-16,1,2,0,2,100",   "2026-12-16,1,2,1,-0,100",
      "2026-12-16,1,2,1,2,-1",  "2026-12-16,1,2,1,1e999,100", "2026-12-16,inf,2,1,2,100", "2026-12-16,1,2,1,2,x",
  };
  PriceSeries s;
  std::vector<std::string> lines = {"2026-12-17,1,2,1,2,0"};  // a volume of 0 counts
  lines.insert(lines.end(), bad.begin(), bad.end());
  lines.push_back("2026-12-15,1,4,0.5,3,300");
  ASSERT_TRUE(parseStockText(s, priceFile(lines)));
  EXPECT_EQ(s.rowCount, 2);
  EXPECT_EQ(s.skippedLines, static_cast<int>(bad.size()));
  EXPECT_EQ(s.lowestLow, 0.5);
  ASSERT_TRUE(parseStockText(s, priceFile(dayLines(3))));
  EXPECT_EQ(s.skippedLines, 0);  // counted afresh by each read
}

TEST(ParseStockText, AFileWhoseDatesRiseIsReadNewestFirst) {
  std::vector<std::string> lines = dayLines(1205);
  std::reverse(lines.begin(), lines.end());  // oldest first
  PriceSeries rising, falling;
  // In the rising file the 1001 days to keep are the last ones, behind 204 older lines. A reader
  // that stopped after the first 1001 lines would miss the newest days.
  ASSERT_TRUE(parseStockText(rising, priceFile(lines)));
  ASSERT_TRUE(parseStockText(falling, priceFile(dayLines(1205))));
  EXPECT_EQ(rising.rowCount, kMaxDays);
  EXPECT_EQ(rising.latestDate, dateFromYmd(2026, 12, 17));
  EXPECT_EQ(rising.dates, falling.dates);  // the newest 1001 days, newest first, either way
  EXPECT_EQ(rising.highs, falling.highs);
  EXPECT_EQ(rising.volumes, falling.volumes);
  EXPECT_EQ(rising.averageVolume, falling.averageVolume);
  std::vector<std::string> few = dayLines(3);
  std::reverse(few.begin(), few.end());
  ASSERT_TRUE(parseStockText(rising, priceFile(few)));
  EXPECT_EQ(rising.latestDate, dateFromYmd(2026, 12, 17));
  EXPECT_EQ(rising.oldestDate, dateFromYmd(2026, 12, 15));
  EXPECT_EQ(rising.closes[0], 10);
}

TEST(ParseStockFile, ASeriesHoldsExactlyItsDaysAndReusesItsRoom) {
  test::TempDir dir;
  test::writeFile(dir / "LONG.txt", priceFile(dayLines(300)));
  test::writeFile(dir / "SHORT.txt", priceFile(dayLines(10)));
  PriceSeries s;
  std::string buffer;
  ASSERT_TRUE(parseStockFile(s, (dir / "LONG.txt").string(), buffer));
  // The address of the column's storage is noted while it holds 300 days. Shrinking a vector to 10
  // elements keeps its storage, so the same address afterwards shows that the second read did not
  // replace it.
  const double* room = s.highs.data();
  ASSERT_TRUE(parseStockFile(s, (dir / "SHORT.txt").string(), buffer));
  EXPECT_EQ(s.highs.size(), 10u);
  EXPECT_EQ(s.closes.size(), 10u);
  EXPECT_EQ(s.highs.data(), room);  // no allocation once warm
}

TEST(ParseStockFile, ReadsOnlyWhatTheDaysKeptNeed) {
  test::TempDir dir;
  // About 5 MB of days, newest first, then a line of 3 MB with no line end.
  std::string text = priceFile(dayLines(1001));
  std::string older;
  for (int i = 0; i < 80000; ++i) older += "2020-01-02,1,2,1,2,100\r\n";
  test::writeFile(dir / "BIG.txt", text + older);
  // The run of sevens is 3 MiB, longer than the 2 MiB allowed for the buffer below. It must be
  // passed over without being held whole, and it counts as one skipped line.
  test::writeFile(dir / "LONGLINE.txt", priceFile(dayLines(2)) + std::string(3 << 20, '7'));
  PriceSeries s;
  std::string buffer;
  ASSERT_TRUE(parseStockFile(s, (dir / "BIG.txt").string(), buffer));
  EXPECT_EQ(s.rowCount, kMaxDays);
  EXPECT_EQ(s.oldestDate, Date{dateFromYmd(2026, 12, 17).serial - 1000});
  EXPECT_LE(buffer.capacity(), size_t{2} << 20);
  ASSERT_TRUE(parseStockFile(s, (dir / "LONGLINE.txt").string(), buffer));
  EXPECT_EQ(s.rowCount, 2);
  EXPECT_EQ(s.skippedLines, 1);
  EXPECT_LE(buffer.capacity(), size_t{2} << 20);
  std::reverse(older.begin(), older.end());  // no longer day lines at all: every one is read and skipped
  test::writeFile(dir / "JUNK.txt", text + older);
  ASSERT_TRUE(parseStockFile(s, (dir / "JUNK.txt").string(), buffer));
  EXPECT_EQ(s.skippedLines, 0);  // the kept days came first: the rest was not read
}

// Cut into pieces of every size that holds a line, so that every line is met both whole and
// split at each place, a file reads the same, bit for bit, whatever its line forms.
TEST(ParseStockFile, ReadsTheSameInPiecesOfAnySize) {
  test::TempDir dir;
  // Mixes CR LF, bare LF, a blank line, stray carriage returns and a last line that ends in a lone
  // CR. The days of 14, 13 and 10 December are spoilt by their carriage returns, which leaves six
  // days.
  const std::string text = std::string(kHeader) +
                           "\n2026-12-17,98.06,99.5,97.25,98.5,1500\r\n"
                           "2026-12-16,1e1,12.5,9.0001,10,2147483648,10,more\n"
                           "2026-12-15,0.30000000000000004,3,.5,1.,0\r\n"
                           "2026-12-14,1,2,3,4,5\r\r\n"
                           "2026-12-13,1,2,3,4\r,5\n"
                           "\n"
                           "2026-12-12,12345678.25,1234.5,1234567,0.0001,9007199254740991\n"
                           "12/11/2026,5e-1,+3,.5,1.,-0\n"
                           "2026-12-10,1,2,3,4,5\rx\n"
                           "2026-12-09,1,2,3,4,+12\r";
  test::writeFile(dir / "MIX.txt", text);
  PriceSeries whole;
  ASSERT_TRUE(parseStockText(whole, text));
  ASSERT_EQ(whole.rowCount, 6);
  // Three and not four: the blank line is passed over without being counted as skipped.
  EXPECT_EQ(whole.skippedLines, 3);
  EXPECT_EQ(whole.volumes[5], 12);
  std::string buffer;
  size_t longest = 0;  // a line longer than a piece is no day line: pieces start above the longest
  for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
    longest = std::max(longest, nl + 1 - at);
  // The longest line takes 62 bytes with its line end, so pieces run from 63 bytes up to one more
  // than the file, where everything fits into a single piece.
  for (size_t piece = longest + 1; piece <= text.size() + 1; ++piece) {
    PriceSeries s;
    // The buffer is carried from one piece size to the next, so a read must not depend on what an
    // earlier one left in it.
    ASSERT_TRUE(price_file_detail::parseStockFileInPieces(s, (dir / "MIX.txt").string(), buffer, piece));
    ASSERT_EQ(s.rowCount, whole.rowCount) << piece;
    EXPECT_EQ(s.skippedLines, whole.skippedLines) << piece;
    for (int i = 0; i < s.rowCount; ++i) {
      EXPECT_EQ(s.dates[i], whole.dates[i]) << piece;
      EXPECT_EQ(s.volumes[i], whole.volumes[i]) << piece;
      // Comparing the bit patterns is stricter than ==, which takes 0 and -0 as equal. Going
      // through member pointers lets one check serve the four price columns.
      for (auto field : {&PriceSeries::opens, &PriceSeries::highs, &PriceSeries::lows, &PriceSeries::closes})
        EXPECT_EQ(std::bit_cast<uint64_t>((s.*field)[i]), std::bit_cast<uint64_t>((whole.*field)[i])) << piece;
    }
  }
}

TEST(ParseStockFile, AFileThatIsNoPriceFileSaysWhy) {
  test::TempDir dir;
  // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so the
  // reader has to refuse it without waiting.
  ASSERT_EQ(::mkfifo((dir / "^ixic.txt").c_str(), 0600), 0);
  std::filesystem::create_directories(dir / "DIR.txt");
  // The link leads to a device that yields zero bytes without end. The kind of file must be judged
  // by what the link points to, and before any attempt to read to the end.
  std::filesystem::create_symlink("/dev/zero", dir / "ZERO.txt");
  test::writeFile(dir / "HEAD.txt", std::string(kHeader) + "\r\n");
  test::writeFile(dir / "EMPTY.txt", "");
  // The literal is split after \x7f because a hex escape takes in every hex digit that follows,
  // and the E of ELF is one.
  const char elf[] =
      "\x7f"
      "ELF\x02\x01\x01\0\0\0\n\0\x01\x02";
  // The length is passed explicitly because the bytes contain zeros, at which a plain C string
  // would end; the 1 taken off is the literal's own terminator.
  test::writeFile(dir / "BIN.txt", std::string(elf, sizeof elf - 1));
  test::writeFile(dir / "JUNK.txt", priceFile({"junk", "2026-12-16,1,2"}));
  struct Case {
    const char* name;
    PriceFileProblem problem;
    std::string text;
  } cases[] = {
      {"NONE.txt", PriceFileProblem::Missing, "Data Not Downloaded Yet"},
      {"^ixic.txt", PriceFileProblem::NotRegularFile, "is a FIFO, device or socket, not a price file"},
      {"ZERO.txt", PriceFileProblem::NotRegularFile, "is a FIFO, device or socket, not a price file"},
      {"DIR.txt", PriceFileProblem::Folder, "is a folder, not a price file"},
      {"HEAD.txt", PriceFileProblem::HeaderOnly, "holds a header line but no day lines"},
      {"EMPTY.txt", PriceFileProblem::Empty, "is empty"},
      {"BIN.txt", PriceFileProblem::Binary, "holds binary data, not price lines"},
      {"JUNK.txt", PriceFileProblem::NoDayLine, "holds no readable day line (2 lines skipped)"},
  };
  for (const Case& c : cases) {
    PriceSeries s;
    const std::string path = (dir / c.name).string();
    EXPECT_FALSE(parseStockFile(s, path)) << c.name;
    EXPECT_EQ(s.problem, c.problem) << c.name;
    // The message for a missing file stands alone; the others begin with the quoted path, so the
    // table holds just their endings.
    const std::string expected =
        c.problem == PriceFileProblem::Missing ? c.text : "the price file \"" + path + "\" " + c.text;
    EXPECT_EQ(priceFileProblemText(s), expected) << c.name;
  }
  // Root can read a file whatever its permission bits say, so the read would succeed and the check
  // would fail when run as root.
  if (geteuid() != 0) {
    test::writeFile(dir / "LOCKED.txt", priceFile(dayLines(3)));
    std::filesystem::permissions(dir / "LOCKED.txt", std::filesystem::perms::none);
    PriceSeries s;
    EXPECT_FALSE(parseStockFile(s, (dir / "LOCKED.txt").string()));
    EXPECT_NE(priceFileProblemText(s).find("cannot be read: Permission denied"), std::string::npos);
  }
}

TEST(StockNameFromPath, IsTheFileNameWithoutExtension) {
  // Both slash and backslash separate folders, whatever the platform. Just the last dot of the
  // file name starts the extension, so BRK.B.txt gives BRK.B.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Program Files\\Zorvanes 1.0\\data\\MSFT.txt", "MSFT"},
      {"/home/u/data/MSFT.txt", "MSFT"},
      {"MSFT.txt", "MSFT"},
      {"MSFT", "MSFT"},
      {"data/^ixic.txt", "^ixic"},
      {"data/BRK.B.txt", "BRK.B"},
      {"my.lib/MSFT", "MSFT"},  // a dot in a folder name is no extension
      {"", ""},
  };
  for (auto [path, name] : cases) EXPECT_EQ(stockNameFromPath(path), name) << path;
}

TEST(HighestValue, TiesKeepTheNewerDay) {
  const double values[] = {3, 7, 2, 7, 1};
  int day = -1;
  // 7 stands at index 1 and index 3; the lower index is the newer day and wins.
  EXPECT_EQ(highestValue(values, 5, day), 7);
  EXPECT_EQ(day, 1);
  // 5000000001 does not fit in 32 bits, so a narrower intermediate value would change the result.
  const int64_t volumes[] = {5000000001, 7, 5000000001};
  EXPECT_EQ(highestValue(volumes, 3, day), 5000000001);
  EXPECT_EQ(day, 0);
  EXPECT_EQ(lowestValue(values, 5), 1);
  // A count of 4 leaves out the 1 at index 4, so the lowest becomes 2.
  EXPECT_EQ(lowestValue(values, 4), 2);
  EXPECT_EQ(lowestValue(volumes, 3), 7);
  // An empty range gives value 0 and day 0, which looks like a result for the newest day; a caller
  // that needs to tell them apart must check the count itself.
  EXPECT_EQ(highestValue(values, 0, day), 0);
  EXPECT_EQ(day, 0);
}

TEST(ComputeAverageVolume, SumsTheOldest139DaysOver138) {
  PriceSeries s;
  s.resize(100);
  for (int i = 0; i < 100; ++i) s.volumes[i] = 1000 + i;
  computeAverageVolume(s);
  // The volumes 1000 to 1099 add up to 100000 + 4950 = 104950. With fewer than 139 days all of
  // them are summed, but the divisor stays 138.
  EXPECT_DOUBLE_EQ(s.averageVolume, (100 * 1000 + 99 * 100 / 2) / 138.0);
  s.resize(200);  // days 199 down to 61
  for (int i = 0; i < 200; ++i) s.volumes[i] = 1000 + i;
  computeAverageVolume(s);
  double sum = 0;
  // Days 199 to 61 are 139 days with a sum of 157070, about 1138.2 after division by 138. The 61
  // newest days have no influence.
  for (int i = 61; i <= 199; ++i) sum += 1000 + i;
  EXPECT_DOUBLE_EQ(s.averageVolume, sum / 138);
  s.resize(0);
  computeAverageVolume(s);
  EXPECT_EQ(s.averageVolume, 0);
  // The largest volumes neither overflow the sum nor lose the small ones beside them (a sum
  // in doubles would drop every 1 added to a multiple of 2^53).
  s.resize(kMaxDays);
  int64_t exact = 0;
  for (int i = 0; i < kMaxDays; ++i) {
    s.volumes[i] = i % 2 ? kMaxVolume : 1;
    // The window is days 862 to 1000, with 69 volumes of 2^53 - 1 and 70 of 1. That makes 69 *
    // 2^53 + 1, which fits easily in 64 bits, so the sum stays exact until the one conversion to
    // double before the division.
    if (i >= kMaxDays - 139) exact += s.volumes[i];
  }
  computeAverageVolume(s);
  EXPECT_EQ(s.averageVolume, static_cast<double>(exact) / 138);
}

// What the writer puts down, the reader takes back: every value as it was given (the exact
// form), or as the chart service's single-precision values mean it (the service form).
TEST(PriceFileWriterTest, WhatIsWrittenReadsBackAsTheSameDays) {
  // The values are picked to strain the format: some need up to 17 digits, some are so small that
  // common formatting would switch to an exponent, and the volumes pass the limits of 32-bit
  // integers.
  const struct {
    double open, high, low, close;
    int64_t volume;
  } days[] = {
      {0.30000000000000004, 123.456789012345, 0.000001, 12.5, 0},
      {1275.5, 999999999.99, 0.1, 38, 4294967296},  // 2^32
      {2.675, 100.125, 1.005, 2.67499999, 1500000},
      {98.06, 98.06, 98.06, 98.06, kMaxVolume},
      {0.000123456789, 0.00012345678912345, 0.0001, 0.00012, 5000000000},
      {1e-6, 1e9 - 0.01, 1.0 / 3, 2.0 / 3, 2147483648},  // 2^31
  };
  std::vector<PriceLine> lines;
  Date date = dateFromYmd(2024, 1, 31);
  for (const auto& d : days) {
    lines.push_back({{date, d.open, d.high, d.low, d.close, d.volume}, d.close});
    // Each line is a day older than the one before, so the text is newest first and row i of the
    // series matches lines[i].
    date.serial -= 1;
  }
  for (CsvLineEnd end : {CsvLineEnd::CrLf, CsvLineEnd::Lf}) {
    const std::string text = priceFileText(lines, {PriceDigits::Exact, end});
    // The search starts at the first line end because words of the header, such as Date and Close,
    // contain an e themselves.
    EXPECT_EQ(text.find('e', text.find('\n')), std::string::npos) << "no exponent: the reader takes none";
    PriceSeries s;
    ASSERT_TRUE(parseStockText(s, text));
    ASSERT_EQ(s.rowCount, static_cast<int>(lines.size()));
    EXPECT_EQ(s.skippedLines, 0);
    for (int i = 0; i < s.rowCount; ++i) {
      const PriceDay& d = lines[static_cast<size_t>(i)].day;
      EXPECT_EQ(s.dates[i], d.date);
      EXPECT_EQ(s.opens[i], d.open) << i;
      EXPECT_EQ(s.highs[i], d.high) << i;
      EXPECT_EQ(s.lows[i], d.low) << i;
      EXPECT_EQ(s.closes[i], d.close) << i;
      EXPECT_EQ(s.volumes[i], d.volume) << i;
    }
  }
}

TEST(PriceFileWriterTest, LinesInEachFormOfPrices) {
  const Date day = dateFromYmd(2024, 1, 2);
  const struct {
    PriceLine line;
    PriceDigits digits;
    const char* text;
  } cases[] = {
      {{{day, 12.5, 38, 0.30000000000000004, 0.000001, 0}, std::nullopt},
       PriceDigits::Exact,
       "2024-01-02,12.5,38,0.30000000000000004,0.000001,0,\r\n"},
      {{{day, 2.675, 1e9 - 0.01, 0, 1.0 / 3, kMaxVolume}, 2.6},
       PriceDigits::Exact,
       "2024-01-02,2.675,999999999.99,0,0.3333333333333333,9007199254740991,2.6\r\n"},
      // Single-precision noise rounded off; at least two decimals for large prices, ten for tiny.
      {{{day, 38.5099983215332, 1234567.891, 0.000123456789, 12.000000476837158, 4294967296}, 0.30000000000000004},
       PriceDigits::Service,
       "2024-01-02,38.51,1234567.89,0.0001234568,12,4294967296,0.3\r\n"},
      {{{day, 0.000001, 999999999.5, 2.67499999, 0, 1}, 100.125},
       PriceDigits::Service,
       "2024-01-02,0.000001,999999999.5,2.675,0,1,100.125\r\n"},
  };
  for (const auto& c : cases) {
    std::string text;
    appendPriceLine(text, c.line, {c.digits, CsvLineEnd::CrLf});
    EXPECT_EQ(text, c.text);
  }
  // Without lines the text is just the header, which the reader treats as a failure and reports as
  // HeaderOnly.
  EXPECT_EQ(priceFileText({}, {PriceDigits::Exact, CsvLineEnd::Lf}), "Date,Open,High,Low,Close,Volume,Adj Close\n");
}

// Closes on days counted from 2 January 2024, newest first as the files hold them.
std::vector<PriceLine> closesOn(std::initializer_list<std::pair<int, double>> days) {
  std::vector<PriceLine> lines;
  for (const auto& [day, close] : days)
    lines.push_back({{Date{dateFromYmd(2024, 1, 2).serial + day}, close, close, close, close, 0}, {}});
  return lines;
}

TEST(MergePriceLinesTest, BroughtDaysReplaceTheirDatesAndTheOthersStay) {
  // Dates 6 and 2 are new and date 3 is in both, hence two added and one replaced. The brought
  // 13.05 wins over 13 though the two count as agreeing, and the result is sorted newest first
  // across both inputs.
  PriceMerge m = mergePriceLines(closesOn({{5, 15}, {3, 13}, {1, 11}}), closesOn({{6, 16}, {3, 13.05}, {2, 12}}));
  std::vector<double> closes;
  for (const PriceLine& l : m.lines) closes.push_back(l.day.close);
  EXPECT_EQ(closes, (std::vector<double>{16, 15, 13.05, 12, 11}));
  EXPECT_EQ(m.added, 2);
  EXPECT_EQ(m.replaced, 1);
  EXPECT_EQ(m.disagreeing, 0);  // 13 and 13.05 are a rounding apart

  // One corrected day among many is a correction; two halved days of two are another basis.
  std::vector<PriceLine> file, brought;
  // Counts down so that both lists are newest first. Twenty dates are shared and just day 7
  // differs, 12 against 10, which is too small a part for the files as a whole to disagree.
  for (int d = 20; d > 0; --d) {
    file.push_back(closesOn({{d, 10}})[0]);
    brought.push_back(closesOn({{d, d == 7 ? 12.0 : 10.0}})[0]);
  }
  m = mergePriceLines(file, brought);
  EXPECT_EQ(m.disagreeing, 1);
  EXPECT_FALSE(m.disagrees());
  // Both shared days are halved, 20 to 10 and 10 to 5. The newer of them, day 2 or 4 January, is
  // the one reported, together with the close of 20 that the first list held before it was
  // replaced.
  m = mergePriceLines(closesOn({{2, 20}, {1, 10}}), closesOn({{2, 10}, {1, 5}}));
  EXPECT_TRUE(m.disagrees());
  EXPECT_EQ(m.newestDisagreeing.day.date, Date{dateFromYmd(2024, 1, 4)});
  EXPECT_EQ(m.newestDisagreeingWasClose, 20);
}

}  // namespace
}  // namespace zv
