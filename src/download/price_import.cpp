#include "download/price_import.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>
#include <unordered_map>

#include "analysis/price_file.h"
#include "common/csv.h"
#include "common/number_parse.h"
#include "common/symbol.h"
#include "common/text.h"
#include "common/text_forms.h"
#include "download/price_download.h"
#include "platform/file_lock.h"
#include "platform/file_system.h"

namespace zv {

namespace {

constexpr const char* kColumnNames[kPriceColumns] = {"Date",  "Open",      "High",   "Low",
                                                     "Close", "Adj Close", "Volume", "Ticker"};

// Upper-case letters of Latin-1 as UTF-8 ("Ö" is C3 96) to lower case, ASCII as lowerChar.
std::string lowerUtf8(std::string_view name) {
  std::string out(name);
  for (size_t i = 0; i < out.size(); ++i) {
    const auto b = static_cast<unsigned char>(out[i]);
    if (b == 0xC3 && i + 1 < out.size()) {
      const auto n = static_cast<unsigned char>(out[i + 1]);
      if (n >= 0x80 && n <= 0x9E && n != 0x97) out[i + 1] = static_cast<char>(n + 0x20);
      ++i;
    } else {
      out[i] = lowerChar(out[i]);
    }
  }
  return out;
}

// A header name without case, blanks and marks: "Adj. Close**", "<CLOSE>" and "adj_close" are
// "adjclose" and "close".
std::string headerKey(std::string_view name) {
  std::string key;
  for (char c : name) {
    if (c == ' ' || c == '\t' || c == '_' || c == '.' || c == '-' || c == '*' || c == '/' || c == '"' || c == '<' ||
        c == '>')
      continue;
    key += c;
  }
  return lowerUtf8(key);
}

struct ColumnName {
  std::string_view key;
  PriceColumn column;
  int rank;  // of two names of one column, the lower rank wins ("Date" over "Time")
};
// One row per word; the words of the spreadsheet exports of German, French, Spanish and Italian
// after the English ones.
constexpr ColumnName kHeaderNames[] = {
    {"date", PriceColumn::Date, 0},
    {"dtyyyymmdd", PriceColumn::Date, 0},
    {"datetime", PriceColumn::Date, 1},
    {"timestamp", PriceColumn::Date, 2},
    {"time", PriceColumn::Date, 3},
    {"open", PriceColumn::Open, 0},
    {"high", PriceColumn::High, 0},
    {"low", PriceColumn::Low, 0},
    {"close", PriceColumn::Close, 0},
    {"closelast", PriceColumn::Close, 1},
    {"price", PriceColumn::Close, 2},
    {"adjclose", PriceColumn::AdjClose, 0},
    {"adjustedclose", PriceColumn::AdjClose, 0},
    {"volume", PriceColumn::Volume, 0},
    {"vol", PriceColumn::Volume, 1},
    {"ticker", PriceColumn::Ticker, 0},
    {"symbol", PriceColumn::Ticker, 1},
    // German
    {"datum", PriceColumn::Date, 0},
    {"eröffnung", PriceColumn::Open, 0},
    {"eroeffnung", PriceColumn::Open, 0},
    {"eröffnungskurs", PriceColumn::Open, 0},
    {"erster", PriceColumn::Open, 1},
    {"hoch", PriceColumn::High, 0},
    {"tageshoch", PriceColumn::High, 0},
    {"tief", PriceColumn::Low, 0},
    {"tagestief", PriceColumn::Low, 0},
    {"schluss", PriceColumn::Close, 0},
    {"schluß", PriceColumn::Close, 0},
    {"schlusskurs", PriceColumn::Close, 0},
    {"letzter", PriceColumn::Close, 2},
    {"volumen", PriceColumn::Volume, 0},
    {"stücke", PriceColumn::Volume, 1},
    {"stuecke", PriceColumn::Volume, 1},
    // French
    {"ouverture", PriceColumn::Open, 0},
    {"plushaut", PriceColumn::High, 0},
    {"haut", PriceColumn::High, 1},
    {"plusbas", PriceColumn::Low, 0},
    {"bas", PriceColumn::Low, 1},
    {"clôture", PriceColumn::Close, 0},
    {"cloture", PriceColumn::Close, 0},
    {"dernier", PriceColumn::Close, 2},
    // Spanish ("volumen" as in German)
    {"fecha", PriceColumn::Date, 0},
    {"apertura", PriceColumn::Open, 0},
    {"máximo", PriceColumn::High, 0},
    {"maximo", PriceColumn::High, 0},
    {"mínimo", PriceColumn::Low, 0},
    {"minimo", PriceColumn::Low, 0},
    {"cierre", PriceColumn::Close, 0},
    {"último", PriceColumn::Close, 2},
    // Italian ("apertura", "minimo" as in Spanish)
    {"data", PriceColumn::Date, 0},
    {"massimo", PriceColumn::High, 0},
    {"chiusura", PriceColumn::Close, 0},
    {"ultimo", PriceColumn::Close, 2},
};

// Windows code page 1252 as UTF-8: its bytes 0x80..0x9F (those it leaves undefined as U+FFFD),
// every other byte above 0x7F the Latin-1 character of its value.
constexpr const char* kCp1252High[32] = {
    "\u20AC", "\uFFFD", "\u201A", "\u0192", "\u201E", "\u2026", "\u2020", "\u2021", "\u02C6", "\u2030", "\u0160",
    "\u2039", "\u0152", "\uFFFD", "\u017D", "\uFFFD", "\uFFFD", "\u2018", "\u2019", "\u201C", "\u201D", "\u2022",
    "\u2013", "\u2014", "\u02DC", "\u2122", "\u0161", "\u203A", "\u0153", "\uFFFD", "\u017E", "\u0178"};

bool isUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size() || (n == 2 && b < 0xC2)) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

std::string fromCp1252(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  for (char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else if (b < 0xA0) {
      out += kCp1252High[b - 0x80];
    } else {
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out;
}

// A line before the header that is no part of the table: blank, or a comment.
bool isPreamble(std::string_view line) {
  line = trimmed(line, " \t\r\"");
  return line.empty() || line.front() == '#';
}

// The separator the header line holds most of outside quotes; "," when it holds none.
char separatorOf(std::string_view csv) {
  if (csv.substr(0, 3) == "\xEF\xBB\xBF") csv.remove_prefix(3);
  size_t from = 0;
  std::string_view line;
  while (from < csv.size()) {
    const size_t end = std::min(csv.find_first_of("\r\n", from), csv.size());
    line = csv.substr(from, end - from);
    from = end + 1;
    if (!isPreamble(line)) break;
  }
  int counts[3] = {0, 0, 0};
  bool quoted = false;
  for (char c : line) {
    if (c == '"') quoted = !quoted;
    if (!quoted) counts[0] += c == ',', counts[1] += c == ';', counts[2] += c == '\t';
  }
  const char separators[3] = {',', ';', '\t'};
  const int best = static_cast<int>(std::max_element(counts, counts + 3) - counts);
  return counts[best] > 0 ? separators[best] : ',';
}

bool isBlankRecord(const CsvRecord& r) {
  return std::all_of(r.fields.begin(), r.fields.end(), [](const std::string& f) { return trimmed(f).empty(); });
}

bool isCommentRecord(const CsvRecord& r) { return !r.fields.empty() && trimmed(r.fields[0], " \t\"").starts_with('#'); }

bool isNullText(std::string_view f) {
  f = trimmed(f);
  return f.empty() || equalsIgnoringCase(f, "null");
}

// The text and what its header says. The records are read again for each pass over them, never
// held all at once: a file of many rows costs its text and its days, no more.
struct ReadCsv {
  std::string_view text;
  PriceCsvLayout layout;
  size_t firstRow = 0;             // the first data record, counted from 0
  std::vector<std::string> names;  // each column's header name as the file writes it
  bool libraryHeader = false;      // the header the library's files have
  size_t dataRecords = 0;          // counted by the pass over the dates
};

// Calls f(record) for each data record while it returns true; the line of a quoted field that
// never ends, if one does.
template <class F>
std::optional<int> forEachRow(const ReadCsv& r, F f) {
  CsvReader reader(r.text, r.layout.separator);
  CsvRecord record;
  for (size_t k = 0; reader.next(record); ++k)
    if (k >= r.firstRow && !f(record)) return std::nullopt;
  return reader.unterminatedQuoteLine();
}

// Null stands both for a column the header lacks (-1) and for a row too short to reach it, so
// callers need one test for the two cases.
const std::string* fieldOf(const CsvRecord& record, int at) {
  return at >= 0 && static_cast<size_t>(at) < record.fields.size() ? &record.fields[static_cast<size_t>(at)] : nullptr;
}

bool readsAsNumber(std::string_view f) {
  return parseWrittenDecimal(f, '.').has_value() || parseWrittenDecimal(f, ',').has_value();
}

bool isTimeText(std::string_view f) {
  f = trimmed(f);
  if (f.size() != 5 && f.size() != 8) return false;
  for (size_t i = 0; i < f.size(); ++i)
    if (i % 3 == 2 ? f[i] != ':' : static_cast<unsigned char>(f[i] - '0') > 9) return false;
  return true;
}

// A first line of no names that reads as a day: date[, time], open, high, low, close[, volume].
bool takeHeaderlessLayout(ReadCsv& r, const CsvRecord& first) {
  const size_t n = first.fields.size();
  if (n < 5 || n > 7) return false;
  if (!parseImportedDate(first.fields[0], DayMonthOrder::MonthFirst) &&
      !parseImportedDate(first.fields[0], DayMonthOrder::DayFirst))
    return false;
  const bool time = n == 7 || (n == 6 && isTimeText(first.fields[1]));
  const int open = time ? 2 : 1;
  for (int k = open; k < open + 4; ++k)
    if (!readsAsNumber(first.fields[static_cast<size_t>(k)])) return false;
  PriceCsvLayout& l = r.layout;
  l.at[static_cast<size_t>(PriceColumn::Date)] = 0;
  for (PriceColumn c : {PriceColumn::Open, PriceColumn::High, PriceColumn::Low, PriceColumn::Close})
    l.at[static_cast<size_t>(c)] = open + static_cast<int>(c) - static_cast<int>(PriceColumn::Open);
  const int volume = open + 4;
  if (static_cast<size_t>(volume) < n) l.at[static_cast<size_t>(PriceColumn::Volume)] = volume;
  l.headerLine = 0;
  return true;
}

void decideColumns(ReadCsv& r) {
  PriceCsvLayout& l = r.layout;
  CsvReader reader(r.text, l.separator);
  CsvRecord header;
  size_t h = 0;
  bool found = false;
  for (; reader.next(header); ++h)
    if (!isBlankRecord(header) && !isCommentRecord(header)) {
      found = true;
      break;
    }
  if (!found) {
    l.error = reader.unterminatedQuoteLine()
                  ? "a quoted field on line " + std::to_string(*reader.unterminatedQuoteLine()) + " never ends"
                  : "the file is empty";
    return;
  }
  l.headerLine = header.line;
  l.headerFields = static_cast<int>(header.fields.size());
  r.firstRow = h + 1;
  r.names.assign(kPriceColumns, std::string());
  int rank[kPriceColumns];
  std::fill(std::begin(rank), std::end(rank), 99);
  for (size_t i = 0; i < header.fields.size(); ++i) {
    const std::string key = headerKey(header.fields[i]);
    for (const ColumnName& n : kHeaderNames) {
      const auto c = static_cast<size_t>(n.column);
      if (key == n.key && n.rank < rank[c]) {
        rank[c] = n.rank;
        l.at[c] = static_cast<int>(i);
        r.names[c] = std::string(trimmed(header.fields[i], " \t\""));
      }
    }
  }
  if (l.column(PriceColumn::Date) < 0 && l.column(PriceColumn::Close) < 0 && takeHeaderlessLayout(r, header))
    r.firstRow = h;
  const std::vector<std::string> library = csvFields(kPriceFileHeader);
  r.libraryHeader = l.headerLine > 0 && header.fields.size() >= 6 &&
                    std::equal(library.begin(), library.begin() + 6, header.fields.begin());
  for (size_t c = 0; c < kPriceColumns; ++c)
    if (r.names[c].empty()) r.names[c] = kColumnNames[c];
  for (PriceColumn c : {PriceColumn::Date, PriceColumn::Close}) {
    if (l.column(c) < 0) {
      l.error = std::string("the header has no ") + kColumnNames[static_cast<int>(c)] + " column";
      return;
    }
  }
  const int ohl =
      (l.column(PriceColumn::Open) >= 0) + (l.column(PriceColumn::High) >= 0) + (l.column(PriceColumn::Low) >= 0);
  if (ohl != 0 && ohl != 3) {
    for (PriceColumn c : {PriceColumn::Open, PriceColumn::High, PriceColumn::Low})
      if (l.column(c) < 0) l.error = std::string("the header has no ") + kColumnNames[static_cast<int>(c)] + " column";
  }
}

// A number the file shows, for a message: its text and line.
struct Sample {
  int line = 0;
  std::string text;
  bool found() const { return line > 0; }
};

std::string quotedText(std::string_view f) { return "\"" + std::string(trimmed(f)) + "\""; }

// A whole number's digit groups show the decimal mark: "1.234" of shares is 1,234. With K, M
// or B after it the text may also be a fraction.
std::optional<char> decimalMarkOfVolume(std::string_view f) {
  if (auto mark = decimalMarkShown(f)) return mark;
  const std::string_view t = trimmed(f, " \t\"");
  const size_t at = t.find_first_of(".,");
  if (at == std::string_view::npos || at == 0) return std::nullopt;
  for (size_t i = 0; i < t.size(); ++i)
    if (i != at && static_cast<unsigned char>(t[i] - '0') > 9) return std::nullopt;
  return t[at] == '.' ? ',' : '.';
}

// The decimal mark from every number of the file: both marks shown, or none shown while some
// number reads either way, leave it open.
void decideDecimalMark(ReadCsv& r, const ConvertOptions& options) {
  PriceCsvLayout& l = r.layout;
  if (options.decimalMark) {
    l.decimalMark = *options.decimalMark;
    return;
  }
  l.decimalMark = '.';
  if (l.separator == ',') return;  // a field of "12,5" would be two fields
  Sample shown[2], open;           // "." and ","
  forEachRow(r, [&](const CsvRecord& record) {
    for (PriceColumn c : {PriceColumn::Open, PriceColumn::High, PriceColumn::Low, PriceColumn::Close,
                          PriceColumn::AdjClose, PriceColumn::Volume}) {
      const std::string* f = fieldOf(record, l.column(c));
      if (!f) continue;
      const auto mark = c == PriceColumn::Volume ? decimalMarkOfVolume(*f) : decimalMarkShown(*f);
      if (mark) {
        Sample& s = shown[*mark == ','];
        if (!s.found()) s = {record.line, std::string(trimmed(*f, " \t\""))};
      } else if (!open.found() && f->find_first_of(".,") != std::string::npos && readsAsNumber(*f)) {
        open = {record.line, std::string(trimmed(*f, " \t\""))};
      }
    }
    return !(shown[0].found() && shown[1].found());
  });
  if (shown[0].found() && shown[1].found()) {
    l.decimalMarkProblem = "the numbers show both decimal marks (\"" + shown[0].text + "\" on line " +
                           std::to_string(shown[0].line) + ", \"" + shown[1].text + "\" on line " +
                           std::to_string(shown[1].line) + ")";
  } else if (shown[0].found() || shown[1].found()) {
    l.decimalMark = shown[1].found() ? ',' : '.';
  } else if (open.found()) {
    const auto point = parseWrittenDecimal(open.text, '.'), comma = parseWrittenDecimal(open.text, ',');
    l.decimalMarkProblem = "no number tells the decimal mark: \"" + open.text + "\" on line " +
                           std::to_string(open.line) + " reads as " +
                           (point ? formatGeneral(*point) : std::string("nothing")) + " with \".\" and as " +
                           (comma ? formatGeneral(*comma) : std::string("nothing")) + " with \",\"";
  }
}

// The order of day and month, from every date.
void decideDayMonthOrder(ReadCsv& r) {
  PriceCsvLayout& l = r.layout;
  bool dayFirst = false, monthFirst = false, numericDates = false, dotted = false;
  r.dataRecords = 0;
  forEachRow(r, [&](const CsvRecord& record) {
    ++r.dataRecords;
    if (const std::string* f = fieldOf(record, l.column(PriceColumn::Date)))
      if (const auto n = leadingDateNumbers(*f)) {
        numericDates = true;
        dayFirst = dayFirst || n->first > 12;
        monthFirst = monthFirst || n->second > 12;
        // "04.01.2024": the locales that write dates with dots put the day first.
        dotted = dotted || trimmed(*f).find('.') != std::string_view::npos;
      }
    return true;
  });
  l.dayMonthOrder = dayFirst || (dotted && !monthFirst) ? DayMonthOrder::DayFirst : DayMonthOrder::MonthFirst;
  l.dayMonthOrderDecided = !numericDates || dayFirst || monthFirst || dotted;
}

ReadCsv readPriceCsv(std::string_view csv, const ConvertOptions& options) {
  ReadCsv r;
  r.text = csv;
  r.layout.separator = separatorOf(csv);
  decideColumns(r);
  if (!r.layout.error.empty()) return r;
  decideDecimalMark(r, options);
  decideDayMonthOrder(r);
  return r;
}

// Why a day cannot be: its High below its Low, or its Open or Close outside them.
std::string impossibleDay(const ReadCsv& r, const CsvRecord& record, const PriceDay& d) {
  auto shown = [&](PriceColumn c) {
    return r.names[static_cast<size_t>(c)] + " " + std::string(trimmed(*fieldOf(record, r.layout.column(c)), " \t\""));
  };
  if (d.high < d.low) return shown(PriceColumn::High) + " is below " + shown(PriceColumn::Low);
  for (PriceColumn c : {PriceColumn::Open, PriceColumn::Close}) {
    const double v = c == PriceColumn::Open ? d.open : d.close;
    if (v > d.high) return shown(c) + " lies above " + shown(PriceColumn::High);
    if (v < d.low) return shown(c) + " lies below " + shown(PriceColumn::Low);
  }
  return {};
}

// One data row, or why it is left out.
std::optional<PriceLine> readRow(const ReadCsv& r, const CsvRecord& record, const ConvertOptions& options,
                                 std::string& why) {
  const PriceCsvLayout& l = r.layout;
  for (size_t i = static_cast<size_t>(l.headerFields); i < record.fields.size(); ++i) {
    if (!trimmed(record.fields[i]).empty()) {
      why = std::to_string(record.fields.size()) + " fields where the header names " + std::to_string(l.headerFields);
      return std::nullopt;
    }
  }
  auto name = [&](PriceColumn c) -> const std::string& { return r.names[static_cast<size_t>(c)]; };
  // A row cut short (a line broken, a file that stops mid-line) would give its missing columns no
  // value, and a merge would put a volume of 0 over the library's; an empty field is a value.
  for (PriceColumn c : {PriceColumn::Date, PriceColumn::Open, PriceColumn::High, PriceColumn::Low, PriceColumn::Close,
                        PriceColumn::Volume, PriceColumn::AdjClose}) {
    if (l.column(c) >= static_cast<int>(record.fields.size())) {
      why = std::to_string(record.fields.size()) + " fields where the header names " + std::to_string(l.headerFields);
      return std::nullopt;
    }
  }
  PriceLine row;
  const std::string* date = fieldOf(record, l.column(PriceColumn::Date));
  const auto parsed = date ? parseImportedDate(*date, l.dayMonthOrder) : std::nullopt;
  if (!parsed) {
    why = date && !trimmed(*date).empty() ? name(PriceColumn::Date) + " " + quotedText(*date) + " is not a date"
                                          : "no " + name(PriceColumn::Date);
    return std::nullopt;
  }
  row.day.date = *parsed;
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
  if (!price(PriceColumn::Close, row.day.close)) return std::nullopt;
  if (l.column(PriceColumn::Open) >= 0) {
    if (!price(PriceColumn::Open, row.day.open) || !price(PriceColumn::High, row.day.high) ||
        !price(PriceColumn::Low, row.day.low))
      return std::nullopt;
    if (options.possibleDaysOnly && !(why = impossibleDay(r, record, row.day)).empty()) return std::nullopt;
  } else {
    row.day.open = row.day.high = row.day.low = row.day.close;
  }
  // An empty volume, or "-" as data sites write it for days without one, is 0.
  if (const std::string* f = fieldOf(record, l.column(PriceColumn::Volume));
      f && !trimmed(*f, " \t\"").empty() && trimmed(*f, " \t\"") != "-") {
    const auto v = parseWrittenWholeNumber(*f, l.decimalMark);
    if (!v || *v < 0 || *v > kMaxVolume) {
      why = name(PriceColumn::Volume) + " " + quotedText(*f) + " is not a whole number of shares";
      return std::nullopt;
    }
    row.day.volume = *v;
  }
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

// The days read, in file order, with the line of each: a price line and two numbers a row, so
// that a long file costs little more than its text.
struct Rows {
  std::vector<PriceLine> lines;
  std::vector<int> lineOf;
  std::vector<int> tickerOf;  // with a Ticker column
  bool isoDatesOnly = true;   // every data record's date written yyyy-mm-dd
};

// Puts the rows newest first, of two rows for one date the earlier line first, in place: a file
// in either order needs no more than a turn; any other is sorted through an index.
void putNewestFirst(std::vector<PriceLine>& lines, std::vector<int>& lineOf) {
  const size_t n = lines.size();
  auto newer = [&](size_t a, size_t b) {
    return lines[a].day.date != lines[b].day.date ? lines[a].day.date > lines[b].day.date : lineOf[a] < lineOf[b];
  };
  bool falling = true, rising = true;
  for (size_t i = 1; i < n && (falling || rising); ++i) {
    falling = falling && lines[i - 1].day.date > lines[i].day.date;
    rising = rising && lines[i - 1].day.date < lines[i].day.date;
  }
  if (falling) return;
  if (rising) {
    std::reverse(lines.begin(), lines.end());
    std::reverse(lineOf.begin(), lineOf.end());
    return;
  }
  std::vector<uint32_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = static_cast<uint32_t>(i);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return newer(a, b); });
  // Follows each cycle of the permutation: slot i takes the row order[i] names.
  constexpr uint32_t kDone = UINT32_MAX;
  for (size_t i = 0; i < n; ++i) {
    if (order[i] == kDone) continue;
    const PriceLine line = lines[i];
    const int at = lineOf[i];
    size_t j = i;
    while (order[j] != i) {
      const size_t k = order[j];
      lines[j] = lines[k];
      lineOf[j] = lineOf[k];
      order[j] = kDone;
      j = k;
    }
    lines[j] = line;
    lineOf[j] = at;
    order[j] = kDone;
  }
}

// The rows of one ticker (or of the whole file), newest first, turned into the library layout.
void finishStock(ConvertedPrices& out, std::vector<PriceLine> lines, std::vector<int> lineOf, bool libraryLayout,
                 const ConvertOptions& options) {
  const bool fallingInFile = std::adjacent_find(lines.begin(), lines.end(), [](const PriceLine& a, const PriceLine& b) {
                               return !(b.day.date < a.day.date);
                             }) == lines.end();
  putNewestFirst(lines, lineOf);
  // Of two rows for one date the first one stays.
  size_t kept = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (kept > 0 && lines[kept - 1].day.date == lines[i].day.date) {
      leaveOut(out, lineOf[i],
               "a second row for " + isoDate(lines[i].day.date) + " (line " + std::to_string(lineOf[kept - 1]) +
                   " is kept)");
      continue;
    }
    lines[kept] = lines[i];
    lineOf[kept] = lineOf[i];
    ++kept;
  }
  lines.resize(kept);
  std::vector<int>().swap(lineOf);
  std::sort(out.leftOut.begin(), out.leftOut.end(),
            [](const LeftOutRow& a, const LeftOutRow& b) { return a.line < b.line; });
  if (lines.empty()) {
    out.error = "no line reads as a day of prices";
    return;
  }
  if (out.rowsLeftOut * 2 > out.rows) {
    out.error = std::to_string(out.rowsLeftOut) + " of " + std::to_string(out.rows) + " rows do not read as days";
    return;
  }
  out.libraryLayout = libraryLayout && fallingInFile && out.rowsLeftOut == 0 && out.notes.empty();
  if (options.text) out.text = priceFileText(lines, {PriceDigits::Exact, CsvLineEnd::CrLf});
  out.lines = std::move(lines);
  out.ok = true;
}

// The room the rows need: one per record, though never more than a day line of 16 bytes each
// would fill (a text of blank lines reserves little).
size_t roomForRows(const ReadCsv& r) { return std::min(r.dataRecords, r.text.size() / 16 + 1); }

}  // namespace

