#include "analysis/price_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "common/number_parse.h"
#include "common/symbol.h"
#include "platform/file_system.h"

namespace zv {

namespace {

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
    const int year = static_cast<int>(byteAt(t, 0) * 1000 + byteAt(t, 1) * 100 + byteAt(t, 2) * 10 + byteAt(t, 3));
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
bool parseDayLine(const char* p, const char* end, const char* readEnd, DateCache& dates, PriceDay& row) {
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
  return parseInt64Field(c + 1, end, readEnd, ',', row.volume) != nullptr;
}

std::string_view fileNameWithoutExtension(std::string_view path) {
  size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(0, dot);
}

std::atomic<SkippedLinesReport> skippedLinesReport{nullptr};

// Takes the day lines of one file in the order they come and leaves the newest kMaxDays of them
// in the series, newest first. A file whose dates rise is kept in a ring of the latest days
// (its newest days come last) and turned round at the end.
class DayCollector {
 public:
  // Every slot is there while the file is read (the days are stored by index, with no check of
  // room per day); finish() cuts the series to the days kept, or a failure empties it. Once
  // warm this allocates nothing.
  explicit DayCollector(PriceSeries& series) : s_(series) {
    s_.resize(kMaxDays);
    s_.skippedLines = 0;
  }

  // One line without its line end; bytes up to readEnd may be looked at.
  void line(const char* p, const char* lineEnd, const char* readEnd) {
    if (p == lineEnd) return;  // an empty line is no day line, and nothing is wrong with it
    sawLine_ = true;
    if (!parseDayLine(p, lineEnd, readEnd, dates_, row_) || !plausible(row_)) {
      ++s_.skippedLines;
      return;
    }
    if (!orderKnown_ && rows_ > 0 && row_.date != s_.dates[0]) {
      rising_ = row_.date > s_.dates[0];
      orderKnown_ = true;
    }
    if (rows_ < kMaxDays) {
      put(rows_++, row_);
    } else {
      put(ring_, row_);
      ring_ = ring_ + 1 == kMaxDays ? 0 : ring_ + 1;
    }
  }
  void skipLine() {  // a line too long to be a day line
    sawLine_ = true;
    ++s_.skippedLines;
  }
  // Newest first and every day kept: the rest of the file is older than anything kept.
  bool full() const { return rows_ == kMaxDays && !rising_; }
  bool sawLine() const { return sawLine_; }
  int rows() const { return rows_; }

  // Puts the days newest first and sets the derived values; false when no day was kept.
  bool finish() {
    const int rows = rows_;
    s_.resize(rows);
    if (rows == 0) return false;
    if (rising_) {
      turnRound(s_.dates);
      turnRound(s_.opens);
      turnRound(s_.highs);
      turnRound(s_.lows);
      turnRound(s_.closes);
      turnRound(s_.volumes);
    }
    int dayIndex = 0;
    s_.highestHigh = highestValue(s_.highs.data(), rows, dayIndex);
    s_.lowestLow = lowestValue(s_.lows.data(), rows);
    s_.highestVolume = static_cast<int64_t>(highestValue(s_.volumes.data(), rows, dayIndex));
    s_.latestDate = s_.dates[0];
    s_.oldestDate = s_.dates[static_cast<size_t>(rows - 1)];
    computeAverageVolume(s_);
    return true;
  }

 private:
  // Prices are positive and finite (the number reader takes no infinity), volumes 0..kMaxVolume.
  static bool plausible(const PriceDay& r) {
    return r.open > 0 && r.high > 0 && r.low > 0 && r.close > 0 && r.volume >= 0 && r.volume <= kMaxVolume;
  }
  void put(int at, const PriceDay& r) {
    const auto i = static_cast<size_t>(at);
    s_.dates[i] = r.date;
    s_.opens[i] = r.open;
    s_.highs[i] = r.high;
    s_.lows[i] = r.low;
    s_.closes[i] = r.close;
    s_.volumes[i] = r.volume;
  }
  // Oldest-first days, the oldest at ring_, become newest first from index 0.
  template <typename T>
  void turnRound(std::vector<T>& v) const {
    std::rotate(v.begin(), v.begin() + ring_, v.end());
    std::reverse(v.begin(), v.end());
  }

