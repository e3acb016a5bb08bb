/*
 * Turns the text of a price CSV into the library's own layout and stores it in the stock folder.
 * Reading runs in dependent stages: separator, records, columns, then decimal mark and day order,
 * since one row can be read only once the forms of the whole text are known. The rows are then
 * sorted, rid of repeated dates and written out. Refusals travel as an error string in the result,
 * left-out rows as a count with reasons. The import stages the new file and compares it with the
 * converted days before the target is replaced.
 */
#include "download/price_import.h"

#include <algorithm>
#include <optional>

#include "analysis/price_file.h"
#include "common/csv.h"
#include "common/number_parse.h"
#include "common/symbol.h"
#include "common/text.h"
#include "download/price_download.h"
#include "platform/file_system.h"

namespace zv {

namespace {

constexpr const char* kColumnNames[kPriceColumns] = {"Date", "Open", "High", "Low", "Close", "Adj Close", "Volume"};

// A header name without case, blanks and marks: "Adj. Close**" and "adj_close" are "adjclose".
std::string headerKey(std::string_view name) {
  std::string key;
  for (char c : name) {
    // Dropping "/" lets "Close/Last" match "closelast", and dropping "." lets "Vol." match "vol".
    if (c == ' ' || c == '\t' || c == '_' || c == '.' || c == '-' || c == '*' || c == '/' || c == '"') continue;
    key += lowerChar(c);
  }
  return key;
}

struct ColumnName {
  std::string_view key;
  PriceColumn column;
  int rank;  // of two names of one column, the lower rank wins ("Date" over "Time")
};
// Keys are compared with the result of headerKey, so a new one must be lower case without blanks
// or marks, or it never matches.
constexpr ColumnName kHeaderNames[] = {
    {"date", PriceColumn::Date, 0},         {"datetime", PriceColumn::Date, 1},
    {"timestamp", PriceColumn::Date, 2},    {"time", PriceColumn::Date, 3},
    {"open", PriceColumn::Open, 0},         {"high", PriceColumn::High, 0},
    {"low", PriceColumn::Low, 0},           {"close", PriceColumn::Close, 0},
    {"closelast", PriceColumn::Close, 1},   {"price", PriceColumn::Close, 2},
    {"adjclose", PriceColumn::AdjClose, 0}, {"adjustedclose", PriceColumn::AdjClose, 0},
    {"volume", PriceColumn::Volume, 0},     {"vol", PriceColumn::Volume, 1},
};

// The separator the header line holds most of outside quotes; "," when it holds none.
char separatorOf(std::string_view csv) {
  // With the byte order mark left on, a blank first line would not count as blank and would be
  // taken for the header.
  if (csv.substr(0, 3) == "\xEF\xBB\xBF") csv.remove_prefix(3);
  size_t from = 0;
  std::string_view line;
  while (from < csv.size()) {
    // Without a further line end the find gives npos, which min turns into the end of the text. CR
    // LF yields an extra empty line, skipped like other blank ones.
    const size_t end = std::min(csv.find_first_of("\r\n", from), csv.size());
    line = csv.substr(from, end - from);
    from = end + 1;
    if (!trimmed(line).empty()) break;
  }
  int counts[3] = {0, 0, 0};
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    // A doubled quote inside a quoted field flips the state twice and so leaves it as it was.
    // "Date;Open;Close" counts {0, 2, 0} and gives ";".
    if (!quoted) counts[0] += c == ',', counts[1] += c == ';', counts[2] += c == '\t';
  }
  const char separators[3] = {',', ';', '\t'};
  // max_element returns the first of equal counts, so a tie goes to the comma, then to the
  // semicolon.
  const int best = static_cast<int>(std::max_element(counts, counts + 3) - counts);
  return counts[best] > 0 ? separators[best] : ',';
}

bool isBlankRecord(const CsvRecord& r) {
  return std::all_of(r.fields.begin(), r.fields.end(), [](const std::string& f) { return trimmed(f).empty(); });
}

bool isNullText(std::string_view f) {
  f = trimmed(f);
  return f.empty() || equalsIgnoringCase(f, "null");
}

struct ReadCsv {
  PriceCsvLayout layout;
  CsvText csv;
  size_t firstRow = 0;             // the record after the header
  std::vector<std::string> names;  // each column's header name as the file writes it
};

void decideColumns(ReadCsv& r) {
  PriceCsvLayout& l = r.layout;
  size_t h = 0;
  while (h < r.csv.records.size() && isBlankRecord(r.csv.records[h])) ++h;
  if (h == r.csv.records.size()) {
    // An unclosed quote can swallow the whole text and leave no record, which deserves a better
    // message than an empty file.
    l.error = r.csv.unterminatedQuoteLine
                  ? "a quoted field on line " + std::to_string(*r.csv.unterminatedQuoteLine) + " never ends"
                  : "the file is empty";
    return;
  }
  const CsvRecord& header = r.csv.records[h];
  l.headerLine = header.line;
  l.headerFields = static_cast<int>(header.fields.size());
  r.firstRow = h + 1;
  r.names.assign(kPriceColumns, std::string());
  int rank[kPriceColumns];
  // 99 stands above every rank in kHeaderNames, so the first match of a column is taken.
  std::fill(std::begin(rank), std::end(rank), 99);
  for (size_t i = 0; i < header.fields.size(); ++i) {
    const std::string key = headerKey(header.fields[i]);
    for (const ColumnName& n : kHeaderNames) {
      const auto c = static_cast<size_t>(n.column);
      // The strict comparison keeps the first of two fields with equal rank. With "Price,Close",
      // Price is taken at rank 2 and then replaced by Close at rank 0.
      if (key == n.key && n.rank < rank[c]) {
        rank[c] = n.rank;
        l.at[c] = static_cast<int>(i);
        r.names[c] = std::string(trimmed(header.fields[i], " \t\""));
      }
    }
  }
  for (size_t c = 0; c < kPriceColumns; ++c)
    if (r.names[c].empty()) r.names[c] = kColumnNames[c];
  for (PriceColumn c : {PriceColumn::Date, PriceColumn::Close}) {
    if (l.column(c) < 0) {
      l.error = std::string("the header has no ") + kColumnNames[static_cast<int>(c)] + " column";
      return;
    }
  }
  // Each comparison adds 0 or 1. A sum of 1 or 2 is refused, as readRow tests only Open to decide
  // whether all three are there. With only Open present, the message names Low, the last one
  // missing.
  const int ohl =
      (l.column(PriceColumn::Open) >= 0) + (l.column(PriceColumn::High) >= 0) + (l.column(PriceColumn::Low) >= 0);
  if (ohl != 0 && ohl != 3) {
    for (PriceColumn c : {PriceColumn::Open, PriceColumn::High, PriceColumn::Low})
      if (l.column(c) < 0) l.error = std::string("the header has no ") + kColumnNames[static_cast<int>(c)] + " column";
  }
}

// Null stands both for a column the header lacks (-1) and for a row too short to reach it, so
// callers need one test for the two cases.
const std::string* fieldOf(const CsvRecord& record, int at) {
  return at >= 0 && static_cast<size_t>(at) < record.fields.size() ? &record.fields[static_cast<size_t>(at)] : nullptr;
}

// The decimal mark and the order of day and month, from every row.
void decideForms(ReadCsv& r) {
  PriceCsvLayout& l = r.layout;
  int shown[2] = {0, 0};  // "." and ","
  bool dayFirst = false, monthFirst = false, numericDates = false;
  for (size_t k = r.firstRow; k < r.csv.records.size(); ++k) {
    const CsvRecord& record = r.csv.records[k];
    for (PriceColumn c : {PriceColumn::Open, PriceColumn::High, PriceColumn::Low, PriceColumn::Close,
                          PriceColumn::AdjClose, PriceColumn::Volume})
      if (const std::string* f = fieldOf(record, l.column(c)))
        if (const auto mark = decimalMarkShown(*f)) ++shown[*mark == ','];
    if (const std::string* f = fieldOf(record, l.column(PriceColumn::Date)))
      if (const auto n = leadingDateNumbers(*f)) {
        numericDates = true;
        // 25/12/2018 proves day first and 12/25/2018 month first. One such row settles the order
        // for the whole file, and if both kinds occur, day first wins.
        dayFirst = dayFirst || n->first > 12;
        monthFirst = monthFirst || n->second > 12;
      }
  }
  // The numbers decide when they agree; else the convention of the separator.
  if (shown[0] > 0 && shown[1] == 0)
    l.decimalMark = '.';
  else if (shown[1] > 0 && shown[0] == 0)
    l.decimalMark = ',';
  else
    l.decimalMark = l.separator == ';' ? ',' : '.';
  l.dayMonthOrder = dayFirst ? DayMonthOrder::DayFirst : DayMonthOrder::MonthFirst;
  // Without numeric dates there is nothing to decide, so the order counts as decided and no note
  // is made.
  l.dayMonthOrderDecided = !numericDates || dayFirst || monthFirst;
}

// The order is fixed: parsing needs the separator, and decideForms needs the column positions and
// firstRow that decideColumns sets.
ReadCsv readPriceCsv(std::string_view csv) {
  ReadCsv r;
  r.layout.separator = separatorOf(csv);
  r.csv = parseCsv(csv, r.layout.separator);
  decideColumns(r);
  if (r.layout.error.empty()) decideForms(r);
  return r;
}

struct Row {
  PriceDay day;
  std::optional<double> adjClose;
  int line = 0;
};

std::string quotedText(std::string_view f) { return "\"" + std::string(trimmed(f)) + "\""; }

// One data row, or why it is left out.
std::optional<Row> readRow(const ReadCsv& r, const CsvRecord& record, std::string& why) {
  const PriceCsvLayout& l = r.layout;
  // Surplus fields pass only when blank, as from a trailing separator. One with text means the row
  // may have shifted: an unquoted 12,50 in a comma file splits into two fields, and later values
  // would land in the wrong columns.
  for (size_t i = static_cast<size_t>(l.headerFields); i < record.fields.size(); ++i) {
    if (!trimmed(record.fields[i]).empty()) {
      why = std::to_string(record.fields.size()) + " fields where the header names " + std::to_string(l.headerFields);
      return std::nullopt;
    }
  }
  // Messages use the header's own spelling, so that the user finds the column in the file.
  auto name = [&](PriceColumn c) -> const std::string& { return r.names[static_cast<size_t>(c)]; };
  Row row;
  row.line = record.line;
  const std::string* date = fieldOf(record, l.column(PriceColumn::Date));
  const auto parsed = date ? parseImportedDate(*date, l.dayMonthOrder) : std::nullopt;
  if (!parsed) {
    why = date && !trimmed(*date).empty() ? name(PriceColumn::Date) + " " + quotedText(*date) + " is not a date"
                                          : "no " + name(PriceColumn::Date);
    return std::nullopt;
  }
  row.day.date = *parsed;
  // Writes value only on success and why only on failure; the caller must return at once on false.
  // A number that converts but is not storable is refused like text that is no number.
  auto price = [&](PriceColumn c, double& value) {
    const std::string* f = fieldOf(record, l.column(c));
    const auto v = f ? parseWrittenDecimal(*f, l.decimalMark) : std::nullopt;
    if (v && isStorablePrice(*v)) {
      value = *v;
      return true;
    }
    why = !f || trimmed(*f).empty() ? "no " + name(c) : name(c) + " " + quotedText(*f) + " is not a price";
    return false;
  };
  // Close is read first because it stands in for the other three prices when the file has no Open,
  // High and Low.
  if (!price(PriceColumn::Close, row.day.close)) return std::nullopt;
  if (l.column(PriceColumn::Open) >= 0) {
    if (!price(PriceColumn::Open, row.day.open) || !price(PriceColumn::High, row.day.high) ||
        !price(PriceColumn::Low, row.day.low))
      return std::nullopt;
  } else {
    row.day.open = row.day.high = row.day.low = row.day.close;
  }
  if (const std::string* f = fieldOf(record, l.column(PriceColumn::Volume)); f && !trimmed(*f).empty()) {
    const auto v = parseWrittenWholeNumber(*f, l.decimalMark);
    if (!v || *v < 0 || *v > kMaxVolume) {
      why = name(PriceColumn::Volume) + " " + quotedText(*f) + " is not a whole number of shares";
      return std::nullopt;
    }
    row.day.volume = *v;
  }
  // "null" is tested before the price is read; otherwise it would cost the whole row, as any other
  // unreadable Adj Close does.
  if (const std::string* f = fieldOf(record, l.column(PriceColumn::AdjClose)); f && !isNullText(*f)) {
    double adj = 0;
    if (!price(PriceColumn::AdjClose, adj)) return std::nullopt;
    row.adjClose = adj;
  }
  return row;
}

// Counts and records together, so rowsLeftOut stays the full total after convertPriceCsv shortens
// the list.
void leaveOut(ConvertedPrices& out, int line, std::string reason) {
  ++out.rowsLeftOut;
  out.leftOut.push_back({line, std::move(reason)});
}

// Whether the text is a price file as the library writes it: the library's header, plain
// fields, ISO dates, newest first.
bool isLibraryLayout(std::string_view csv, const ReadCsv& r, const std::vector<Row>& rowsInFileOrder) {
  // Needs a layout without error: firstRow is then at least 1 and the record before it is the
  // header.
  const CsvRecord& header = r.csv.records[r.firstRow - 1];
  const std::vector<std::string> library = csvFields(kPriceFileHeader);
  if (r.layout.separator != ',' || csv.find('"') != std::string_view::npos || header.fields.size() < 6) return false;
  for (size_t i = 0; i < 6; ++i)  // the Adj Close of the library's header may be missing
    if (header.fields[i] != library[i]) return false;
  for (size_t k = r.firstRow; k < r.csv.records.size(); ++k) {
    const CsvRecord& record = r.csv.records[k];
    if (isBlankRecord(record)) continue;
    // A record without fields counts as blank, so fields[0] exists here. The length test turns
    // away dates with padding around them.
    if (record.fields[0].size() != 10 || !parseDate(record.fields[0])) return false;
  }
  // Strictly falling dates also rule out two rows for one day. This works only on rows still in
  // file order.
  for (size_t k = 1; k < rowsInFileOrder.size(); ++k)
    if (!(rowsInFileOrder[k].day.date < rowsInFileOrder[k - 1].day.date)) return false;
  return true;
}

}  // namespace

