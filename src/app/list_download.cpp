/*
 * Runs one Downloader over the requested lists in turn and adds up what each run reports. The
 * request's callbacks are wired into the downloader's options before the loop, so progress reaches
 * the caller while a list is still running. After each list its counts and log are added to the
 * result and a summary is built, while the result keeps only the last summary.
 */
#include "app/list_download.h"

#include <cmath>

#include "app/company_actions.h"
#include "settings/config.h"
#include "watchlists/watch_list.h"

namespace zv {

bool dailyDownloadDue(const Config& config, DateTime now) {
  // The comparison is strict: with a download time of 18:00 it is not yet due at 18:00 exactly.
  // The date test then holds it to one run a day, provided downloadDate is moved on after a run.
  return config.enableAutoDownload && timeOfDay(now) > timeOfDay(config.downloadTime) &&
         datePart(config.downloadDate) < datePart(now);
}

ListDownloadResult downloadLists(const Config& config, const ListDownloadRequest& request,
                                 const std::atomic<bool>* cancel) {
  ListDownloadResult result;
  auto http = request.makeHttpClient ? request.makeHttpClient() : makeCurlHttpClient();
  int done = 0;  // symbols of the list finished, for the summary of a cancelled run
  DownloaderOptions options = request.pacing;
  // Set after the copy of pacing, so the run's own values replace whatever the caller left in
  // these fields.
  options.cancel = cancel;
  options.update = request.update;
  options.resume = request.resume;
  options.makeHttpClient = request.makeHttpClient ? request.makeHttpClient : [] { return makeCurlHttpClient(); };
  options.onSymbol = request.symbolStarted;
  options.onDone = [&](const SymbolReport& r) {
    // index counts from 0, so the third symbol makes done 3.
    done = r.index + 1;
    if (r.outcome == StockOutcome::Failed && request.symbolFailed) request.symbolFailed(symbolReportLine(r));
  };
  if (request.companyNames)
    options.onInstrument = [&request](const std::string& symbol, const ChartInstrument& instrument) {
      storeInstrumentNames(*request.companyNames, symbol, instrument);
    };
  Downloader downloader(config, *http, request.log, options);
  for (const std::string& name : request.lists) {
    // Compares addresses, not names, so only the first element is exempt from the check even if
    // its name occurs again later.
    if (&name != &request.lists.front() && cancel && cancel->load()) {
      result.cancelled = true;
      break;
    }
    if (request.listStarted) request.listStarted(name);
    // Reset for each list; a run cancelled before its first symbol then reads "cancelled after 0
    // of 40".
    done = 0;
    const bool ok = downloader.DownloadWatchList(watchListPath(config.incFilePath, name), request.from, request.to,
                                                 request.skipExisting);
    result.ok = result.ok && ok;
    result.cancelled = result.cancelled || downloader.cancelled;
    result.counts.fetched += downloader.counts.fetched;
    result.counts.skipped += downloader.counts.skipped;
    result.counts.failed += downloader.counts.failed;
    result.downloadLog += downloader.downloadLog;
    std::string summary = downloadSummary(downloader.counts);
    if (downloader.cancelled) {
      summary += ", cancelled after " + std::to_string(done) + " of " + std::to_string(downloader.symbolCount);
    } else if (!ok && downloader.counts.failed == 0) {
      // Not cancelled and no symbol failed, yet the run was not ok: the list itself is what
      // remains as the cause.
      summary = "The watch list could not be read";
    }
    if (!downloader.fetchedInFull.empty()) summary += "; " + fetchedInFullText(downloader.fetchedInFull);
    result.summary = summary;
    if (request.listDone) request.listDone(name, summary);
  }
  return result;
}

}  // namespace zv