PriceCsvLayout detectPriceCsvLayout(std::string_view csv, const ConvertOptions& options) {
  std::string converted;
  if (!isUtf8(csv)) {
    converted = fromCp1252(csv);
    csv = converted;
  }
  return readPriceCsv(csv, options).layout;
}

std::vector<ConvertedPrices> convertPriceCsvByTicker(std::string_view csv, const ConvertOptions& options) {
  std::string converted;
  if (!isUtf8(csv)) {
    converted = fromCp1252(csv);
    csv = converted;
  }
  const ReadCsv r = readPriceCsv(csv, options);
  if (!r.layout.error.empty() || !r.layout.decimalMarkProblem.empty()) {
    ConvertedPrices out;
    out.error = r.layout.error.empty() ? r.layout.decimalMarkProblem : r.layout.error;
    out.decimalMarkOpen = r.layout.error.empty();
    return {std::move(out)};
  }
  std::vector<std::string> notes;
  if (!r.layout.dayMonthOrderDecided)
    notes.push_back("dates read month first (M/D/YYYY): no date in the file has a day above 12 to tell");
  // One stock per ticker, in the order the tickers first occur.
  std::vector<ConvertedPrices> stocks(1);
  std::unordered_map<std::string, int> tickerAt;
  const int tickerColumn = r.layout.column(PriceColumn::Ticker);
  Rows rows;
  const size_t room = roomForRows(r);
  rows.lines.reserve(room);
  rows.lineOf.reserve(room);
  const std::optional<int> unterminated = forEachRow(r, [&](const CsvRecord& record) {
    if (isBlankRecord(record)) return true;
    int at = 0;
    if (tickerColumn >= 0) {
      const std::string* t = fieldOf(record, tickerColumn);
      const std::string ticker(t ? trimmed(*t, " \t\"") : std::string_view());
      const auto [it, added] = tickerAt.emplace(ticker, static_cast<int>(tickerAt.size()));
      if (added && it->second > 0) stocks.emplace_back();
      at = it->second;
      stocks[static_cast<size_t>(at)].ticker = ticker;
    }
    ConvertedPrices& out = stocks[static_cast<size_t>(at)];
    ++out.rows;
    rows.isoDatesOnly = rows.isoDatesOnly && record.fields[0].size() == 10 && parseDate(record.fields[0]);
    std::string why;
    if (auto row = readRow(r, record, options, why)) {
      rows.lines.push_back(*row);
      rows.lineOf.push_back(record.line);
      if (tickerColumn >= 0) rows.tickerOf.push_back(at);
    } else {
      leaveOut(out, record.line, std::move(why));
    }
    return true;
  });
  if (unterminated) {
    ConvertedPrices& last = stocks.back();
    ++last.rows;
    leaveOut(last, *unterminated, "a quoted field that never ends (the rest of the file)");
  }
  const bool libraryLayout = stocks.size() == 1 && r.libraryHeader && r.layout.separator == ',' && rows.isoDatesOnly &&
                             csv.find('"') == std::string_view::npos;
  for (ConvertedPrices& stock : stocks) stock.notes = notes;
  if (stocks.size() == 1) {
    finishStock(stocks[0], std::move(rows.lines), std::move(rows.lineOf), libraryLayout, options);
    return stocks;
  }
  for (size_t t = 0; t < stocks.size(); ++t) {
    std::vector<PriceLine> lines;
    std::vector<int> lineOf;
    for (size_t i = 0; i < rows.lines.size(); ++i)
      if (rows.tickerOf[i] == static_cast<int>(t)) {
        lines.push_back(rows.lines[i]);
        lineOf.push_back(rows.lineOf[i]);
      }
    finishStock(stocks[t], std::move(lines), std::move(lineOf), false, options);
  }
  return stocks;
}

