// A big batch sweep run from the batch window of the main window, as a user runs it: 5,000 stocks
// x 200 steps (a million rows) and 2,000 stocks x 2,000 steps (four million). While the run goes
// and until the report is all in the view, a zero-interval timer measures how long the window's
// event loop is away between two turns, and a second timer samples the resident memory.
//   max_turn_ms    - the longest time between two turns over all iterations (the worst answer time)
//   report_MB      - the report's size as written
//   rss_peak_MB    - the highest resident memory while the run went, above the level before it
//   rss_after_MB   - resident memory after the window is closed, above the level before the run
//   rss_trimmed_MB - the same once the allocator has given its free memory back
// Other work on the machine lengthens the turns.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "bench/bench_library.h"
#include "desktop/main_window.h"
#include "desktop/sweep_window.h"
#include "support/scripted_prompter.h"

namespace zv::bench {
namespace {

long long residentBytes() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  return 0;
}

void BM_BatchWindowBigSweep(benchmark::State& state) {
  const int stocks = static_cast<int>(state.range(0)), steps = static_cast<int>(state.range(1));
  const BenchLibrary& lib = benchLibrary(stocks);
  const auto settings = lib.root / "window-bench.ini";
  std::ofstream(settings) << "[Paths]\nStock File Path=" << lib.dataDir.string()
                          << "\nInc File Path=" << (lib.root / "watchlists").string() << "\n";
  test::ScriptedPrompter prompter;
  MainFrmOptions options;
  options.settingsFile = settings;
  options.debugLogFile = lib.root / "window-bench.log";
  options.prompter = &prompter;
  options.endProgram = [] {};
  auto w = std::make_unique<MainFrm>(std::move(options));
  w->show();
  w->session().config.enableGraphUpdate = false;
  prompter.answers = {"all"};
  w->handleKey(U'F');
  double worst = 0, reportBytes = 0, peak = 0, after = 0, trimmed = 0;
  for (auto _ : state) {
    const long long before = residentBytes();
    w->handleKey(U'B');
    BatchTestWindow* form = w->batchTestForm();
    if (!form) throw std::runtime_error("no batch window");
    // After the window set its own: steps stop losses of 0.05 apart.
    w->session().sweepRanges = SweepRanges{0.05, 0.05 * steps, 0.05, 10, 10, 1};
    for (const char* box : {"ZorvaneEnabled", "UnusualvolumeEnabled", "PositiveRSEnabled"})
      form->findChild<QCheckBox*>(box)->setChecked(true);
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    long long highest = before;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] {
      const qint64 now = clock.nsecsElapsed();
      longest = std::max(longest, now - last);
      last = now;
    });
    QTimer sample;
    sample.setInterval(100);
    QObject::connect(&sample, &QTimer::timeout, [&] {
      const qint64 start = clock.nsecsElapsed();
      highest = std::max(highest, residentBytes());
      last += clock.nsecsElapsed() - start;  // the bench's own work, not the window's
    });
    clock.start();
    turn.start();
    sample.start();
    form->runButton()->click();
    while (w->runInProgress()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Then until the view holds every line written.
    const ReportStore& store = *form->results()->lines()->store();
    while (form->results()->lines()->rowCount() < store.lineCount())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    turn.stop();
    sample.stop();
    highest = std::max(highest, residentBytes());
    state.counters["stocks"] = static_cast<double>(w->session().hotList().size());
    state.counters["steps"] = steps;
    worst = std::max(worst, static_cast<double>(longest) / 1e6);
    reportBytes = static_cast<double>(store.size());
    peak = std::max(peak, static_cast<double>(highest - before));
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (w->batchTestForm()) throw std::runtime_error("the closed window was not deleted");
    after = static_cast<double>(residentBytes() - before);
    malloc_trim(0);  // what the allocator keeps for reuse is not held by the window
    trimmed = static_cast<double>(residentBytes() - before);
  }
  state.counters["max_turn_ms"] = worst;
  state.counters["report_MB"] = reportBytes / 1e6;
  state.counters["rss_peak_MB"] = peak / 1e6;
  state.counters["rss_after_MB"] = after / 1e6;
  state.counters["rss_trimmed_MB"] = trimmed / 1e6;
}

BENCHMARK(BM_BatchWindowBigSweep)
    ->Args({5000, 200})
    ->Args({2000, 2000})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace zv::bench
