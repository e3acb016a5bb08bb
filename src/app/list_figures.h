// The figures of the watch-list table: per symbol its last close, its change over the last day,
// its last volume against the average and its two ranks from the company database, read on the
// run's threads so a long list fills while the window goes on.
#pragma once
#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "analysis/price_series.h"
#include "run/list_run.h"
#include "screener/library_screen.h"

namespace zv {

struct Config;

// The table's columns, in the order it shows them.
enum class ListColumn { Symbol, LastClose, Change, VolumeRatio, RSRank, EPSRank };
inline constexpr int kListColumnCount = static_cast<int>(ListColumn::EPSRank) + 1;
// "Symbol", "Close", "Chg %", "Vol/Avg", "RS", "EPS".
const char* listColumnTitle(ListColumn column);

// One row's figures; none where the days read or the database give none.
struct ListFigures {
  std::optional<double> lastClose, changePercent, volumeRatio, rsRank, epsRank;
  bool operator==(const ListFigures&) const = default;
};

// The figure of a column (none for the symbol column).
std::optional<double> listFigure(const ListFigures& figures, ListColumn column);
// The figure as the table shows it: "12.5", "+1.23", "1.85", "87"; empty when none.
std::string listFigureText(const ListFigures& figures, ListColumn column);

// The figures of a stock's days (a series without days gives none) and its company row (null: none).
ListFigures listFiguresOf(const PriceSeries& series, const CompanyRecord* company);

// The figures of every symbol, each stock's price file read once on the options' threads, into
// figures (sized to the symbols; slot i written only by the job of symbol i). The options'
// stocksDone tells when the rows 0 .. done - 1 are in, progress and cancel work as in runEach.
RunStatus fillListFigures(const std::vector<std::string>& symbols, const Config& config, const CompanyTable* company,
                          const RunOptions& options, std::vector<ListFigures>& figures);

}  // namespace zv