ConvertedPrices convertPriceCsv(std::string_view csv, const ConvertOptions& options) {
  return std::move(convertPriceCsvByTicker(csv, options).front());
}

namespace {

// The staged file holds the days written, as the library's reader sees them (the newest it keeps).
bool readsBackWhole(const std::filesystem::path& staged, const std::vector<PriceLine>& lines) {
  PriceSeries check;
  if (!parseStockFile(check, staged.string())) return false;
  if (check.rowCount != std::min(static_cast<int>(lines.size()), kMaxDays)) return false;
  for (int i = 0; i < check.rowCount; ++i) {
    const PriceDay& d = lines[static_cast<size_t>(i)].day;
    if (check.dates[i] != d.date || check.opens[i] != d.open || check.highs[i] != d.high || check.lows[i] != d.low ||
        check.closes[i] != d.close || static_cast<int64_t>(check.volumes[i]) != d.volume)
      return false;
  }
  return true;
}

std::string grouped(int n) { return formatFixed(n, 0, true, false); }

std::string daysText(int n) { return grouped(n) + (n == 1 ? " day" : " days"); }

constexpr std::string_view kStagingMark = ".import";

// The staging file of one run: ".SYMBOL.import-<random>", a name the library does not list.
std::filesystem::path stagingPath(const std::filesystem::path& folder, const std::string& symbol) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  char tag[17];
  std::snprintf(tag, sizeof tag, "%016llx", static_cast<unsigned long long>(random()));
  return folder / ("." + symbol + std::string(kStagingMark) + "-" + tag);
}

}  // namespace

