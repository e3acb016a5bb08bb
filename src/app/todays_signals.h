// Today's signals: the live-trading scan over the watch lists the daily download fetched, with
// the settings in force, kept in the list folder as signals-YYYY-MM-DD.csv (list, symbol, signal
// date, stop buy, stop loss) and as the watch list signals.inc.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "backtest/live_trading.h"
#include "common/date.h"
#include "run/list_run.h"

namespace zv {

struct Config;
struct IndexSeries;

// The watch lists of the setting autoDownloadLists (names joined by ";"): the daily download's.
std::vector<std::string> autoDownloadListNames(const Config& config);

inline constexpr const char* kSignalsListName = "signals.inc";

struct TodaysSignal {
  std::string list;  // the list's name as the folder holds it ("growth.inc")
  BuySignal signal;
};

struct TodaysSignals {
  Date day{};
  std::vector<TodaysSignal> found;    // list by list, in list order
  std::vector<std::string> failures;  // one line per list that could not be scanned, or not all its stocks
  // After the daily download: the saved screens run then, one line each (runScreensAfterDownload).
  std::vector<std::string> screens;
};

// Scans each list of the list folder (names with or without ".inc") at the settings' stop loss
// and RS days, both strategies tried and the RS check as the settings have it.
TodaysSignals scanTodaysSignals(const std::vector<std::string>& lists, const Config& config, const IndexSeries& index,
                                Date day, const RunOptions& options = {});

// The scan of the daily download's lists, kept in the list folder, then the saved screens marked
// to run after the daily download (their lists beside the signals); a failure to keep them is
// one more line of failures.
TodaysSignals scanAndKeepTodaysSignals(const std::vector<std::string>& lists, const Config& config,
                                       const IndexSeries& index, Date day, const RunOptions& options = {});

// The file of a day's signals in the list folder, and its CSV text.
std::filesystem::path todaysSignalsFile(const std::filesystem::path& listFolder, Date day);
std::string todaysSignalsCsv(const TodaysSignals& result);
// Writes the day's file and signals.inc (each symbol once), atomically; false with a message
// when either cannot be written (the old files kept).
bool saveTodaysSignals(const std::filesystem::path& listFolder, const TodaysSignals& result,
                       std::string* error = nullptr);
// A day's signals read back from its file; nullopt with a message when there is none or it is
// not such a file.
std::optional<TodaysSignals> readTodaysSignals(const std::filesystem::path& listFolder, Date day,
                                               std::string* error = nullptr);

// The notices of a run: one per list with signals, "3 buy signals in growth.inc" ("1 buy signal ..."),
// then one per screen run.
std::vector<std::string> todaysSignalsNotices(const TodaysSignals& result);

}  // namespace zv