  PriceSeries& s_;
  DateCache dates_;
  PriceDay row_{};
  int rows_ = 0;
  int ring_ = 0;  // with every slot taken: where the oldest kept day is, the next to go
  bool orderKnown_ = false;
  bool rising_ = false;
  bool sawLine_ = false;
};

// Feeds the lines of [p, end) to days; the last line is complete only when final. Returns where
// the unfinished last line starts (end when none is left or when days is full).
const char* feedLines(DayCollector& days, const char* p, const char* end, bool final) {
  while (p < end && !days.full()) {
    const void* nl = std::memchr(p, '\n', static_cast<size_t>(end - p));
    if (!nl && !final) return p;
    const char* lineEnd = nl ? static_cast<const char*>(nl) : end;
    const char* next = nl ? lineEnd + 1 : end;
    if (lineEnd > p && lineEnd[-1] == '\r') --lineEnd;
    days.line(p, lineEnd, end);
    p = next;
  }
  return end;
}

// What a read that kept no day says about the bytes it saw.
PriceFileProblem problemOfText(bool sawHeader, bool sawDayLine, bool sawNul) {
  if (sawNul) return PriceFileProblem::Binary;
  if (!sawHeader) return PriceFileProblem::Empty;
  return sawDayLine ? PriceFileProblem::NoDayLine : PriceFileProblem::HeaderOnly;
}

// An empty range has no pointer to search (memchr must not see null).
bool hasNul(const char* p, const char* end) {
  return p != end && std::memchr(p, '\0', static_cast<size_t>(end - p)) != nullptr;
}

void fail(PriceSeries& series, PriceFileProblem problem, int error = 0) {
  series.resize(0);
  series.problem = problem;
  series.systemError = error;
}

PriceFileProblem problemOfRead(ReadProblem p) {
  switch (p) {
    case ReadProblem::None:
      return PriceFileProblem::None;
    case ReadProblem::Missing:
      return PriceFileProblem::Missing;
    case ReadProblem::Folder:
      return PriceFileProblem::Folder;
    case ReadProblem::NotRegularFile:
      return PriceFileProblem::NotRegularFile;
    case ReadProblem::NoPermission:
      return PriceFileProblem::NoPermission;
    case ReadProblem::TooLarge:
    case ReadProblem::ReadError:
      return PriceFileProblem::ReadError;
  }
  return PriceFileProblem::ReadError;
}

// A file is read in pieces of this size at most; a line longer than one piece is no day line.
constexpr size_t kChunkBytes = size_t{1} << 20;

// Reads file into days through buffer, a piece at a time, until days is full or the file ends.
// Sets sawHeader and sawNul; false on a read error.
bool readDays(InputFile& file, std::string& buffer, size_t pieceBytes, DayCollector& days, bool& sawHeader,
              bool& sawNul) {
  // A usual file fits the first piece whole (one read, as a whole-file read would).
  const size_t chunk = std::min(pieceBytes, static_cast<size_t>(std::max<int64_t>(file.size(), 0)) + 1);
  // The buffer keeps its size between reads (no clearing and zero-filling); room is what this read uses.
  size_t room = chunk;
  if (buffer.size() < room) buffer.resize(room);
  size_t kept = 0;          // bytes of an unfinished line at the front of buffer
  bool discarding = false;  // inside a line too long to keep
  sawHeader = false;
  sawNul = false;
  for (;;) {
    if (kept == room) {
      if (room < pieceBytes) {
        room = std::min(pieceBytes, room * 2);
        if (buffer.size() < room) buffer.resize(room);
      } else {  // one line fills the whole piece: drop it up to its end
        kept = 0;
        if (!discarding && sawHeader) days.skipLine();
        discarding = true;
      }
    }
    const std::ptrdiff_t n = file.read(buffer.data() + kept, room - kept);
    if (n < 0) return false;
    const bool final = n == 0;
    const char* p = buffer.data();
    const char* end = p + kept + static_cast<size_t>(n);
    // Binary bytes matter only to say why nothing was kept.
    const char* fresh = p + kept;
    auto lookForNul = [&] {
      if (!sawNul && days.rows() == 0 && hasNul(fresh, end)) sawNul = true;
    };
    if (discarding || !sawHeader) {
      const void* nl = std::memchr(p, '\n', static_cast<size_t>(end - p));
      if (nl) {
        p = static_cast<const char*>(nl) + 1;
        discarding = false;
        sawHeader = true;
      } else if (final) {
        sawHeader = sawHeader || end > p;
        lookForNul();
        return true;
      } else {
        lookForNul();
        kept = static_cast<size_t>(end - p);
        if (discarding) kept = 0;
        continue;
      }
    }
    const char* rest = feedLines(days, p, end, final);
    lookForNul();
    if (final || days.full()) return true;
    kept = static_cast<size_t>(end - rest);
    std::memmove(buffer.data(), rest, kept);
  }
}

}  // namespace

bool parseStockText(PriceSeries& series, std::string_view text) {
  DayCollector days(series);
  const char* p = text.data();
  const char* const end = p + text.size();
  // Line 1 is the header, whatever it holds.
  const void* headerEnd = text.empty() ? nullptr : std::memchr(p, '\n', text.size());
  if (headerEnd) feedLines(days, static_cast<const char*>(headerEnd) + 1, end, true);
  if (days.finish()) {
    series.problem = PriceFileProblem::None;
    series.systemError = 0;
    return true;
  }
  fail(series, problemOfText(!text.empty(), days.sawLine(), hasNul(p, end)));
  return false;
}

bool parseStockFile(PriceSeries& series, const std::string& path, std::string& buffer) {
  return price_file_detail::parseStockFileInPieces(series, path, buffer, kChunkBytes);
}

bool price_file_detail::parseStockFileInPieces(PriceSeries& series, const std::string& path, std::string& buffer,
                                               size_t pieceBytes) {
  pieceBytes = std::max<size_t>(pieceBytes, 1);
  series.loadedFilePath.assign(path);
  series.stockSymbol.assign(fileNameWithoutExtension(path));
  InputFile file;
  if (ReadResult r = file.open(path); !r) {
    fail(series, problemOfRead(r.problem), r.error);
    return false;
  }
  DayCollector days(series);
  bool sawHeader = false, sawNul = false;
  if (!readDays(file, buffer, pieceBytes, days, sawHeader, sawNul)) {
    fail(series, PriceFileProblem::ReadError, file.error());
    return false;
  }
  const bool ok = days.finish();
  if (ok) {
    series.problem = PriceFileProblem::None;
    series.systemError = 0;
  } else {
    fail(series, problemOfText(sawHeader, days.sawLine(), sawNul));
  }
  if (series.skippedLines > 0)
    if (SkippedLinesReport report = skippedLinesReport.load(std::memory_order_relaxed))
      report(path, series.skippedLines);
  return ok;
}

bool parseStockFile(PriceSeries& series, const std::string& path) {
  thread_local std::string buffer;
  return parseStockFile(series, path, buffer);
}

std::string priceFileProblemText(const PriceSeries& series) {
  const std::string file = "the price file \"" + series.loadedFilePath + "\" ";
  switch (series.problem) {
    case PriceFileProblem::None:  // no read failed: the stock was not even looked for
    case PriceFileProblem::Missing:
      return "Data Not Downloaded Yet";
    case PriceFileProblem::Folder:
      return file + "is a folder, not a price file";
    case PriceFileProblem::NotRegularFile:
      return file + "is a FIFO, device or socket, not a price file";
    case PriceFileProblem::NoPermission:
    case PriceFileProblem::ReadError:
      return file + "cannot be read: " + std::strerror(series.systemError ? series.systemError : EIO);
    case PriceFileProblem::Empty:
      return file + "is empty";
    case PriceFileProblem::HeaderOnly:
      return file + "holds a header line but no day lines";
    case PriceFileProblem::Binary:
      return file + "holds binary data, not price lines";
    case PriceFileProblem::NoDayLine:
      return file + "holds no readable day line (" + std::to_string(series.skippedLines) + " lines skipped)";
  }
  return file + "cannot be read";
}

std::optional<std::filesystem::path> findPriceFile(const std::filesystem::path& folder, std::string_view symbol) {
  if (!isSafeSymbol(symbol)) return std::nullopt;
  return findIgnoringCase(folder, std::string(symbol) + ".txt");
}

void setSkippedLinesReport(SkippedLinesReport report) { skippedLinesReport.store(report); }

std::string stockNameFromPath(std::string_view path) { return std::string(fileNameWithoutExtension(path)); }

namespace {

// Field 4 of a day line, or 0 when the line has fewer than five fields or it does not convert.
double closeOfLine(const char* p, const char* end) {
  for (int field = 0; field < 4; ++field) {
    const void* comma = std::memchr(p, ',', static_cast<size_t>(end - p));
    if (!comma) return 0;
    p = static_cast<const char*>(comma) + 1;
  }
  double close = 0;
  return parseDecimalField(p, end, ',', close) ? close : 0;
}

// Field 0 of a day line, or Date{} when it does not convert.
Date dateOfLine(const char* p, const char* end) {
  const void* comma = std::memchr(p, ',', static_cast<size_t>(end - p));
  const char* fieldEnd = comma ? static_cast<const char*>(comma) : end;
  return parseDate(std::string_view(p, static_cast<size_t>(fieldEnd - p))).value_or(Date{});
}

}  // namespace

void readIndexRows(std::string_view text, std::vector<double>& closes, std::vector<Date>& dates) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const void* headerEnd = text.empty() ? nullptr : std::memchr(p, '\n', text.size());
  if (!headerEnd) return;
  p = static_cast<const char*>(headerEnd) + 1;
  // Every line is a row, even one that does not convert, so rows stay paired with days.
  for (size_t row = 0; p < end && row < closes.size(); ++row) {
    const void* nl = std::memchr(p, '\n', static_cast<size_t>(end - p));
    const char* lineEnd = nl ? static_cast<const char*>(nl) : end;
    const char* next = nl ? lineEnd + 1 : end;
    if (lineEnd > p && lineEnd[-1] == '\r') --lineEnd;
    closes[row] = closeOfLine(p, lineEnd);
    dates.push_back(dateOfLine(p, lineEnd));
    p = next;
  }
}