StagedReplace replaceByStaging(const std::filesystem::path& folder, const std::string& symbol,
                               const std::filesystem::path& target, std::string_view text,
                               const std::vector<PriceLine>& lines, std::string* error) {
  const std::filesystem::path staged = stagingPath(folder, symbol);
  std::error_code ec;
  StagedReplace outcome = StagedReplace::Replaced;
  if (!writeFileAtomic(staged, text, error))
    outcome = StagedReplace::NotWritten;
  else if (!readsBackWhole(staged, lines))
    outcome = StagedReplace::NotReadBack;
  else if (std::filesystem::rename(staged, target, ec); ec)
    outcome = StagedReplace::NotRenamed;
  if (outcome != StagedReplace::Replaced) std::filesystem::remove(staged, ec);
  return outcome;
}

// The lock of a symbol's imports: on its file name in upper case, whatever case the file has.
std::filesystem::path lockedName(const std::filesystem::path& folder, const std::string& symbol) {
  return folder / (symbol + ".txt");
}

namespace {

// A staging file whose symbol no import holds was left by a killed run.
void removeStaleStaging(const std::filesystem::path& folder) {
  if (!folderSweepDue(folder, "staging files")) return;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const size_t mark = name.rfind(kStagingMark);
    if (name.size() < 2 || name[0] != '.' || mark == std::string::npos || mark < 2) continue;
    // Only a staging name itself: "-" and its 16 hex digits, or nothing (an older run's). The
    // temporary file a live run writes its staging file through has more after them.
    const std::string_view rest = std::string_view(name).substr(mark + kStagingMark.size());
    const bool tagged =
        rest.size() == 17 && rest[0] == '-' && rest.find_first_not_of("0123456789abcdef", 1) == std::string_view::npos;
    if (!rest.empty() && !tagged) continue;
    const std::string symbol = name.substr(1, mark - 1);
    if (!isSafeSymbol(symbol)) continue;
    FileLock lock;
    if (!lock.acquire(lockedName(folder, symbol), nullptr, std::chrono::milliseconds(0))) continue;
    std::error_code removeError;
    if (it->is_regular_file(removeError)) std::filesystem::remove(it->path(), removeError);
  }
}

}  // namespace