PriceCsvLayout detectPriceCsvLayout(std::string_view csv) { return readPriceCsv(csv).layout; }

// Each data row ends up either in days or in rowsLeftOut, which the refusal by share further down
// relies on. Text, days and ok are filled only when nothing was refused.
ConvertedPrices convertPriceCsv(std::string_view csv) {
  ConvertedPrices out;
  const ReadCsv r = readPriceCsv(csv);
  if (!r.layout.error.empty()) {
    out.error = r.layout.error;
    return out;
  }
  if (!r.layout.dayMonthOrderDecided)
    out.notes.push_back("dates read month first (M/D/YYYY): no date in the file has a day above 12 to tell");
  std::vector<Row> rows;
  for (size_t k = r.firstRow; k < r.csv.records.size(); ++k) {
    const CsvRecord& record = r.csv.records[k];
    if (isBlankRecord(record)) continue;
    ++out.rows;
    std::string why;
    if (auto row = readRow(r, record, why))
      rows.push_back(*row);
    else
      leaveOut(out, record.line, std::move(why));
  }
  // The unfinished rest counts as one row on both sides, however many lines it swallowed.
  if (r.csv.unterminatedQuoteLine) {
    ++out.rows;
    leaveOut(out, *r.csv.unterminatedQuoteLine, "a quoted field that never ends (the rest of the file)");
  }
  // Must come before the sort, which would make any file look newest first. An undecided day order
  // leaves a note and so rules the layout out too.
  const bool library = out.rowsLeftOut == 0 && out.notes.empty() && isLibraryLayout(csv, r, rows);
  // Newest first, whatever order the file had; of two rows for one date the first one stays.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.day.date > b.day.date; });
  std::vector<Row> kept;
  kept.reserve(rows.size());
  // After the sort equal dates are neighbours, so comparing with the last kept row finds every
  // repeat.
  for (const Row& row : rows) {
    if (!kept.empty() && kept.back().day.date == row.day.date) {
      leaveOut(
          out, row.line,
          "a second row for " + isoDate(row.day.date) + " (line " + std::to_string(kept.back().line) + " is kept)");
      continue;
    }
    kept.push_back(row);
  }
  // Repeated dates were added after the unreadable rows, so the list is put in line order before
  // it is cut to the first few.
  std::sort(out.leftOut.begin(), out.leftOut.end(),
            [](const LeftOutRow& a, const LeftOutRow& b) { return a.line < b.line; });
  if (out.leftOut.size() > kNamedLeftOutRows) out.leftOut.resize(kNamedLeftOutRows);
  if (kept.empty()) {
    out.error = "no line reads as a day of prices";
    return out;
  }
  // Exactly half still passes: 5 of 10 gives 10 > 10, which is false, while 6 of 10 gives 12 > 10
  // and refuses. Repeated dates count as left out here.
  if (out.rowsLeftOut * 2 > out.rows) {
    out.error = std::to_string(out.rowsLeftOut) + " of " + std::to_string(out.rows) + " rows do not read as days";
    return out;
  }
  std::vector<PriceLine> lines;
  lines.reserve(kept.size());
  out.days.reserve(kept.size());
  // Both lists come from the same rows in the same order; readsBackWhole later compares by index.
  for (const Row& row : kept) {
    lines.push_back({row.day, row.adjClose});
    out.days.push_back(row.day);
  }
  out.text = priceFileText(lines, {PriceDigits::Exact, CsvLineEnd::CrLf});
  out.libraryLayout = library;
  out.ok = true;
  return out;
}

