#include "download/price_download.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "analysis/price_file.h"
#include "common/csv.h"
#include "common/symbol.h"
#include "download/price_import.h"
#include "platform/file_lock.h"
#include "platform/file_system.h"
#include "run/work_queue.h"
#include "settings/request_settings.h"
#include "watchlists/watch_list.h"

namespace zv {

namespace {

constexpr int kMinPieces = 12;  // about a header, ten days and the empty piece after the last LF
constexpr int kChartRetries = 2;
constexpr int kChartMarginDays = 1;          // the most any exchange's day lies off the UTC date
constexpr double kMaxGmtOffset = 18 * 3600;  // beyond any time zone

// Setting bit 0x20 turns an ASCII capital into its small letter, 'A' (0x41) into 'a' (0x61). The
// sizes are compared first because std::equal reads as many characters of b as a has.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return (x | 0x20) == (y | 0x20); });
}

using nlohmann::json;

// The number at index i of a JSON array, or nothing (missing, null, not a number).
std::optional<double> numberAt(const json* array, size_t i) {
  if (!array || !array->is_array() || i >= array->size()) return std::nullopt;
  const json& v = (*array)[i];
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

// The pointer leads into the parsed document and is good only as long as that lives. A value that
// is not an object gives null, as a missing name does.
const json* member(const json& object, const char* name) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

const json* firstOf(const json* array) {
  if (!array || !array->is_array() || array->empty()) return nullptr;
  return &(*array)[0];
}

// A reason from outside, fit for one line of a report: cut short, control characters blanked.
std::string reasonLine(std::string_view text) {
  // Counted in bytes before the dots are added, so a line is at most 163 long.
  constexpr size_t kMaxReason = 160;
  std::string line(text.substr(0, kMaxReason));
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  if (text.size() > kMaxReason) line += "...";
  return line;
}

// A text of the service that says something: a string with more than blanks in it.
std::optional<std::string> serviceText(const json* text) {
  if (!text || !text->is_string()) return std::nullopt;
  std::string line = reasonLine(text->get<std::string>());
  if (line.find_first_not_of(' ') == std::string::npos) return std::nullopt;
  return line;
}

// The service's reason, or when it gives none the error as it came, cut short.
std::string chartErrorText(const json& error) {
  if (auto d = serviceText(member(error, "description"))) return *d;
  if (auto c = serviceText(member(error, "code"))) return *c;
  return "the chart service reported an error without a reason: " + answerExcerpt(error.dump(), 80);
}

// The date of a row of the classic layout: its first field.
std::optional<Date> rowDate(std::string_view piece) { return parseDate(piece.substr(0, piece.find(','))); }

size_t fieldCount(std::string_view piece) {
  return static_cast<size_t>(std::count(piece.begin(), piece.end(), ',')) + 1;
}

}  // namespace

// Any value but "classic", an empty or misspelt one included, selects the chart service.
PriceSource priceSourceOf(const Config& config) {
  return equalsIgnoringCase(config.priceSource, "classic") ? PriceSource::Classic : PriceSource::Chart;
}

// The months go out counted from 0, January as 0, while days and years go out as they are.
std::string ConstructHistoryURL(const Config& config, std::string_view symbol, Date start, Date end) {
  const YearMonthDay s = ymdFromDate(start), e = ymdFromDate(end);
  std::string url = config.priceHistoryAddress;
  url += "table.csv?a=";
  appendWholeNumber(url, s.month - 1);
  url += "&b=";
  appendWholeNumber(url, s.day);
  url += "&c=";
  appendWholeNumber(url, s.year);
  url += "&d=";
  appendWholeNumber(url, e.month - 1);
  url += "&e=";
  appendWholeNumber(url, e.day);
  url += "&f=";
  appendWholeNumber(url, e.year);
  url += "&g=d&y=0&ignore=.csv&s=";
  url += percentEncode(symbol);
  return url;
}

std::string ConstructChartURL(const Config& config, std::string_view symbol, Date start, Date end, bool marginBefore) {
  std::string url = config.chartAddress;
  url += percentEncode(symbol);
  url += "?period1=";
  appendWholeNumber(url, unixSeconds(Date{start.serial - (marginBefore ? kChartMarginDays : 0)}));
  url += "&period2=";
  appendWholeNumber(url, unixSeconds(Date{end.serial + 1 + kChartMarginDays}));
  url += "&interval=1d&events=history&includeAdjustedClose=true";
  return url;
}

std::string requestAddressFor(const Config& config, std::string_view symbol, Date start, Date end) {
  return priceSourceOf(config) == PriceSource::Classic ? ConstructHistoryURL(config, symbol, start, end)
                                                       : ConstructChartURL(config, symbol, start, end);
}

std::string keptHistoryLines(std::string_view answer, int& pieceCount) {
  std::string kept;
  // The extra thirty-second leaves room for the CR that each kept line gains when the answer has
  // bare LFs.
  kept.reserve(answer.size() + answer.size() / 32);
  pieceCount = 0;
  size_t from = 0;
  while (true) {
    const size_t lf = answer.find('\n', from);
    std::string_view piece = answer.substr(from, lf == std::string_view::npos ? std::string_view::npos : lf - from);
    ++pieceCount;
    // Five commas make six fields. This drops blank lines and most other text, but the column
    // header passes too, so kept text alone does not prove there are prices.
    if (std::count(piece.begin(), piece.end(), ',') >= 5) {
      // (A service that ends its lines with CR LF must not leave "\r\r\n" lines.)
      while (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
      kept.append(piece);
      kept += "\r\n";
    }
    // Tested after the piece is counted, so the text behind the last LF counts even when empty:
    // "a\nb\n" has three pieces.
    if (lf == std::string_view::npos) break;
    from = lf + 1;
  }
  return kept;
}

ClassicRange classicAnswerInRange(std::string_view answer, Date start, Date end) {
  constexpr int kMarginDays = 1;  // as the chart source allows an exchange's day
  ClassicRange out;
  out.text.reserve(answer.size());
  bool headerSeen = false;
  size_t from = 0;
  while (from < answer.size()) {
    const size_t lf = answer.find('\n', from);
    const size_t next = lf == std::string_view::npos ? answer.size() : lf + 1;
    const std::string_view piece = answer.substr(from, next - from);
    from = next;
    if (fieldCount(piece) >= 6) {
      const bool header = !headerSeen;
      headerSeen = true;
      if (const auto date = header ? std::nullopt : rowDate(piece)) {
        if (date->serial < start.serial - kMarginDays || date->serial > end.serial + kMarginDays) {
          out.text.clear();
          out.error = kOutsideTheRange;
          return out;
        }
        if (*date < start || *date > end) continue;
      }
    }
    out.text.append(piece);
  }
  out.ok = true;
  return out;
}

std::string historyWholenessProblem(std::string_view answer) {
  if (!answer.empty() && answer.back() != '\n') return kCutShort;
  size_t headerFields = 0;
  int line = 0;
  for (size_t from = 0; from < answer.size();) {
    const size_t lf = answer.find('\n', from);
    std::string_view piece = answer.substr(from, lf - from);
    from = lf + 1;
    ++line;
    const size_t fields = fieldCount(piece);
    if (fields < 6) continue;
    if (headerFields == 0) {
      headerFields = fields;
    } else if (fields != headerFields) {
      return "the answer's line " + std::to_string(line) + " has " + std::to_string(fields) + " fields, its header " +
             std::to_string(headerFields);
    }
  }
  return {};
}

ChartConversion chartAnswerToHistory(std::string_view text, const ChartAsk& asked) {
  ChartConversion out;
  if (!jsonDepthWithin(text)) {
    out.error = "the answer is nested too deeply";
    return out;
  }
  const json doc = json::parse(text.begin(), text.end(), nullptr, false);
  const json* chart = doc.is_discarded() ? nullptr : member(doc, "chart");
  if (!chart || !chart->is_object()) {
    out.error = kNotAPriceHistory;
    return out;
  }
  if (const json* error = member(*chart, "error"); error && !error->is_null()) {
    out.error = chartErrorText(*error);
    return out;
  }
  const json* result = firstOf(member(*chart, "result"));
  if (!result || !result->is_object()) {
    out.error = kNotAPriceHistory;
    return out;
  }
  const json* meta = member(*result, "meta");
  const json* symbol = meta ? member(*meta, "symbol") : nullptr;
  if (!symbol || !symbol->is_string()) {
    out.error = kNotAPriceHistory;
    return out;
  }
  if (!equalsIgnoringCase(symbol->get_ref<const std::string&>(), asked.symbol)) {
    out.error = kAnotherSymbol;
    return out;
  }
  double gmtoffset = 0;
  if (const json* g = member(*meta, "gmtoffset"); g && !g->is_null()) {
    gmtoffset = g->is_number() ? g->get<double>() : HUGE_VAL;
    if (!(std::fabs(gmtoffset) <= kMaxGmtOffset)) {
      out.error = kNotAPriceHistory;
      return out;
    }
  }
  const auto named = [meta](const char* name) {
    const json* v = member(*meta, name);
    return v && v->is_string() ? v->get<std::string>() : std::string();
  };
  out.instrument = {named("longName"), named("shortName"), named("fullExchangeName"), named("exchangeName")};
  const json* timestamps = member(*result, "timestamp");
  const json* indicators = member(*result, "indicators");
  const json* quote = indicators ? firstOf(member(*indicators, "quote")) : nullptr;
  const json* adj = indicators ? firstOf(member(*indicators, "adjclose")) : nullptr;
  const json* adjclose = adj ? member(*adj, "adjclose") : nullptr;
  const json* opens = quote ? member(*quote, "open") : nullptr;
  const json* highs = quote ? member(*quote, "high") : nullptr;
  const json* lows = quote ? member(*quote, "low") : nullptr;
  const json* closes = quote ? member(*quote, "close") : nullptr;
  const json* volumes = quote ? member(*quote, "volume") : nullptr;

  struct Row {
    Date date;
    size_t index;
    double open, high, low, close, adjClose;
    long long volume;
  };
  std::vector<Row> rows;
  const size_t count = timestamps && timestamps->is_array() ? timestamps->size() : 0;
  rows.reserve(count);
  // Days of the margin around the range are expected and left out (the request's margin, and a
  // day more in an exchange's own dates); a day beyond it means the answer is not for the range.
  const double first = asked.start.serial - kUnixEpochSerial, last = asked.end.serial - kUnixEpochSerial;
  constexpr int kSlack = kChartMarginDays + 1;
  for (size_t i = 0; i < count; ++i) {
    const auto ts = numberAt(timestamps, i);
    if (!ts) continue;
    // The exchange's own date: its offset from UTC added before the day is taken.
    const double day = std::floor((*ts + gmtoffset) / kSecondsPerDay);
    if (!(day >= first - kSlack && day <= last + kSlack)) {
      out.error = kOutsideTheRange;
      return out;
    }
    if (day < first || day > last) continue;
    const auto o = numberAt(opens, i), h = numberAt(highs, i), l = numberAt(lows, i), c = numberAt(closes, i);
    const auto v = numberAt(volumes, i);
    if (!o || !h || !l || !c || !v) continue;
    if (!isStorablePrice(*o) || !isStorablePrice(*h) || !isStorablePrice(*l) || !isStorablePrice(*c)) continue;
    const Date date{static_cast<int32_t>(day) + kUnixEpochSerial};
    double adjusted = *c;
    if (adjclose) {
      const auto a = numberAt(adjclose, i);
      if (!a) continue;
      adjusted = *a;
    }
    // A volume no price file can hold leaves the day out, as such a price does.
    if (!(std::round(*v) <= static_cast<double>(kMaxVolume))) continue;
    const double vol = std::max(std::round(*v), 0.0);
    rows.push_back({date, i, *o, *h, *l, *c, adjusted, static_cast<long long>(vol)});
  }
  // Newest first; of two bars on one date (a live bar after the day's) the later one stays.
  std::sort(rows.begin(), rows.end(),
            [](const Row& a, const Row& b) { return a.date != b.date ? a.date > b.date : a.index > b.index; });
  std::vector<PriceLine> lines;
  lines.reserve(rows.size());
  for (size_t r = 0; r < rows.size(); ++r) {
    if (r > 0 && rows[r].date == rows[r - 1].date) continue;
    const Row& row = rows[r];
    lines.push_back({{row.date, row.open, row.high, row.low, row.close, row.volume}, row.adjClose});
  }
  out.text = priceFileText(lines, {PriceDigits::Service, CsvLineEnd::Lf});
  out.ok = true;
  return out;
}

std::string downloadSummary(const DownloadCounts& counts) {
  std::string text = "Fetched " + std::to_string(counts.fetched) + ", skipped " + std::to_string(counts.skipped) +
                     ", failed " + std::to_string(counts.failed);
  if (counts.doneBefore > 0) text += ", " + std::to_string(counts.doneBefore) + " done before";
  return text;
}

std::string fetchedInFullText(const std::vector<std::string>& symbols) {
  std::string text = "Fetched in full, their prices differ from the file's on the days both hold: ";
  for (size_t i = 0; i < symbols.size(); ++i) text += (i ? ", " : "") + symbols[i];
  return text;
}

std::string symbolReportLine(const SymbolReport& report) {
  std::string line(report.symbol);
  line += " (" + std::to_string(report.index + 1) + " of " + std::to_string(report.count) + ") ";
  switch (report.outcome) {
    case StockOutcome::Fetched:
      return line + "fetched";
    case StockOutcome::Skipped:
      return line + "skipped";
    case StockOutcome::Failed:
      break;
  }
  line += "failed";
  if (!report.reason.empty()) {
    line += ": ";
    line += report.reason;
  }
  return line;
}

Downloader::Downloader(const Config& config, HttpClient& http, EventLog* log, DownloaderOptions options)
    : config_(config), http_(http), log_(log), options_(std::move(options)) {
  // An injected clock has times of its own, which the program's pacers must not see.
  if (!options_.pacers && options_.now) ownPacers_ = std::make_unique<PacerRegistry>();
  pacers_ = options_.pacers ? options_.pacers : ownPacers_ ? ownPacers_.get() : &programPacers();
}

// The log is optional; without one the text is dropped.
void Downloader::logEvent(LogKind kind, std::string_view text) {
  if (log_) log_->logEvent(kind, text);
}

HttpResponse Downloader::fetch(const std::string& url, PriceSource source) {
  HttpRequest request = httpRequestFor(config_, url);
  const std::chrono::milliseconds limit = request.timeout;
  const auto pause = [this](std::chrono::milliseconds wait) {
    if (wait <= std::chrono::milliseconds(0)) return;
    if (options_.pause)
      options_.pause(wait);
    else
      std::this_thread::sleep_for(wait);
  };
  const auto now = [this] { return options_.now ? options_.now() : std::chrono::steady_clock::now(); };
  std::chrono::steady_clock::time_point deadline{};
  const auto left = [&] { return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now()); };
  // The services turn away clients that ask too often: every request keeps the host's pace.
  HostPacer& pacer = pacers_->forUrl(url);
  HttpResponse response;
  for (int attempt = 0;; ++attempt) {
    pause(pacer.reserve(config_.requestsPerSecond, now()));
    // The limit counts from the first request sent, not from the wait for the pace.
    if (attempt == 0) deadline = now() + limit;
    request.timeout = attempt == 0 ? limit : std::max(left(), std::chrono::milliseconds(1));
    response = http_.get(request);
    // The limit bounds the symbol, not each try: the time-out names the whole of it.
    if (response.timedOut) response.error = timeOutText(limit);
    const bool answered = response.error.empty();
    const bool turnedAway = answered && (response.status == 429 || response.status == 503);
    const bool busy = answered && (response.status == 429 || (response.status >= 500 && response.status < 600));
    std::chrono::milliseconds wait(1000 * (attempt + 1));
    if (turnedAway) {
      if (const auto asked = retryAfterWait(response.retryAfter); asked >= std::chrono::milliseconds(0)) wait = asked;
      // The wait is the host's: the next request, of this symbol or another, keeps it.
      pacer.turnedAway(wait, now());
    } else if (answered) {
      pacer.answered();
    }
    // A retry that could not get its answer within what is left is not sent.
    if (source == PriceSource::Classic || !busy || attempt == kChartRetries || left() <= wait) return response;
    if (!turnedAway) pause(wait);
  }
}

// Always returns Failed, so a caller can set the reason, log and leave in one statement. The log
// text is separate because it may say more than the user is shown.
StockOutcome Downloader::fail(std::string reason, LogKind kind, std::string_view logText) {
  failureReason = std::move(reason);
  logEvent(kind, logText);
  return StockOutcome::Failed;
}

bool Downloader::writeHistory(const std::filesystem::path& target, std::string_view answer) {
  int pieces = 0;
  kept_ = keptHistoryLines(answer, pieces);
  // (An error page of twelve lines or more must not replace a price history.)
  if (pieces < kMinPieces || !parseStockText(check_, kept_)) {
    fail(kNotAPriceHistory, LogKind::Information, answer);
    return false;
  }
  if (std::string problem = historyWholenessProblem(answer); !problem.empty()) {
    const std::string_view end = answer.substr(answer.size() - std::min<size_t>(answer.size(), 200));
    fail(problem, LogKind::Error, problem + "; its last bytes: " + answerExcerpt(end));
    return false;
  }
  std::string error;
  if (!writeFileAtomic(target, kept_, &error)) {
    if (error.empty()) error = "The price file " + target.string() + " could not be written";
    fail(error, LogKind::Error, error);
    return false;
  }
  return true;
}

namespace {

// The prices of a day as a price file of the service's digits holds them: the same text is the
// same day, whatever rounding the doubles went through.
bool samePrices(const PriceLine& a, const PriceLine& b) {
  PriceLine x = a, y = b;
  x.day.volume = y.day.volume = 0;
  std::string tx, ty;
  appendPriceLine(tx, x, {PriceDigits::Service, CsvLineEnd::Lf});
  appendPriceLine(ty, y, {PriceDigits::Service, CsvLineEnd::Lf});
  return tx == ty;
}

// The days of an answer's text as the price file of a full download holds them (its digits, not
// the service's doubles), so that what is merged reads back as written.
std::vector<PriceLine> daysAsWritten(std::string_view text) {
  ConvertOptions options;
  options.decimalMark = '.';
  options.possibleDaysOnly = false;
  options.text = false;
  ConvertedPrices converted = convertPriceCsv(text, options);
  if (!converted.ok) return {};
  return std::move(converted.lines);
}

const PriceLine* lineOfDate(const std::vector<PriceLine>& lines, Date date) {
  // Newest first: the dates fall.
  auto it =
      std::lower_bound(lines.begin(), lines.end(), date, [](const PriceLine& l, Date d) { return l.day.date > d; });
  return it != lines.end() && it->day.date == date ? &*it : nullptr;
}

}  // namespace

bool Downloader::fetchChart(const std::string& symbol, Date from, Date to, ChartConversion& out, bool marginBefore) {
  const std::string url = ConstructChartURL(config_, symbol, from, to, marginBefore);
  const HttpResponse response = fetch(url, PriceSource::Chart);
  const ChartAsk asked{symbol, from, to};
  if (!response.ok()) {
    std::string reason = response.failureText();
    // The service says why in the body of an error status ("No data found").
    if (!response.body.empty())
      if (const ChartConversion c = chartAnswerToHistory(response.body, asked); !c.ok && c.error != kNotAPriceHistory)
        reason += " (" + c.error + ")";
    fail(reason, LogKind::Error, symbol + ": " + reason + " from " + url);
    return false;
  }
  out = chartAnswerToHistory(response.body, asked);
  if (!out.ok) {
    fail(out.error, LogKind::Error, symbol + ": " + out.error);
    return false;
  }
  return true;
}

StockOutcome Downloader::fullDownload(const std::string& symbol, const std::filesystem::path& target, Date start,
                                      Date end) {
  std::string text;
  std::optional<ChartInstrument> instrument;
  if (priceSourceOf(config_) == PriceSource::Classic) {
    const std::string url = ConstructHistoryURL(config_, symbol, start, end);
    const HttpResponse response = fetch(url, PriceSource::Classic);
    if (!response.ok()) {
      const std::string reason = response.failureText();
      return fail(reason, LogKind::Error, symbol + ": " + reason + " from " + url);
    }
    ClassicRange inRange = classicAnswerInRange(response.body, start, end);
    if (!inRange.ok) return fail(inRange.error, LogKind::Error, symbol + ": " + inRange.error);
    text = std::move(inRange.text);
  } else {
    ChartConversion converted;
    if (!fetchChart(symbol, start, end, converted)) return StockOutcome::Failed;
    text = std::move(converted.text);
    instrument = std::move(converted.instrument);
  }
  // One writer of a symbol's file at a time: an import of it waits for this one.
  FileLock lock;
  std::string error;
  if (!lock.acquire(lockedName(config_.stockFilePath, symbol), &error)) return fail(error, LogKind::Error, error);
  if (!writeHistory(target, text)) return StockOutcome::Failed;
  instrument_ = std::move(instrument);
  return StockOutcome::Fetched;
}

std::optional<StockOutcome> Downloader::updateDownload(const std::string& symbol, const std::filesystem::path& target,
                                                       Date start, Date end) {
  std::vector<PriceLine> file;
  std::string why;
  if (!fileExists(target) || !readLibraryLines(target, file, why) || file.empty()) return std::nullopt;
  const Date newest = file.front().day.date;
  // A file older than the range, or one that reaches past it, is the whole range's to replace.
  if (newest < start || newest > end) return std::nullopt;
  ChartConversion answer;
  // The day before the shared one is not asked for: where an exchange's day begins before
  // midnight UTC its shared day is missed, and the gap below asks for it.
  if (!fetchChart(symbol, newest, end, answer, false)) return StockOutcome::Failed;
  std::vector<PriceLine> brought = daysAsWritten(answer.text);
  // An answer that begins after the file's newest day leaves a gap, asked for on its own.
  if (!brought.empty() && brought.back().day.date > newest) {
    ChartConversion gap;
    if (!fetchChart(symbol, newest, Date{brought.back().day.date.serial - 1}, gap)) return StockOutcome::Failed;
    const std::vector<PriceLine> gapDays = daysAsWritten(gap.text);
    brought.insert(brought.end(), gapDays.begin(), gapDays.end());
  }
  FileLock lock;
  std::string error;
  if (!lock.acquire(lockedName(config_.stockFilePath, symbol), &error)) return fail(error, LogKind::Error, error);
  // Under the lock the file is as the last writer left it.
  if (!readLibraryLines(target, file, why) || file.empty()) return std::nullopt;
  // The days both hold must agree, else the file's history is not the service's any more (a
  // split, a correction) and only the whole range makes it so again.
  bool shared = false;
  for (const PriceLine& line : brought) {
    const PriceLine* had = lineOfDate(file, line.day.date);
    if (!had) continue;
    shared = true;
    if (!samePrices(*had, line)) {
      refetched_ = true;
      return std::nullopt;
    }
  }
  if (!shared) return std::nullopt;
  PriceMerge merge = mergePriceLines(file, brought);
  const std::string text = priceFileText(merge.lines, {PriceDigits::Service, CsvLineEnd::CrLf});
  const StagedReplace replaced = replaceByStaging(config_.stockFilePath, symbol, target, text, merge.lines, &error);
  if (replaced == StagedReplace::NotRenamed) error = "The price file " + target.string() + " could not be replaced";
  if (replaced != StagedReplace::Replaced) {
    if (error.empty()) error = "The price file " + target.string() + " could not be written";
    return fail(error, LogKind::Error, error);
  }
  instrument_ = std::move(answer.instrument);
  return StockOutcome::Fetched;
}

StockOutcome Downloader::downloadStockOutcome(const std::string& symbol, Date start, Date end, bool skipExisting) {
  failureReason.clear();
  instrument_.reset();
  refetched_ = false;
  if (!isSafeSymbol(symbol)) {
    const std::string message = unsafeSymbolMessage(symbol);
    return fail(message, LogKind::Error, message);
  }
  if (config_.stockFilePath.empty())
    return fail("no stock-file folder is set", LogKind::Error, "No stock-file folder is set");
  const std::filesystem::path target = priceFileOf(symbol);
  if (skipExisting && fileExists(target)) return StockOutcome::Skipped;
  std::optional<StockOutcome> outcome;
  if (options_.update && priceSourceOf(config_) == PriceSource::Chart)
    outcome = updateDownload(symbol, target, start, end);
  if (!outcome) outcome = fullDownload(symbol, target, start, end);
  if (*outcome == StockOutcome::Fetched && instrument_ && options_.onInstrument)
    options_.onInstrument(symbol, *instrument_);
  return *outcome;
}

std::filesystem::path Downloader::priceFileOf(const std::string& symbol) const {
  // A file the library holds in other letter case is the one refreshed, not joined by a second.
  if (!folderIndex_) return *findPriceFile(config_.stockFilePath, symbol);
  std::filesystem::path exact = std::filesystem::path(config_.stockFilePath) / (symbol + ".txt");
  if (fileExists(exact)) return exact;
  std::string name = symbol + ".txt";
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto it = folderIndex_->find(name);
  return it == folderIndex_->end() ? exact : it->second;
}

bool Downloader::DownloadStock(const std::string& symbol, Date start, Date end, bool skipExisting) {
  // A skipped symbol counts as success here; downloadStockOutcome tells the two apart.
  return downloadStockOutcome(symbol, start, end, skipExisting) != StockOutcome::Failed;
}

std::filesystem::path downloadProgressPath(const std::filesystem::path& watchList) {
  return watchList.parent_path() / ("." + watchList.filename().string() + ".download");
}

namespace {

constexpr std::string_view kProgressHeader = "Zorvanes download progress 1";

std::string progressHeader(Date start, Date end, bool skipExisting, bool update) {
  return std::string(kProgressHeader) + "\nrange " + isoDate(start) + " " + isoDate(end) + "\nskip " +
         (skipExisting ? "1" : "0") + "\nupdate " + (update ? "1" : "0") + "\n";
}

// The progress file of a run: its header written whole, then one line per symbol done, each
// flushed as it comes, so a run killed at any moment leaves every line but perhaps a torn last
// one (which a reader ignores).
class ProgressFile {
 public:
  bool open(const std::filesystem::path& path, const std::string& header, bool append) {
    if (!append && !writeFileAtomic(path, header)) return false;
    file_ = std::fopen(path.c_str(), "ab");
    return file_ != nullptr;
  }
  ~ProgressFile() {
    if (file_) std::fclose(file_);
  }
  void done(const std::string& symbol) {
    if (!file_) return;
    const std::string line = "done " + symbol + "\n";
    std::fwrite(line.data(), 1, line.size(), file_);
    std::fflush(file_);
  }
  void close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
  }

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace

std::optional<DownloadProgress> readDownloadProgress(const std::filesystem::path& watchList) {
  std::string text;
  if (!readWholeFile(downloadProgressPath(watchList), text)) return std::nullopt;
  DownloadProgress progress;
  bool header = false, range = false;
  size_t from = 0;
  while (from < text.size()) {
    const size_t lf = text.find('\n', from);
    if (lf == std::string::npos) break;  // a line torn by a kill
    const std::string_view line = std::string_view(text).substr(from, lf - from);
    from = lf + 1;
    if (!header) {
      if (line != kProgressHeader) return std::nullopt;
      header = true;
    } else if (line.rfind("range ", 0) == 0 && line.size() == 27) {
      const auto s = parseIsoDate(line.substr(6, 10)), e = parseIsoDate(line.substr(17, 10));
      if (!s || !e) return std::nullopt;
      progress.start = *s;
      progress.end = *e;
      range = true;
    } else if (line.rfind("skip ", 0) == 0) {
      progress.skipExisting = line.substr(5) == "1";
    } else if (line.rfind("update ", 0) == 0) {
      progress.update = line.substr(7) == "1";
    } else if (line.rfind("done ", 0) == 0) {
      progress.done.emplace(line.substr(5));
    }
  }
  if (!range) return std::nullopt;
  return progress;
}

std::shared_ptr<const Downloader::FolderIndex> Downloader::indexFolder(const std::filesystem::path& folder) {
  // Of several spellings of a name the first by byte order, as findPriceFile takes.
  auto index = std::make_shared<FolderIndex>();
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), last; !ec && it != last; it.increment(ec)) {
    std::string name = it->path().filename().string();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto [at, added] = index->emplace(std::move(name), it->path());
    if (!added && it->path() < at->second) at->second = it->path();
  }
  return index;
}