// The days of the library file, every one of them, for a merge; false with why when one of its
// lines does not read (a merge would lose it).
bool readLibraryLines(const std::filesystem::path& target, std::vector<PriceLine>& lines, std::string& why) {
  std::string text;
  if (const ReadResult read = readWholeFile(target, text); !read) {
    why = "it " + readProblemText(read);
    return false;
  }
  ConvertOptions options;
  options.decimalMark = '.';
  options.possibleDaysOnly = false;  // the file's days are the user's, as they stand
  options.text = false;
  ConvertedPrices library = convertPriceCsv(text, options);
  if (!library.ok || library.rowsLeftOut > 0) {
    why = library.leftOut.empty() ? library.error
                                  : "its line " + std::to_string(library.leftOut[0].line) + " does not read (" +
                                        library.leftOut[0].reason + ")";
    return false;
  }
  lines = std::move(library.lines);
  return true;
}

namespace {

std::string leftOutReportText(const ImportResult& r) {
  std::string text = "Rows of " + r.file + " left out of " + r.symbol + ": " + std::to_string(r.rowsLeftOut) + " of " +
                     std::to_string(r.rows) + "\n";
  for (const LeftOutRow& row : r.leftOut) text += "line " + std::to_string(row.line) + ": " + row.reason + "\n";
  return text;
}

ImportResult importStock(ConvertedPrices converted, const std::string& file, const std::string& symbol,
                         const std::filesystem::path& stockFolder, const ImportOptions& options, bool asItIsAllowed,
                         std::string_view sourceText) {
  ImportResult result;
  result.file = file;
  result.symbol = symbol;
  result.rows = converted.rows;
  result.rowsLeftOut = converted.rowsLeftOut;
  result.leftOut = std::move(converted.leftOut);
  result.notes = std::move(converted.notes);
  result.decimalMarkOpen = converted.decimalMarkOpen;
  if (!isSafeSymbol(symbol)) {
    result.error = file + ": " + unsafeSymbolMessage(symbol);
    return result;
  }
  const std::filesystem::path found = *findPriceFile(stockFolder, symbol);
  result.target = found;
  const std::string targetName = found.filename().string();
  std::error_code ec;
  result.hadFile = std::filesystem::exists(found, ec);
  if (!converted.ok) {
    result.error =
        file + ": " + converted.error + "; " + (result.hadFile ? targetName + " is unchanged" : "nothing was written");
    return result;
  }
  FileLock lock;
  if (!lock.acquire(lockedName(stockFolder, symbol), nullptr, options.lockWait)) {
    result.error = file + ": another import of " + symbol + " is running; " +
                   (result.hadFile ? targetName + " is unchanged" : "nothing was written");
    return result;
  }
  // Under the lock the file is as the last import left it.
  result.hadFile = std::filesystem::exists(found, ec);
  const std::string unchanged = result.hadFile ? targetName + " is unchanged" : "nothing was written";
  std::vector<PriceLine> lines = std::move(converted.lines);
  result.days = static_cast<int>(lines.size());
  if (result.hadFile && !options.replace) {
    std::vector<PriceLine> library;
    std::string why;
    if (!readLibraryLines(found, library, why)) {
      result.error = file + ": " + targetName + " cannot be merged with: " + why + "; " + unchanged +
                     " (to replace it instead: import with --replace, or tick Replace in the import box)";
      return result;
    }
    PriceMerge merge = mergePriceLines(library, lines);
    if (merge.disagrees()) {
      const PriceLine& d = merge.newestDisagreeing;
      result.error = file + ": the imported closes differ from " + targetName + "'s on " +
                     std::to_string(merge.disagreeing) + " of " + std::to_string(merge.replaced) +
                     " days the two share, the newest " + isoDate(d.day.date) + " (" + formatGeneral(d.day.close) +
                     ", " + formatGeneral(merge.newestDisagreeingWasClose) + " in the file), as a history on " +
                     "another basis (split-adjusted or not) would; " + unchanged +
                     " (to replace it instead: import with --replace, or tick Replace in the import box)";
      return result;
    }
    result.merged = true;
    result.added = merge.added;
    result.replaced = merge.replaced;
    lines = std::move(merge.lines);
  }
  const bool asItIs = asItIsAllowed && !result.merged;
  std::string error;
  const StagedReplace replaced = replaceByStaging(
      stockFolder, symbol, found, asItIs ? sourceText : priceFileText(lines, {PriceDigits::Exact, CsvLineEnd::CrLf}),
      lines, &error);
  if (replaced == StagedReplace::NotWritten) {
    result.error = file + ": " + (error.empty() ? "the new price file could not be written" : error) + "; " + unchanged;
    return result;
  }
  if (replaced != StagedReplace::Replaced) {
    result.error = file + ": the new price file did not read back; " + unchanged;
    return result;
  }
  result.daysInFile = static_cast<int>(lines.size());
  result.ok = true;
  return result;
}

}  // namespace