bool isStorablePrice(double price) { return price >= 1e-6 && price < 1e9; }

namespace {

void appendPrice(std::string& out, double price, PriceDigits digits) {
  if (digits == PriceDigits::Exact) {
    appendPlainDecimal(out, price);
    return;
  }
  int decimals = 2;
  if (price != 0) decimals = std::clamp(6 - static_cast<int>(std::floor(std::log10(std::fabs(price)))), 2, 10);
  appendPlainDecimal(out, price, decimals);
}

}  // namespace

// The fields are a date and numbers, which never need CSV quoting: the text is put down directly.
void appendPriceLine(std::string& out, const PriceLine& line, const PriceFileForm& form) {
  const PriceDay& d = line.day;
  appendIsoDate(out, d.date);
  for (double price : {d.open, d.high, d.low, d.close}) {
    out.push_back(',');
    appendPrice(out, price, form.digits);
  }
  out.push_back(',');
  appendWholeNumber(out, d.volume);
  out.push_back(',');
  if (line.adjClose) appendPrice(out, *line.adjClose, form.digits);
  out += form.lineEnd == CsvLineEnd::CrLf ? "\r\n" : "\n";
}

std::string priceFileText(std::span<const PriceLine> lines, const PriceFileForm& form) {
  std::string text;
  text.reserve(48 + lines.size() * 64);
  text += kPriceFileHeader;
  text += form.lineEnd == CsvLineEnd::CrLf ? "\r\n" : "\n";
  for (const PriceLine& line : lines) appendPriceLine(text, line, form);
  return text;
}

namespace {

bool closesDisagree(double a, double b) {
  return std::fabs(a - b) > std::max(0.011, 0.01 * std::max(std::fabs(a), std::fabs(b)));
}

}  // namespace

PriceMerge mergePriceLines(std::span<const PriceLine> fileLines, std::span<const PriceLine> brought) {
  PriceMerge m;
  m.lines.reserve(fileLines.size() + brought.size());
  size_t f = 0, b = 0;
  while (f < fileLines.size() || b < brought.size()) {
    if (b == brought.size() || (f < fileLines.size() && fileLines[f].day.date > brought[b].day.date)) {
      m.lines.push_back(fileLines[f++]);
      continue;
    }
    if (f < fileLines.size() && fileLines[f].day.date == brought[b].day.date) {
      ++m.replaced;
      if (closesDisagree(fileLines[f].day.close, brought[b].day.close) && m.disagreeing++ == 0) {
        m.newestDisagreeing = brought[b];
        m.newestDisagreeingWasClose = fileLines[f].day.close;
      }
      ++f;
    } else {
      ++m.added;
    }
    m.lines.push_back(brought[b++]);
  }
  return m;
}

}  // namespace zv