bool Downloader::DownloadWatchList(const std::filesystem::path& watchList, Date start, Date end, bool skipExisting) {
  downloadLog.clear();
  counts = {};
  symbolCount = 0;
  cancelled = false;
  fetchedInFull.clear();
  const auto symbols = readWatchList(watchList);
  if (!symbols) {
    logEvent(LogKind::Error, "The watch list " + watchList.string() + " could not be read");
    return false;
  }
  const int count = static_cast<int>(symbols->size());
  symbolCount = count;
  folderIndex_ = indexFolder(config_.stockFilePath);

  // What an interrupted run of the same list, range and flags has done is not asked again.
  std::vector<char> doneBefore(symbols->size(), 0);
  const std::filesystem::path progressPath = downloadProgressPath(watchList);
  bool goOn = false;
  if (options_.resume) {
    if (const auto progress = readDownloadProgress(watchList);
        progress && progress->start == start && progress->end == end && progress->skipExisting == skipExisting &&
        progress->update == options_.update) {
      goOn = true;
      for (int i = 0; i < count; ++i)
        if (progress->done.count((*symbols)[static_cast<size_t>(i)])) {
          doneBefore[static_cast<size_t>(i)] = 1;
          ++counts.doneBefore;
        }
    }
  }
  ProgressFile progress;
  if (!progress.open(progressPath, progressHeader(start, end, skipExisting, options_.update), goOn))
    logEvent(LogKind::Error, "The progress of the download cannot be kept in " + progressPath.string() +
                                 "; a run stopped on the way starts again from the first symbol");

  struct Slot {
    StockOutcome outcome = StockOutcome::Failed;
    std::string reason;
    std::optional<ChartInstrument> instrument;
    bool refetched = false;
  };
  const auto report = [&](int i, const Slot& slot) {
    const std::string& symbol = (*symbols)[static_cast<size_t>(i)];
    switch (slot.outcome) {
      case StockOutcome::Fetched:
        ++counts.fetched;
        break;
      case StockOutcome::Skipped:
        ++counts.skipped;
        break;
      case StockOutcome::Failed:
        ++counts.failed;
        downloadLog += "Failed to download " + symbol + "\r\n";
        logEvent(LogKind::Error, "Failed to download " + symbol);
        break;
    }
    if (slot.refetched) fetchedInFull.push_back(symbol);
    if (options_.onDone) options_.onDone({symbol, i, count, slot.outcome, slot.reason});
  };
  std::mutex progressLock;
  const auto recordDone = [&](const std::string& symbol, StockOutcome outcome) {
    if (outcome == StockOutcome::Failed) return;
    std::lock_guard g(progressLock);
    progress.done(symbol);
  };

  // One request at a time runs on this downloader; several at once each have a client and a
  // downloader of their own, the pace of the host shared. The symbols are told in list order on
  // this thread either way.
  const int atOnce = options_.makeHttpClient ? std::clamp(config_.requestsAtOnce, 1, 16) : 1;
  std::vector<std::unique_ptr<HttpClient>> clients;
  std::vector<std::unique_ptr<Downloader>> own;
  std::vector<Downloader*> workers{this};
  if (atOnce > 1) {
    workers.clear();
    DownloaderOptions options;
    options.pause = options_.pause;
    options.now = options_.now;
    options.update = options_.update;
    options.pacers = pacers_;
    for (int w = 0; w < atOnce; ++w) {
      HttpClient* client = &http_;
      if (w > 0) {
        clients.push_back(options_.makeHttpClient());
        client = clients.back().get();
        if (!client) break;  // no more clients: fewer at once
      }
      own.push_back(std::make_unique<Downloader>(config_, *client, log_, options));
      own.back()->folderIndex_ = folderIndex_;
      workers.push_back(own.back().get());
    }
  }
  const bool alone = workers.size() == 1 && workers.front() == this;
  std::vector<Slot> slots(symbols->size());
  OrderedWork work;
  work.units = symbols->size();
  work.threads = static_cast<int>(workers.size());
  work.window = 4 * workers.size();  // the answers told in order wait in few slots
  work.start = [&](size_t u) {
    if (doneBefore[u]) return true;
    if (options_.cancel && options_.cancel->load()) return false;
    if (alone && options_.onSymbol) options_.onSymbol((*symbols)[u], static_cast<int>(u), count);
    return true;
  };
  work.work = [&](size_t u, int w) {
    if (doneBefore[u]) return;
    Downloader& d = *workers[static_cast<size_t>(w)];
    const std::string& symbol = (*symbols)[u];
    Slot& slot = slots[u];
    slot.outcome = d.downloadStockOutcome(symbol, start, end, skipExisting);
    recordDone(symbol, slot.outcome);
    slot.reason = d.failureReason;
    slot.refetched = d.refetched_;
    if (!alone && slot.outcome == StockOutcome::Fetched) slot.instrument = d.instrument_;
  };
  work.take = [&](size_t u) {
    if (doneBefore[u]) return;
    const std::string& symbol = (*symbols)[u];
    Slot slot = std::move(slots[u]);
    if (!alone && options_.onSymbol) options_.onSymbol(symbol, static_cast<int>(u), count);
    if (slot.instrument && options_.onInstrument) options_.onInstrument(symbol, *slot.instrument);
    report(static_cast<int>(u), slot);
  };
  if (runOrdered(work) < symbols->size()) cancelled = true;
  progress.close();
  folderIndex_.reset();
  // A run that came to the end of its list leaves nothing to go on from.
  std::error_code ec;
  if (!cancelled) std::filesystem::remove(progressPath, ec);
  return downloadLog.empty() && !cancelled;
}

}  // namespace zv