std::vector<ImportResult> importPriceFile(const std::filesystem::path& file, const std::filesystem::path& stockFolder,
                                          const ImportOptions& options) {
  const std::string name = file.filename().string();
  auto refused = [&](std::string symbol, std::string why) {
    ImportResult r;
    r.file = name;
    r.symbol = std::move(symbol);
    r.error = name + ": " + std::move(why);
    return std::vector<ImportResult>{std::move(r)};
  };
  const std::string given = upperCase(options.symbol);
  if (!given.empty() && !isSafeSymbol(given)) return refused(given, unsafeSymbolMessage(given));
  std::string text;
  if (const ReadResult read = readWholeFile(file, text); !read)
    return refused(given, "the file " + readProblemText(read));
  removeStaleStaging(stockFolder);
  ConvertOptions convert;
  convert.decimalMark = options.decimalMark;
  convert.text = false;
  std::vector<ConvertedPrices> stocks = convertPriceCsvByTicker(text, convert);
  if (stocks.size() > 1 && !given.empty())
    return refused(given, "the file holds the prices of " + std::to_string(stocks.size()) +
                              " tickers, which name their files; a symbol is given only for a file of one stock");
  const bool asItIs =
      stocks.size() == 1 && stocks[0].libraryLayout && equalsIgnoringCase(file.extension().string(), ".txt");
  if (!asItIs) std::string().swap(text);  // the days hold all that is needed now
  std::vector<ImportResult> results;
  for (ConvertedPrices& stock : stocks) {
    const std::string symbol = !given.empty()          ? given
                               : !stock.ticker.empty() ? upperCase(stock.ticker)
                                                       : upperCase(file.stem().string());
    ImportResult& r =
        results.emplace_back(importStock(std::move(stock), name, symbol, stockFolder, options, asItIs, text));
    // The message names a few of the rows left out, the report every one, whether the file was
    // imported or refused.
    if (r.leftOut.size() > kNamedLeftOutRows && !options.reportFolder.empty() && isSafeSymbol(r.symbol)) {
      const std::filesystem::path report = options.reportFolder / ("import-left-out-" + r.symbol + ".txt");
      if (writeFileAtomic(report, leftOutReportText(r))) r.report = report;
    }
  }
  return results;
}

