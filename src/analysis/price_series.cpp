#include "analysis/price_series.h"

#include <cstring>

#include "common/number_parse.h"
#include "platform/file_system.h"

namespace zv {

namespace {

struct DayRow {
  Date date;
  double open, high, low, close;
  int32_t volume;
};

// Consecutive lines mostly fall in the same month: the serial of its first day is kept, so
// a yyyy-mm-dd date costs a few digit checks. Little-endian words only.
class DateCache {
 public:
  // p has at least eleven characters.
  bool isoDate(const char* p, Date& date) {
    using namespace number_detail;
    // "yyyy-mm-" as one word: digits become 0..9 and both dashes 0.
    const uint64_t t = load8(p) ^ 0x2D30302D30303030ull;
    const uint64_t nonDigit = nonDigitMask(t);
    const unsigned d0 = static_cast<unsigned char>(p[8] - '0'), d1 = static_cast<unsigned char>(p[9] - '0');
    if ((nonDigit | (t & 0xFF0000FF00000000ull)) != 0 || d0 > 9 || d1 > 9) return false;
    const int year = static_cast<int>(byteAt(t, 0) * 1000 + byteAt(t, 1) * 100 + byteAt(t, 2) * 10 +
                                      byteAt(t, 3));
    const int month = static_cast<int>(byteAt(t, 5) * 10 + byteAt(t, 6));
    const int day = static_cast<int>(d0 * 10 + d1);
    if (year != year_ || month != month_) {
      if (!isValidYmd(year, month, 1)) return false;
      year_ = year;
      month_ = month;
      first_ = dateFromYmd(year, month, 1).serial;
      length_ = 28;
      while (length_ < 31 && isValidYmd(year, month, length_ + 1)) ++length_;
    }
    if (day < 1 || day > length_) return false;
    date = Date{first_ + day - 1};
    return true;
  }

 private:
  int year_ = -1, month_ = -1, length_ = 0;
  int32_t first_ = 0;
};

// One day line without its line end: "date,open,high,low,close,volume[,...]". Bytes up to
// readEnd may be looked at ahead of the line's end.
bool parseDayLine(const char* p, const char* end, const char* readEnd, DateCache& dates,
                  DayRow& row) {
  const char* c;
  if (number_detail::kWordwise && end - p > 10 && p[10] == ',' && dates.isoDate(p, row.date)) {
    c = p + 10;
  } else {
    const void* comma = std::memchr(p, ',', static_cast<size_t>(end - p));
    if (!comma) return false;
    c = static_cast<const char*>(comma);
    auto date = parseDate(std::string_view(p, static_cast<size_t>(c - p)));
    if (!date) return false;
    row.date = *date;
  }
  // c is on the comma before each field.
  if (c == end || !(c = parseDecimalField(c + 1, end, readEnd, ',', row.open))) return false;
  if (c == end || !(c = parseDecimalField(c + 1, end, readEnd, ',', row.high))) return false;
  if (c == end || !(c = parseDecimalField(c + 1, end, readEnd, ',', row.low))) return false;
  if (c == end || !(c = parseDecimalField(c + 1, end, readEnd, ',', row.close))) return false;
  if (c == end) return false;
  return parseInt32Field(c + 1, end, readEnd, ',', row.volume) != nullptr;
}

std::string_view fileNameWithoutExtension(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(0, dot);
}

template <typename T>
double highestOf(const T* values, int count, int& dayIndex) {
  dayIndex = 0;
  if (count < 1) return 0;
  T best = values[0];
  for (int i = 1; i < count; ++i) {
    if (values[i] > best) {
      best = values[i];
      dayIndex = i;
    }
  }
  return static_cast<double>(best);
}

template <typename T>
double lowestOf(const T* values, int count) {
  if (count < 1) return 0;
  T best = values[0];
  for (int i = 1; i < count; ++i)
    if (values[i] < best) best = values[i];
  return static_cast<double>(best);
}

}  // namespace

bool parseStockText(PriceSeries& series, std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  // Line 1 is the header, whatever it holds.
  const void* headerEnd = text.empty() ? nullptr : std::memchr(p, '\n', text.size());
  if (!headerEnd) {
    series.rowCount = 0;
    return false;
  }
  p = static_cast<const char*>(headerEnd) + 1;
  int rows = 0;
  DayRow row;
  DateCache dates;
  while (p < end && rows < kMaxDays) {
    const void* nl = std::memchr(p, '\n', static_cast<size_t>(end - p));
    const char* lineEnd = nl ? static_cast<const char*>(nl) : end;
    const char* next = nl ? lineEnd + 1 : end;
    if (lineEnd > p && lineEnd[-1] == '\r') --lineEnd;
    // A line that does not convert is skipped; the rest of the file is still read.
    if (parseDayLine(p, lineEnd, end, dates, row)) {
      series.dates[rows] = row.date;
      series.opens[rows] = row.open;
      series.highs[rows] = row.high;
      series.lows[rows] = row.low;
      series.closes[rows] = row.close;
      series.volumes[rows] = row.volume;
      ++rows;
    }
    p = next;
  }
  series.rowCount = rows;
  if (rows == 0) return false;
  int dayIndex = 0;
  series.highestHigh = highestValue(series.highs.data(), rows, dayIndex);
  series.lowestLow = lowestValue(series.lows.data(), rows);
  series.highestVolume = static_cast<int32_t>(highestValue(series.volumes.data(), rows, dayIndex));
  series.latestDate = series.dates[0];
  series.oldestDate = series.dates[rows - 1];
  computeAverageVolume(series);
  return true;
}

bool parseStockFile(PriceSeries& series, const std::string& path, std::string& buffer) {
  series.loadedFilePath.assign(path);
  series.stockSymbol.assign(fileNameWithoutExtension(path));
  // A folder passes the existence test but cannot be read: it counts as missing.
  if (!fileExists(path) || !readWholeFile(path, buffer)) {
    series.rowCount = 0;
    return false;
  }
  return parseStockText(series, buffer);
}

bool parseStockFile(PriceSeries& series, const std::string& path) {
  thread_local std::string buffer;
  return parseStockFile(series, path, buffer);
}

std::string stockNameFromPath(std::string_view path) {
  return std::string(fileNameWithoutExtension(path));
}

double highestValue(const double* values, int count, int& dayIndex) {
  return highestOf(values, count, dayIndex);
}
double highestValue(const int32_t* values, int count, int& dayIndex) {
  return highestOf(values, count, dayIndex);
}
double lowestValue(const double* values, int count) { return lowestOf(values, count); }
double lowestValue(const int32_t* values, int count) { return lowestOf(values, count); }

void computeAverageVolume(PriceSeries& series) {
  // The oldest 139 days, divided by 138 however many were summed.
  int64_t sum = 0;
  const int oldest = series.rowCount - 1;
  for (int i = oldest; i >= 0 && i >= oldest - 138; --i) sum += series.volumes[i];
  series.averageVolume = static_cast<double>(sum) / 138.0;
}

}  // namespace zv
