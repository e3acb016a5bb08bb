#include "download/price_download.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

#include "analysis/price_file.h"
#include "common/csv.h"
#include "common/symbol.h"
#include "platform/file_system.h"
#include "settings/request_settings.h"
#include "watchlists/watch_list.h"

namespace zv {

namespace {

constexpr int kMinPieces = 12;  // about a header, ten days and the empty piece after the last LF
constexpr auto kChartSpacing = std::chrono::milliseconds(500);
constexpr int kChartRetries = 2;
constexpr int kChartMarginDays = 1;          // the most any exchange's day lies off the UTC date
constexpr double kMaxGmtOffset = 18 * 3600;  // beyond any time zone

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

PriceSource priceSourceOf(const Config& config) {
  return equalsIgnoringCase(config.priceSource, "classic") ? PriceSource::Classic : PriceSource::Chart;
}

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

std::string ConstructChartURL(const Config& config, std::string_view symbol, Date start, Date end) {
  std::string url = config.chartAddress;
  url += percentEncode(symbol);
  url += "?period1=";
  appendWholeNumber(url, unixSeconds(Date{start.serial - kChartMarginDays}));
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
  kept.reserve(answer.size() + answer.size() / 32);
  pieceCount = 0;
  size_t from = 0;
  while (true) {
    const size_t lf = answer.find('\n', from);
    std::string_view piece = answer.substr(from, lf == std::string_view::npos ? std::string_view::npos : lf - from);
    ++pieceCount;
    if (std::count(piece.begin(), piece.end(), ',') >= 5) {
      // (A service that ends its lines with CR LF must not leave "\r\r\n" lines.)
      while (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
      kept.append(piece);
      kept += "\r\n";
    }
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
  return "Fetched " + std::to_string(counts.fetched) + ", skipped " + std::to_string(counts.skipped) + ", failed " +
         std::to_string(counts.failed);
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
    : config_(config), http_(http), log_(log), options_(std::move(options)) {}

void Downloader::logEvent(LogKind kind, std::string_view text) {
  if (log_) log_->logEvent(kind, text);
}

HttpResponse Downloader::fetch(const std::string& url, PriceSource source) {
  HttpRequest request = httpRequestFor(config_, url);
  const std::chrono::milliseconds limit = request.timeout;
  if (source == PriceSource::Classic) return http_.get(request);
  const auto pause = [this](std::chrono::milliseconds wait) {
    if (wait <= std::chrono::milliseconds(0)) return;
    if (options_.pause)
      options_.pause(wait);
    else
      std::this_thread::sleep_for(wait);
  };
  const auto now = [this] { return options_.now ? options_.now() : std::chrono::steady_clock::now(); };
  const auto left = [&, deadline = now() + limit] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now());
  };
  HttpResponse response;
  bool retried = false;
  for (int attempt = 0;; ++attempt) {
    // The chart service turns away clients that ask too often (a retry has waited longer).
    if (chartRequested_ && !retried)
      pause(std::chrono::duration_cast<std::chrono::milliseconds>(kChartSpacing - (now() - lastChartRequest_)));
    chartRequested_ = true;
    lastChartRequest_ = now();
    request.timeout = std::max(left(), std::chrono::milliseconds(1));
    response = http_.get(request);
    // The limit bounds the symbol, not each try: the time-out names the whole of it.
    if (response.timedOut) response.error = timeOutText(limit);
    const bool busy =
        response.error.empty() && (response.status == 429 || (response.status >= 500 && response.status < 600));
    const auto wait = std::chrono::milliseconds(1000 * (attempt + 1));
    // A retry that could not get its answer within what is left is not sent.
    if (!busy || attempt == kChartRetries || left() <= wait) return response;
    pause(wait);
    retried = true;
  }
}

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

StockOutcome Downloader::downloadStockOutcome(const std::string& symbol, Date start, Date end, bool skipExisting) {
  failureReason.clear();
  if (!isSafeSymbol(symbol)) {
    const std::string message = unsafeSymbolMessage(symbol);
    return fail(message, LogKind::Error, message);
  }
  if (config_.stockFilePath.empty())
    return fail("no stock-file folder is set", LogKind::Error, "No stock-file folder is set");
  // A file the library holds in other letter case is the one refreshed, not joined by a second.
  const std::filesystem::path target = *findPriceFile(config_.stockFilePath, symbol);
  if (skipExisting && fileExists(target)) return StockOutcome::Skipped;

  const PriceSource source = priceSourceOf(config_);
  const std::string url = requestAddressFor(config_, symbol, start, end);
  const HttpResponse response = fetch(url, source);
  const ChartAsk asked{symbol, start, end};
  if (!response.ok()) {
    std::string reason = response.failureText();
    if (source == PriceSource::Chart && !response.body.empty()) {
      // The service says why in the body of an error status ("No data found").
      if (const ChartConversion c = chartAnswerToHistory(response.body, asked); !c.ok && c.error != kNotAPriceHistory)
        reason += " (" + c.error + ")";
    }
    return fail(reason, LogKind::Error, symbol + ": " + reason + " from " + url);
  }
  if (source == PriceSource::Classic) {
    const ClassicRange inRange = classicAnswerInRange(response.body, start, end);
    if (!inRange.ok) return fail(inRange.error, LogKind::Error, symbol + ": " + inRange.error);
    return writeHistory(target, inRange.text) ? StockOutcome::Fetched : StockOutcome::Failed;
  }
  const ChartConversion converted = chartAnswerToHistory(response.body, asked);
  if (!converted.ok) return fail(converted.error, LogKind::Error, symbol + ": " + converted.error);
  if (!writeHistory(target, converted.text)) return StockOutcome::Failed;
  if (options_.onInstrument) options_.onInstrument(symbol, converted.instrument);
  return StockOutcome::Fetched;
}

bool Downloader::DownloadStock(const std::string& symbol, Date start, Date end, bool skipExisting) {
  return downloadStockOutcome(symbol, start, end, skipExisting) != StockOutcome::Failed;
}

bool Downloader::DownloadWatchList(const std::filesystem::path& watchList, Date start, Date end, bool skipExisting) {
  downloadLog.clear();
  counts = {};
  symbolCount = 0;
  cancelled = false;
  const auto symbols = readWatchList(watchList);
  if (!symbols) {
    logEvent(LogKind::Error, "The watch list " + watchList.string() + " could not be read");
    return false;
  }
  const int count = static_cast<int>(symbols->size());
  symbolCount = count;
  for (int i = 0; i < count; ++i) {
    if (options_.cancel && options_.cancel->load()) {
      cancelled = true;
      break;
    }
    const std::string& symbol = (*symbols)[static_cast<size_t>(i)];
    if (options_.onSymbol) options_.onSymbol(symbol, i, count);
    const StockOutcome outcome = downloadStockOutcome(symbol, start, end, skipExisting);
    switch (outcome) {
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
    if (options_.onDone) options_.onDone({symbol, i, count, outcome, failureReason});
  }
  return downloadLog.empty() && !cancelled;
}

}  // namespace zv
