// The live scan after the daily download and its files.
#include "app/todays_signals.h"

#include <set>

#include "backtest/sweep_run.h"
#include "common/csv.h"
#include "common/number_parse.h"
#include "platform/file_system.h"
#include "screener/library_screen.h"
#include "settings/config.h"
#include "watchlists/watch_list.h"

namespace zv {

namespace {

const std::vector<std::string> kColumns{"list", "symbol", "signal_date", "stop_buy", "stop_loss_level"};
// The header files of earlier versions have; they read the same.
const std::vector<std::string> kEarlierColumns{"List", "Symbol", "Signal date", "Stop buy", "Stop loss"};

std::string listFileName(const std::string& name) { return watchListName(name) + ".inc"; }

}  // namespace

// Splits at semicolons and drops pieces that are empty after cleaning, so "growth;;tech;" gives
// two names.
std::vector<std::string> autoDownloadListNames(const Config& config) {
  std::vector<std::string> names;
  size_t from = 0;
  const std::string& text = config.autoDownloadLists;
  // The comparison is <= so that the piece after the last semicolon is handled too. That piece
  // ends at text.size(), which sets from one past the size and ends the loop; an empty setting
  // makes one pass and yields nothing.
  while (from <= text.size()) {
    size_t semi = text.find(';', from);
    if (semi == std::string::npos) semi = text.size();
    std::string name = cleanWatchListLine(std::string_view(text).substr(from, semi - from));
    if (!name.empty()) names.push_back(std::move(name));
    from = semi + 1;
  }
  return names;
}

TodaysSignals scanTodaysSignals(const std::vector<std::string>& lists, const Config& config, const IndexSeries& index,
                                Date day, const RunOptions& options) {
  TodaysSignals out;
  out.day = day;
  // Failures are handled at three levels: an unreadable list is skipped, unread stocks are
  // reported while the list's signals are kept, and a cancel ends the whole scan.
  for (const std::string& name : lists) {
    std::string why;
    auto symbols = readWatchList(watchListPath(config.incFilePath, name), &why);
    if (!symbols) {
      out.failures.push_back("cannot read the watch list \"" + listFileName(name) + "\": it " + why);
      continue;
    }
    SweepRequest request;
    request.kind = SweepReportKind::Live;
    request.symbols = std::move(*symbols);
    request.ranges = defaultSweepRanges(config);
    request.flags = {.bZorvaneEnabled = true, .pyramidingBoxes = true, .bPositiveRSEnabled = config.rsCheckEnabled};
    request.incFile = watchListName(name);
    request.collectTrades = true;
    const SweepReport report = runSweep(request, config, index, options);
    // Breaking here drops the report of the cancelled list but keeps the signals of the lists
    // scanned before it.
    if (report.status.cancelled) {
      out.failures.push_back("the scan of \"" + listFileName(name) + "\" was cancelled");
      break;
    }
    // The total comes from request.symbols because the list's own vector was moved into the
    // request above.
    if (!report.unreadSymbols.empty()) {
      std::string names;
      for (const std::string& symbol : report.unreadSymbols) names += (names.empty() ? "" : ", ") + symbol;
      out.failures.push_back("could not read " + std::to_string(report.unreadSymbols.size()) + " of " +
                             std::to_string(request.symbols.size()) + " stocks of \"" + listFileName(name) +
                             "\": " + names);
    }
    for (const SweepStepResult& step : report.steps)
      for (const BuySignal& signal : step.buySignals) out.found.push_back({listFileName(name), signal});
  }
  return out;
}

std::filesystem::path todaysSignalsFile(const std::filesystem::path& listFolder, Date day) {
  return listFolder / ("signals-" + isoDate(day) + ".csv");
}

std::string todaysSignalsCsv(const TodaysSignals& result) {
  CsvWriter csv;
  for (const std::string& c : kColumns) csv.field(c);
  csv.endRow();
  // The field order must match kColumns: readTodaysSignals checks the header and then picks the
  // fields by position.
  for (const TodaysSignal& s : result.found)
    csv.fields({s.list, s.signal.symbol, isoDate(s.signal.signalDate), csvNumber(s.signal.stopBuy),
                csvNumber(s.signal.stopLoss)})
        .endRow();
  return csv.take();
}

// With no signals found, the day's file holds just its header row and signals.inc is emptied, so
// signals of an earlier day do not linger in the list.
bool saveTodaysSignals(const std::filesystem::path& listFolder, const TodaysSignals& result, std::string* error) {
  std::string inc;
  std::set<std::string> seen;
  // insert reports whether the symbol is new, so a stock signalled in two lists is written once,
  // at the place of its first signal.
  for (const TodaysSignal& s : result.found)
    if (seen.insert(s.signal.symbol).second) inc += s.signal.symbol + "\r\n";
  // The && makes the order matter: signals.inc is written only after the day's file has been
  // written.
  return writeFileAtomic(todaysSignalsFile(listFolder, result.day), todaysSignalsCsv(result), error) &&
         writeFileAtomic(listFolder / kSignalsListName, inc, error);
}

// Only found and day are restored. The failures and screens of the run are not in the file, so
// they come back empty.
std::optional<TodaysSignals> readTodaysSignals(const std::filesystem::path& listFolder, Date day, std::string* error) {
  const auto file = todaysSignalsFile(listFolder, day);
  std::string text;
  if (const ReadResult read = readWholeFile(file, text); !read) {
    if (error)
      *error = read.problem == ReadProblem::Missing
                   ? "there are no signals of " + isoDate(day) + " (no " + file.filename().string() + ")"
                   : file.filename().string() + " " + readProblemText(read);
    return std::nullopt;
  }
  const CsvText csv = parseCsv(text);
  // The header row identifies the file. It must equal one of the two column lists exactly, in
  // order and case.
  if (csv.records.empty() || (csv.records[0].fields != kColumns && csv.records[0].fields != kEarlierColumns)) {
    if (error) *error = file.filename().string() + " is not a file of signals";
    return std::nullopt;
  }
  TodaysSignals out;
  out.day = day;
  for (size_t i = 1; i < csv.records.size(); ++i) {
    const auto& f = csv.records[i].fields;
    // A row with another number of fields is skipped without an error, which keeps the indexes 0
    // to 4 below within range.
    if (f.size() != kColumns.size()) continue;
    TodaysSignal s;
    s.list = f[0];
    s.signal.symbol = f[1];
    // An unreadable date becomes the default Date, and the row is kept.
    s.signal.signalDate = parseDate(f[2]).value_or(Date{});
    parseDecimal(f[3], s.signal.stopBuy);
    parseDecimal(f[4], s.signal.stopLoss);
    out.found.push_back(std::move(s));
  }
  return out;
}

std::vector<std::string> todaysSignalsNotices(const TodaysSignals& result) {
  std::vector<std::pair<std::string, int>> counts;
  for (const TodaysSignal& s : result.found) {
    // Only the last entry is compared, which relies on found being grouped by list as
    // scanTodaysSignals fills it. Signals in the order A, A, B give 2 for A and 1 for B; the order
    // A, B, A would give A two notices.
    if (counts.empty() || counts.back().first != s.list) counts.emplace_back(s.list, 0);
    counts.back().second += 1;
  }
  std::vector<std::string> notices;
  notices.reserve(counts.size());
  for (const auto& [list, n] : counts)
    notices.push_back(std::to_string(n) + (n == 1 ? " buy signal in " : " buy signals in ") + list);
  notices.insert(notices.end(), result.screens.begin(), result.screens.end());
  return notices;
}

TodaysSignals scanAndKeepTodaysSignals(const std::vector<std::string>& lists, const Config& config,
                                       const IndexSeries& index, Date day, const RunOptions& options) {
  TodaysSignals found = scanTodaysSignals(lists, config, index, day, options);
  std::string error;
  // A failed save does not stop the run: the signals are still returned and the screens still
  // follow.
  if (!saveTodaysSignals(config.incFilePath, found, &error)) found.failures.push_back(error);
  // This test comes after the save, so a cancelled run still keeps the signals found so far but
  // does not start the screens.
  if (options.cancel && options.cancel->load()) return found;
  ScreensAfterDownload screens = runScreensAfterDownload(config, index, options);
  found.screens = std::move(screens.written);
  found.failures.insert(found.failures.end(), screens.failures.begin(), screens.failures.end());
  return found;
}

}  // namespace zv
