// Price files the user already has (CSV of daily prices saved from web pages, spreadsheets or
// other tools) turned into library files in the layout the download writes.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/price_file.h"
#include "common/date.h"
#include "platform/file_lock.h"

namespace zv {

enum class PriceColumn { Date, Open, High, Low, Close, AdjClose, Volume, Ticker };
inline constexpr int kPriceColumns = 8;

// How a price CSV is laid out, found from its header line and its whole text:
// - comment lines ("#") and blank lines before the header are passed over; a text that is not
//   UTF-8 is read in the Windows code page (1252);
// - the separator: ",", ";" or TAB, whichever the header line holds most of (outside quotes);
// - the columns by their header names in any case and order, "<...>" around a name allowed
//   (the table in the source: English, German, French, Spanish and Italian): Date (or Timestamp,
//   Time, Datetime, DTYYYYMMDD), Open, High, Low, Close (or Close/Last, Price), Adj Close, Volume
//   (or Vol.), Ticker; Date and Close are needed, Open, High and Low all or none. Of two columns
//   of one kind (Date and Time) the better name wins, of two of one name the first;
// - no header: a first line that reads as a day (date[, time], open, high, low, close[, volume]);
// - the decimal mark: given, or the one the numbers show beyond doubt (a number with both marks,
//   a mark followed by other than three digits, a leading "0." or "0,", a volume's digit groups);
//   a "," separator means ".". Numbers that show both, or none while some could be read either
//   way ("181.990"), leave it open: decimalMarkProblem says why;
// - day or month first in dates such as 5/11/2018: day first when a first number above 12
//   occurs anywhere, or when the dates are written with dots (04.01.2024); else month first
//   (decided only when a second number above 12 occurs).
struct PriceCsvLayout {
  char separator = ',';
  char decimalMark = '.';
  std::string decimalMarkProblem;                                     // not empty: the mark could not be decided
  std::array<int, kPriceColumns> at{-1, -1, -1, -1, -1, -1, -1, -1};  // field index of each column, -1: absent
  int headerLine = 0;                                                 // 0: the file has no header
  int headerFields = 0;  // the fields of the header (or of the first day line)
  DayMonthOrder dayMonthOrder = DayMonthOrder::MonthFirst;
  bool dayMonthOrderDecided = true;  // false: dates such as 5/11/2018 occur and none tells
  std::string error;                 // not empty: the text has no price columns
  int column(PriceColumn c) const { return at[static_cast<size_t>(c)]; }
};

struct ConvertOptions {
  std::optional<char> decimalMark;  // "." or ","; nothing: decided from the text
  // Rows of an impossible day (High below Low, Open or Close outside them) are left out.
  bool possibleDaysOnly = true;
  bool text = true;  // the text in the library layout too (an import writes it from the lines)
};
PriceCsvLayout detectPriceCsvLayout(std::string_view csv, const ConvertOptions& options = {});

struct LeftOutRow {
  int line = 0;
  std::string reason;
};

inline constexpr size_t kNamedLeftOutRows = 5;  // the rows left out that a message names

// The text of a price CSV in the library layout: the header
// "Date,Open,High,Low,Close,Volume,Adj Close", then one CR LF line per day, newest first, each
// number as the source has it. A file of a date and a close only gets open = high = low = close;
// a missing, empty or "-" volume is 0, a missing or empty (or "null") Adj Close an empty field.
// A row that does not read whole (a date or number that does not convert, a second row for a
// date, more fields than the header names, an impossible day) is left out, counted and named
// with its line and reason. More than half of the rows left out refuses the whole text.
struct ConvertedPrices {
  bool ok = false;
  std::string ticker;            // of a file with a Ticker column: the ticker of these rows
  std::string text;              // when asked for
  std::vector<PriceLine> lines;  // newest first, as written
  int rows = 0;                  // data rows (blank lines aside)
  int rowsLeftOut = 0;
  std::vector<LeftOutRow> leftOut;  // every one of them, by line
  std::vector<std::string> notes;   // what the reading had to decide without proof
  bool libraryLayout = false;       // the text is already a price file of the library, rows newest first
  bool decimalMarkOpen = false;     // refused because the numbers do not tell the decimal mark
  std::string error;                // when not ok: why
};
ConvertedPrices convertPriceCsv(std::string_view csv, const ConvertOptions& options = {});
// The same for each ticker of a file with a Ticker column, in the order they first occur; one
// entry for any other file.
std::vector<ConvertedPrices> convertPriceCsvByTicker(std::string_view csv, const ConvertOptions& options = {});

struct ImportOptions {
  std::string symbol;    // empty: the file's tickers, else its name's stem in upper case
  bool replace = false;  // the library file is replaced instead of merged with
  std::optional<char> decimalMark;
  // Where the list of every row left out goes when more rows are left out than a message names
  // (the list folder); empty: nowhere.
  std::filesystem::path reportFolder;
  std::chrono::milliseconds lockWait = kFileLockWait;  // for another import of the symbol
};

struct ImportResult {
  bool ok = false;
  std::string file;  // the file name as given
  std::string symbol;
  std::filesystem::path target;
  bool hadFile = false;  // the library held a file of the symbol before
  bool merged = false;
  int days = 0;                 // days imported
  int added = 0, replaced = 0;  // of a merge
  int daysInFile = 0;           // after the import
  int rows = 0;
  int rowsLeftOut = 0;
  std::vector<LeftOutRow> leftOut;  // every one
  std::filesystem::path report;     // the list of every row left out, when written
  std::vector<std::string> notes;
  bool decimalMarkOpen = false;  // refused until the decimal mark is given
  std::string error;             // names the file and the reason
};

// Imports one file into stockFolder: as the library file of options.symbol, or of each ticker
// of the file, or of its name's stem, in upper case; the library file of a symbol is found in
// any case. A ".txt" file already in the library layout is stored as it is, any other is
// converted. By default an existing library file is merged with (mergePriceLines); a merge whose
// days disagree with the file's, or a file whose days do not all read, is refused. The new file
// is written to a staging file of this run, read back day for day and only then renamed over the
// library file, under the lock of the symbol (one import of a symbol at a time). Staging files
// of killed runs are removed.
std::vector<ImportResult> importPriceFile(const std::filesystem::path& file, const std::filesystem::path& stockFolder,
                                          const ImportOptions& options = {});

// The parts of the import that the download's update shares.
// The days of a library file, every one of them; false with why when one of its lines does not
// read (a merge would lose it).
bool readLibraryLines(const std::filesystem::path& target, std::vector<PriceLine>& lines, std::string& why);
// How replaceByStaging ended.
enum class StagedReplace { Replaced, NotWritten, NotReadBack, NotRenamed };
// text written to a staging file of this run in folder (one an import removes when a killed run
// left it), read back day for day as lines and only then renamed over target; on any failure
// the staging file is removed and target is as it was. error: the write's reason, if any.
StagedReplace replaceByStaging(const std::filesystem::path& folder, const std::string& symbol,
                               const std::filesystem::path& target, std::string_view text,
                               const std::vector<PriceLine>& lines, std::string* error);
// The file whose lock every writer of a symbol's price file takes (import and download).
std::filesystem::path lockedName(const std::filesystem::path& folder, const std::string& symbol);

// What an import did, for the user: "SYM: N days imported ..." or the refusal, then the notes and
// the rows left out (the first few with line and reason, and where the list of all of them is),
// one line each, LF ends.
std::string importReportText(const ImportResult& result);

// The files a folder given to the import offers: its ".csv" and ".txt" files, by name.
std::vector<std::filesystem::path> importCandidates(const std::filesystem::path& folder);

}  // namespace zv
