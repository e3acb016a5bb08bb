// The price-history download: one symbol, or every symbol of a watch list, from the price
// service of the settings into the stock-file folder.
#pragma once
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/price_file.h"
#include "common/date.h"
#include "common/event_log.h"
#include "platform/http_client.h"
#include "platform/request_pacer.h"
#include "settings/config.h"

namespace zv {

// Where prices come from: the setting priceSource, "chart" (the default) or "classic".
enum class PriceSource { Chart, Classic };
PriceSource priceSourceOf(const Config& config);

// priceHistoryAddress + "table.csv?a=..&b=..&c=..&d=..&e=..&f=..&g=d&y=0&ignore=.csv&s=" + symbol,
// the symbol percent-encoded.
std::string ConstructHistoryURL(const Config& config, std::string_view symbol, Date start, Date end);
// chartAddress + symbol + "?period1=" + the day before start + "&period2=" + two days after end
// (Unix seconds, midnight UTC) + "&interval=1d&events=history&includeAdjustedClose=true". The
// margin of a day on each side covers the exchanges east and west of UTC, whose days begin and
// end on other UTC dates; the answer keeps only the dates asked for (chartAnswerToHistory).
// Without marginBefore period1 is midnight UTC of start (an update, which needs no more than its
// newest day again).
std::string ConstructChartURL(const Config& config, std::string_view symbol, Date start, Date end,
                              bool marginBefore = true);
// The address the source of the settings asks for this symbol.
std::string requestAddressFor(const Config& config, std::string_view symbol, Date start, Date end);

// The lines of a price-history answer that a price file keeps: the answer split at every LF,
// the pieces of six or more comma-separated fields, in order, the CRs at a piece's end dropped,
// each followed by CR LF. pieceCount receives the number of pieces (a final LF yields a final
// empty piece).
std::string keptHistoryLines(std::string_view answer, int& pieceCount);

// What a chart request asked for; an answer is taken only when it is that.
struct ChartAsk {
  std::string_view symbol;
  Date start, end;  // the first and the last day, in the exchange's own dates
};

inline constexpr const char* kNotAPriceHistory = "not a price history";
inline constexpr const char* kAnotherSymbol = "an answer for another symbol";
inline constexpr const char* kOutsideTheRange = "days outside the range asked for";
inline constexpr const char* kCutShort = "the answer was cut short (its last line has no line end)";

// The classic answer held to the days asked for: rows dated a day before start or after end (an
// exchange's day on another date) are left out, a row dated further out refuses the whole
// answer (error kOutsideTheRange). Every other piece stays as it was, line ends included; a row
// whose date does not read is left to the price-file check.
struct ClassicRange {
  bool ok = false;
  std::string text;   // the answer without the rows of the margin, when ok
  std::string error;  // why not
};
ClassicRange classicAnswerInRange(std::string_view answer, Date start, Date end);

// Why an answer in the classic layout is not whole, or empty when it is: its last line must end
// with LF, and every row of six fields or more must have as many as the header (the first such
// line), so a row cut short is never stored.
std::string historyWholenessProblem(std::string_view answer);

// The names a chart answer's meta gives the instrument, as they came (strings only); empty where
// it gives none. Whoever stores them checks them.
struct ChartInstrument {
  std::string longName, shortName;
  std::string fullExchangeName, exchangeName;
};

// The chart service's JSON answer in the classic layout: the header
// "Date,Open,High,Low,Close,Volume,Adj Close", then one LF-ended row per day in the exchange's
// own date, newest first; days with a null field, and days of the margin around the range, are
// left out. Refused: an answer that is not a chart, one whose meta.symbol is not the one asked
// (ASCII case ignored), an offset from UTC beyond 18 hours, and a day beyond the margin.
struct ChartConversion {
  bool ok = false;
  std::string text;            // the rows, when ok
  std::string error;           // why not: the service's own reason, or one of the texts above
  ChartInstrument instrument;  // from the meta, when ok
};
ChartConversion chartAnswerToHistory(std::string_view json, const ChartAsk& asked);

// How one symbol went.
enum class StockOutcome { Fetched, Skipped, Failed };

struct DownloadCounts {
  int fetched = 0, skipped = 0, failed = 0;
  int doneBefore = 0;  // done by the interrupted run a resumed one goes on from
};
// "Fetched N, skipped N, failed N", and ", N done before" for a resumed run.
std::string downloadSummary(const DownloadCounts& counts);

// "Fetched in full, their prices differ from the file's on the days both hold: AAA, BBB".
std::string fetchedInFullText(const std::vector<std::string>& symbols);

// One symbol of a watch-list run as it finished.
struct SymbolReport {
  std::string_view symbol;
  int index = 0, count = 0;  // the symbol's place in the list from 0, and the list's symbols
  StockOutcome outcome = StockOutcome::Fetched;
  std::string_view reason;  // why it failed: "HTTP status 404", "not a price history", the system's error
};
// "AAA (3 of 40) fetched", "AAA (3 of 40) skipped", "AAA (3 of 40) failed: HTTP status 404".
std::string symbolReportLine(const SymbolReport& report);

struct DownloaderOptions {
  // Waits this long; null: the calling thread sleeps. Tests put a recorder here.
  std::function<void(std::chrono::milliseconds)> pause;
  // The clock the spacing of requests is measured on; null: the steady clock.
  std::function<std::chrono::steady_clock::time_point()> now;
  // Before each symbol of a watch list (the status bar's panel 2, a progress line).
  std::function<void(const std::string& symbol, int i, int count)> onSymbol;
  // After each symbol of a watch list.
  std::function<void(const SymbolReport&)> onDone;
  // When a chart answer's prices were written: what its meta names the symbol's instrument.
  std::function<void(const std::string& symbol, const ChartInstrument&)> onInstrument;
  // Read before each symbol; once true the run ends before the next one.
  const std::atomic<bool>* cancel = nullptr;
  // The clients of the requests beyond the first that a watch-list run sends at once (the
  // setting requestsAtOnce); null: one request at a time.
  std::function<std::unique_ptr<HttpClient>()> makeHttpClient;
  // Each symbol with a price file is asked only from its file's newest day (one day shared, to
  // check) and the answer merged into the file; chart service only.
  bool update = false;
  // A watch-list run goes on from an interrupted run of the same list, range and flags.
  bool resume = false;
  // The pace of each host; null: the program's, or the downloader's own when now is injected.
  PacerRegistry* pacers = nullptr;
};

// The progress of a watch-list run, kept beside the list (".NAME.inc.download") while it runs
// and removed when it finishes, so that a run killed on the way can go on where it stopped.
struct DownloadProgress {
  Date start{}, end{};
  bool skipExisting = false, update = false;
  std::set<std::string> done;  // symbols fetched or skipped
};
std::filesystem::path downloadProgressPath(const std::filesystem::path& watchList);
// Nothing when there is no readable progress of the list (no interrupted run).
std::optional<DownloadProgress> readDownloadProgress(const std::filesystem::path& watchList);

// The Downloader of one run: its settings, its HTTP client (one connection reused between
// requests) and the debug log. Not thread-safe: one downloader per thread.
class Downloader {
 public:
  Downloader(const Config& config, HttpClient& http, EventLog* log, DownloaderOptions options = {});