std::string importReportText(const ImportResult& r) {
  std::string text;
  if (r.ok) {
    text = r.symbol + ": " + daysText(r.days) + " imported";
    if (r.merged)
      text += " (" + grouped(r.added) + " new, " + grouped(r.replaced) + " replaced), " + daysText(r.daysInFile) +
              " in the file";
    else
      text += r.hadFile ? ", replacing the file" : " into a new file";
    if (r.daysInFile > kMaxDays) text += "; the program reads the newest " + grouped(kMaxDays);
    text += "\n";
  } else {
    text = r.error + "\n";
  }
  for (const std::string& note : r.notes) text += "  " + note + "\n";
  if (r.rowsLeftOut > 0) {
    text += "  " + std::to_string(r.rowsLeftOut) + " of " + std::to_string(r.rows) + " rows left out:\n";
    const size_t named = std::min(r.leftOut.size(), kNamedLeftOutRows);
    for (size_t i = 0; i < named; ++i)
      text += "    line " + std::to_string(r.leftOut[i].line) + ": " + r.leftOut[i].reason + "\n";
    if (static_cast<size_t>(r.rowsLeftOut) > named) {
      text += "    and " + std::to_string(r.rowsLeftOut - static_cast<int>(named)) + " more";
      text += r.report.empty() ? "\n" : " (every one in " + r.report.string() + ")\n";
    }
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
