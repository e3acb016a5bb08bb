// The watch-list table of the main window over the generated 5,000-stock list, sorted by the
// change column: how long the symbols take to show (the table's reset), how long until every
// row's figures are in with the fill on every core (the goal: under a second), and the longest
// the window's event loop waited for one turn meanwhile (how long a key would wait).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QThread>
#include <algorithm>

#include "bench/bench_library.h"
#include "desktop/list_figures_fill.h"
#include "desktop/watch_list_panel.h"

namespace zv {
namespace {

void BM_WatchListTableFill(benchmark::State& state) {
  const bench::BenchLibrary& lib = bench::benchLibrary(5000);
  Config config = defaultConfig();
  config.stockFilePath = lib.dataDir.string();
  WatchListPanel panel;
  panel.resize(360, 800);
  panel.show();
  panel.symbolList()->sortByColumn(static_cast<int>(ListColumn::Change), Qt::DescendingOrder);
  ListFiguresFill fill;
  int rowsIn = 0;
  fill.arrived = [&](int first, const std::vector<ListFigures>& figures) {
    panel.showFigures(first, figures);
    rowsIn = first + static_cast<int>(figures.size());
  };
  double symbolsMs = 0, filledMs = 0, longestTurnMs = 0;
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    panel.showSymbols(lib.symbols);
    symbolsMs += static_cast<double>(timer.nsecsElapsed()) / 1e6;
    rowsIn = 0;
    fill.start(lib.symbols, config, nullptr);
    qint64 lastTurn = timer.nsecsElapsed();
    while (rowsIn < static_cast<int>(lib.symbols.size())) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      const qint64 now = timer.nsecsElapsed();
      longestTurnMs = std::max(longestTurnMs, static_cast<double>(now - lastTurn) / 1e6);
      lastTurn = now;
      QThread::usleep(200);
    }
    filledMs += static_cast<double>(timer.nsecsElapsed()) / 1e6;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["symbols_ms"] = symbolsMs / n;
  state.counters["filled_ms"] = filledMs / n;
  state.counters["longest_turn_ms"] = longestTurnMs;
  state.counters["stocks"] = static_cast<double>(lib.symbols.size());
}

BENCHMARK(BM_WatchListTableFill)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace zv