  // Emptied by every watch-list run; "Failed to download " + symbol + CR LF per failed symbol.
  std::string downloadLog;
  // The symbols of the last watch-list run, by outcome, and how many its list holds.
  DownloadCounts counts;
  int symbolCount = 0;
  // Set when the last watch-list run was cancelled before its end.
  bool cancelled = false;
  // The symbols of the last watch-list run whose answer disagreed with their file on the days
  // both hold (a split, a correction): fetched over the whole range instead, in list order.
  std::vector<std::string> fetchedInFull;
  // Why the last symbol failed; empty when it did not.
  std::string failureReason;

  // True when the file was written or skipped (skipExisting and the file exists).
  bool DownloadStock(const std::string& symbol, Date start, Date end, bool skipExisting);
  StockOutcome downloadStockOutcome(const std::string& symbol, Date start, Date end, bool skipExisting);
  // Every symbol of the list; true exactly when none failed and the list could be read.
  bool DownloadWatchList(const std::filesystem::path& watchList, Date start, Date end, bool skipExisting);

  // The checks and the writing of an answer in the classic layout: at least 12 pieces, at
  // least one day line besides the header, whole (historyWholenessProblem), then the kept lines
  // replace the file atomically.
  // False (the file untouched, the reason in failureReason and the debug log) otherwise.
  bool writeHistory(const std::filesystem::path& target, std::string_view answer);

 private:
  // The request, and for the chart service its retries, all within the settings' one time limit,
  // at the pace of the host.
  HttpResponse fetch(const std::string& url, PriceSource source);
  // A chart answer over [from, to], converted; false with the failure recorded otherwise.
  bool fetchChart(const std::string& symbol, Date from, Date to, ChartConversion& out, bool marginBefore = true);
  StockOutcome fullDownload(const std::string& symbol, const std::filesystem::path& target, Date start, Date end);
  // The days after the file's newest merged into it; nothing when the symbol needs the whole range.
  std::optional<StockOutcome> updateDownload(const std::string& symbol, const std::filesystem::path& target, Date start,
                                             Date end);
  void logEvent(LogKind kind, std::string_view text);
  StockOutcome fail(std::string reason, LogKind kind, std::string_view logText);

  const Config& config_;
  HttpClient& http_;
  EventLog* log_;
  DownloaderOptions options_;
  PriceSeries check_;  // the day-line check of an answer, reused
  std::string kept_;
  // The price files of the folder by their names in lower case, read once per watch-list run, so
  // finding a file in other letter case costs no walk of the folder per symbol.
  using FolderIndex = std::map<std::string, std::filesystem::path>;
  // The stock folder's names in lower case, read once a run (a whole market would read it again
  // for every symbol otherwise).
  static std::shared_ptr<const FolderIndex> indexFolder(const std::filesystem::path& folder);
  std::shared_ptr<const FolderIndex> folderIndex_;
  std::filesystem::path priceFileOf(const std::string& symbol) const;
  std::unique_ptr<PacerRegistry> ownPacers_;
  PacerRegistry* pacers_;
  std::optional<ChartInstrument> instrument_;  // of the last symbol's answer, when written
  bool refetched_ = false;                     // the last symbol disagreed with its file
};

}  // namespace zv
