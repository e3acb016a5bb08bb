// The price file of one stock, <StockFilePath>/<SYMBOL>.txt: a header line, then one day per
// line, newest first, "Date,Open,High,Low,Close,Volume[,...]", no quoting. Its readers (the
// series of a stock, the rows of the index file) and its one writer.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/price_series.h"
#include "common/csv.h"
#include "common/date.h"

namespace zv {

// One day as a price file holds it.
struct PriceDay {
  Date date;
  double open = 0, high = 0, low = 0, close = 0;
  int64_t volume = 0;
};

// Reads the price file into series. True when the file is a regular file holding at least one
// day line. A day line counts when its date converts, its four prices are positive finite numbers
// and its volume a whole number from 0 to kMaxVolume; other lines are skipped (and counted). The newest 1001 days
// are kept, newest first, whichever order the file's dates run in; a file newest first is read
// only as far as those days need. buffer is reused between reads and stays bounded whatever the
// file's size. On failure rowCount is 0, problem says why, and only the symbol and path change
// besides.
bool parseStockFile(PriceSeries& series, const std::string& path, std::string& buffer);
bool parseStockFile(PriceSeries& series, const std::string& path);

namespace price_file_detail {
// parseStockFile reading the file in pieces of at most pieceBytes (a line longer than a piece is
// skipped); the fuzz target takes small pieces to reach every piece boundary.
bool parseStockFileInPieces(PriceSeries& series, const std::string& path, std::string& buffer, size_t pieceBytes);
}  // namespace price_file_detail

// Parses the content of a price file (header line first) into series. Sets the derived values.
// False (rowCount 0, problem set) when no day line was found.
bool parseStockText(PriceSeries& series, std::string_view text);

// Why the last read failed, for the user: "Data Not Downloaded Yet" for a missing file, else what
// is wrong with the file, naming it.
std::string priceFileProblemText(const PriceSeries& series);

// The price file of symbol in folder: <symbol>.txt, or when there is none the file of that name
// in other letter case ("aapl" finds AAPL.txt), or <symbol>.txt again when neither exists.
// Nothing when the symbol may not name a file.
std::optional<std::filesystem::path> findPriceFile(const std::filesystem::path& folder, std::string_view symbol);

// Called, when set, after each read of a price file that skipped lines (from any thread; the
// function must be safe to call so). Set it before any read starts.
using SkippedLinesReport = void (*)(const std::string& path, int skippedLines);
void setSkippedLinesReport(SkippedLinesReport report);

// The file name without extension: everything from the last "." is cut, then only the text
// after the last "\" or "/" remains.
std::string stockNameFromPath(std::string_view path);

// The rows of the index file (the price file of the market index) as relative strength pairs
// them with days: every line after the header is a row, even one that does not convert, so rows
// stay paired with days by position. closes[r] gets field 4 of row r (0 when the line has fewer
// than five fields or it does not convert), dates one date a row (Date{} when field 0 does not
// convert); no more rows than closes holds.
void readIndexRows(std::string_view text, std::vector<double>& closes, std::vector<Date>& dates);

// Whether a price can stand in a written price file and read back as the same day: positive,
// and within what a share ever costs (a millionth of a dollar to a billion). Days with another
// price are left out by the writers' callers.
bool isStorablePrice(double price);

// The header every writer puts down.
inline constexpr std::string_view kPriceFileHeader = "Date,Open,High,Low,Close,Volume,Adj Close";

// The form of the written prices:
// - Exact: the shortest text that reads back as the same double, so a price comes back as it
//   was given ("12.5", "0.30000000000000004");
// - Service: about seven significant digits, at least two decimals and at most ten, which is
//   what the chart service's single-precision values mean ("38.51" for 38.5099983215332).
// Both without trailing zeros or an exponent.
enum class PriceDigits { Exact, Service };

struct PriceFileForm {
  PriceDigits digits = PriceDigits::Exact;
  // CR LF in the library; LF where the text stands for the classic service's answer.
  CsvLineEnd lineEnd = CsvLineEnd::CrLf;
};

// One day line: ISO date, the four prices, the volume, the adjusted close (an empty field when
// there is none), the line end.
struct PriceLine {
  PriceDay day;
  std::optional<double> adjClose;
};
void appendPriceLine(std::string& out, const PriceLine& line, const PriceFileForm& form);
// The whole text: the header, then the lines in the order given (newest first).
std::string priceFileText(std::span<const PriceLine> lines, const PriceFileForm& form);

// Days brought in put into the days a price file holds: a day brought in replaces the file's
// day of its date, the file's other days stay. Both newest first, one line per date; the result
// is too. A replaced day whose close differs from the file's by more than a rounding (1%, and at
// least a cent and a tenth) disagrees: one such day is a correction, many are another basis (a
// split-adjusted history over an unadjusted one), which disagrees() tells.
struct PriceMerge {
  std::vector<PriceLine> lines;
  int added = 0;     // days of a date the file did not hold
  int replaced = 0;  // days of a date it held
  int disagreeing = 0;
  PriceLine newestDisagreeing;           // as brought in, when disagreeing > 0
  double newestDisagreeingWasClose = 0;  // the file's close of that day
  bool disagrees() const { return disagreeing >= 2 && disagreeing * 10 >= replaced; }
};
PriceMerge mergePriceLines(std::span<const PriceLine> fileLines, std::span<const PriceLine> brought);

}  // namespace zv
