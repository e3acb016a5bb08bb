// The download of watch lists one after the other, as the downloader window runs it by hand and
// every day: the symbols of each list fetched into the stock folder, one summary per list.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/date.h"
#include "common/event_log.h"
#include "download/price_download.h"
#include "platform/http_client.h"

namespace zv {

struct Config;
class StockDataStore;

struct ListDownloadRequest {
  std::vector<std::string> lists;  // names of watch lists in the list folder
  Date from{}, to{};
  bool skipExisting = false;
  bool update = false;      // each symbol asked only for the days after its file's newest
  bool resume = true;       // a list whose run was interrupted goes on from the first symbol it did not do
  EventLog* log = nullptr;  // the debug log
  std::function<std::unique_ptr<HttpClient>()> makeHttpClient;  // null: libcurl
  // Where the names of the chart answers go (storeInstrumentNames); null: nowhere.
  StockDataStore* companyNames = nullptr;
  // The downloader's pacing (pause, now); its onSymbol, onDone, onInstrument and cancel are the run's own.
  DownloaderOptions pacing;
  // Each on the run's thread; null: nothing is told.
  std::function<void(const std::string& list)> listStarted;
  std::function<void(const std::string& symbol, int i, int count)> symbolStarted;  // "AAA (3 of 40)"
  std::function<void(const std::string& line)> symbolFailed;                       // symbolReportLine
  std::function<void(const std::string& list, const std::string& summary)> listDone;
};

struct ListDownloadResult {
  bool ok = true;  // every list read and no symbol failed
  bool cancelled = false;
  DownloadCounts counts;  // of every list
  std::string downloadLog;
  // Of the last list run: "Fetched 3, skipped 0, failed 1", then how far a cancelled run came,
  // or that the list could not be read; the symbols fetched in full by an update after it.
  std::string summary;
};

// The daily download is due at now: it is on (enableAutoDownload), the time of day is past the
// setting downloadTime and no daily download has run today (downloadDate).
bool dailyDownloadDue(const Config& config, DateTime now);

// Runs the lists in turn until cancel is set; a list cancelled before its first symbol still
// reports, so the first list always runs.
ListDownloadResult downloadLists(const Config& config, const ListDownloadRequest& request,
                                 const std::atomic<bool>* cancel = nullptr);

}  // namespace zv
