// Price files the user already has (CSV of daily prices saved from web pages, spreadsheets or
// other tools) turned into library files in the layout the download writes.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/price_file.h"
#include "common/date.h"

namespace zv {

enum class PriceColumn { Date, Open, High, Low, Close, AdjClose, Volume };
inline constexpr int kPriceColumns = 7;

// How a price CSV is laid out, found from its header line and its whole text:
// - the separator: ",", ";" or TAB, whichever the header line holds most of (outside quotes);
// - the columns by their header names in any case and order: Date (or Timestamp, Time,
//   Datetime), Open, High, Low, Close (or Close/Last, Price), Adj Close, Volume (or Vol.); Date
//   and Close are needed, Open, High and Low all or none;
// - the decimal mark: the one the numbers show ("12,50", "1,275.5"), else "," with ";" and "."
//   otherwise;
// - day or month first in dates such as 5/11/2018: day first when a first number above 12
//   occurs anywhere, else month first (decided only when a second number above 12 occurs).
struct PriceCsvLayout {
  char separator = ',';
  char decimalMark = '.';
  std::array<int, kPriceColumns> at{-1, -1, -1, -1, -1, -1, -1};  // field index of each column, -1: absent
  int headerLine = 0;
  int headerFields = 0;
  DayMonthOrder dayMonthOrder = DayMonthOrder::MonthFirst;
  bool dayMonthOrderDecided = true;  // false: dates such as 5/11/2018 occur and none tells
  std::string error;                 // not empty: the text has no price columns
  int column(PriceColumn c) const { return at[static_cast<size_t>(c)]; }
};
PriceCsvLayout detectPriceCsvLayout(std::string_view csv);

struct LeftOutRow {
  int line = 0;
  std::string reason;
};

inline constexpr size_t kNamedLeftOutRows = 5;  // the rows left out that a report names

// The text of a price CSV in the library layout: the header
// "Date,Open,High,Low,Close,Volume,Adj Close", then one CR LF line per day, newest first, each
// number as the source has it. A file of a date and a close only gets open = high = low = close;
// a missing or empty volume is 0, a missing or empty (or "null") Adj Close an empty field. A row
// that does not read whole (a date or number that does not convert, a second row for a date,
// more fields than the header names) is left out, counted and, the first few, named with its
// line and reason. More than half of the rows left out refuses the whole text.
struct ConvertedPrices {
  bool ok = false;
  std::string text;
  std::vector<PriceDay> days;  // newest first, as written
  int rows = 0;                // data rows (blank lines aside)
  int rowsLeftOut = 0;
  std::vector<LeftOutRow> leftOut;  // the first kNamedLeftOutRows of them
  std::vector<std::string> notes;   // what the reading had to decide without proof
  bool libraryLayout = false;       // the text is already a price file of the library, rows newest first
  std::string error;                // when not ok: why
};
ConvertedPrices convertPriceCsv(std::string_view csv);

struct ImportResult {
  bool ok = false;
  std::string file;  // the file name as given
  std::string symbol;
  std::filesystem::path target;
  int days = 0;
  int rows = 0;
  int rowsLeftOut = 0;
  std::vector<LeftOutRow> leftOut;
  std::vector<std::string> notes;
  std::string error;  // names the file and the reason
};

// Imports one file as the library file of symbol (empty: the file name's stem in upper case)
// in stockFolder. A ".txt" file already in the library layout is stored as it is, any other is
// converted. An existing library file is replaced only after the new one has been written and
// read back day for day.
ImportResult importPriceFile(const std::filesystem::path& file, const std::filesystem::path& stockFolder,
                             std::string_view symbol = {});

// What an import did, for the user: "Imported SYM: N days" or the refusal, then the notes and
// the rows left out (the first few with line and reason), one line each, LF ends.
std::string importReportText(const ImportResult& result);

// The files a folder given to the import offers: its ".csv" and ".txt" files, by name.
std::vector<std::filesystem::path> importCandidates(const std::filesystem::path& folder);

}  // namespace zv