namespace {

// The staged file holds the days written, as the library's reader sees them (the newest it keeps).
bool readsBackWhole(const std::filesystem::path& staged, const std::vector<PriceDay>& days) {
  PriceSeries check;
  if (!parseStockFile(check, staged.string())) return false;
  // A file longer than kMaxDays reads back shortened. As days runs newest first, its first
  // rowCount entries are the ones to compare.
  if (check.rowCount != std::min(static_cast<int>(days.size()), kMaxDays)) return false;
  for (int i = 0; i < check.rowCount; ++i) {
    const PriceDay& d = days[static_cast<size_t>(i)];
    // Prices are compared exactly, without tolerance, so a digit lost in writing or reading fails
    // the check.
    if (check.dates[i] != d.date || check.opens[i] != d.open || check.highs[i] != d.high || check.lows[i] != d.low ||
        check.closes[i] != d.close || static_cast<int64_t>(check.volumes[i]) != d.volume)
      return false;
  }
  return true;
}

// Changes ASCII letters only, whatever the locale, and leaves the bytes of other characters alone.
std::string upperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

ImportResult importPriceFile(const std::filesystem::path& file, const std::filesystem::path& stockFolder,
                             std::string_view symbol) {
  ImportResult result;
  result.file = file.filename().string();
  result.symbol = symbol.empty() ? upperCase(file.stem().string()) : std::string(symbol);
  const std::string& name = result.file;
  // The symbol becomes part of two paths below, and the optional path is dereferenced without a
  // test, so this check has to stay ahead of both.
  if (!isSafeSymbol(result.symbol)) {
    result.error = name + ": " + unsafeSymbolMessage(result.symbol);
    return result;
  }
  std::string text;
  if (!readWholeFile(file, text)) {
    result.error = name + ": the file cannot be read";
    return result;
  }
  ConvertedPrices converted = convertPriceCsv(text);
  // Copied before the test of ok, so that a refused file still reports its rows and reasons.
  result.rows = converted.rows;
  result.rowsLeftOut = converted.rowsLeftOut;
  result.leftOut = std::move(converted.leftOut);
  result.notes = std::move(converted.notes);
  result.target = *stockFilePathFor(stockFolder, result.symbol);
  const std::string targetName = result.target.filename().string();
  if (!converted.ok) {
    result.error = name + ": " + converted.error + "; " + targetName + " is unchanged";
    return result;
  }
  // Keeps the user's own bytes when nothing needs converting; the read-back check applies to them
  // as well.
  const bool asItIs = converted.libraryLayout && equalsIgnoringCase(file.extension().string(), ".txt");
  // Written beside the library file under a name the library does not list, read back, and
  // only then renamed over it.
  const std::filesystem::path staged = stockFolder / ("." + result.symbol + ".import");
  std::string error;
  if (!writeFileAtomic(staged, asItIs ? text : converted.text, &error)) {
    result.error = name + ": " + (error.empty() ? "the new price file could not be written" : error);
    return result;
  }
  const bool readBack = readsBackWhole(staged, converted.days);
  std::error_code ec;
  // Both names lie in the same folder, so the rename replaces an existing target in one step and
  // readers never meet a half-written file.
  if (readBack) std::filesystem::rename(staged, result.target, ec);
  if (!readBack || ec) {
    // This call overwrites ec, which is why the rename's result is tested first. A failure to
    // remove is ignored.
    std::filesystem::remove(staged, ec);
    result.error = name + ": the new price file did not read back; " + targetName + " is unchanged";
    return result;
  }
  result.days = static_cast<int>(converted.days.size());
  result.ok = true;
  return result;
}

std::string importReportText(const ImportResult& r) {
  std::string text = r.ok
                         ? "Imported " + r.symbol + ": " + std::to_string(r.days) + (r.days == 1 ? " day\n" : " days\n")
                         : r.error + "\n";
  for (const std::string& note : r.notes) text += "  " + note + "\n";
  if (r.rowsLeftOut > 0) {
    text += "  " + std::to_string(r.rowsLeftOut) + " of " + std::to_string(r.rows) + " rows left out:\n";
    for (const LeftOutRow& row : r.leftOut) text += "    line " + std::to_string(row.line) + ": " + row.reason + "\n";
    // With 8 rows left out and 5 named, the last line says "and 3 more".
    if (static_cast<size_t>(r.rowsLeftOut) > r.leftOut.size())
      text += "    and " + std::to_string(r.rowsLeftOut - static_cast<int>(r.leftOut.size())) + " more\n";
  }
  return text;
}

std::vector<std::filesystem::path> importCandidates(const std::filesystem::path& folder) {
  std::vector<std::string> names = listFolder(folder, ".csv");
  for (std::string& n : listFolder(folder, ".txt")) names.push_back(std::move(n));
  // The two listings are joined one after the other; sorting mixes both kinds into one order by
  // name, regardless of case.
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return lessIgnoringCase(a, b); });
  std::vector<std::filesystem::path> files;
  files.reserve(names.size());
  for (const std::string& n : names) files.push_back(folder / n);
  return files;
}

}  // namespace zv
