// A big batch sweep (5,000 stocks x 200 steps: a million rows) run from the batch window of the
// main window, as a user runs it. While the run goes and until the report is all in the view,
// a zero-interval timer measures how long the window's event loop is away between two turns.
//   max_turn_ms   - the longest time between two turns (the window's worst answer time)
//   view_MB       - the report's size in the view, in UTF-16 bytes
//   rss_after_MB  - resident memory after the window is closed, above the level before the run
//   rss_trimmed_MB - the same once the allocator has given its free memory back
// Other work on the machine lengthens the turns.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QPlainTextEdit>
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
  const BenchLibrary& lib = benchLibrary(5000);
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
  double worst = 0, viewBytes = 0, after = 0, trimmed = 0;
  for (auto _ : state) {
    const long long before = residentBytes();
    w->handleKey(U'B');
    BatchTestWindow* form = w->batchTestForm();
    if (!form) throw std::runtime_error("no batch window");
    w->session().sweepRanges = SweepRanges{0.05, 10.0, 0.05, 10, 10, 1};  // after the window set its own
    for (const char* box : {"ZorvaneEnabled", "UnusualvolumeEnabled", "PositiveRSEnabled"})
      form->findChild<QCheckBox*>(box)->setChecked(true);
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] {
      const qint64 now = clock.nsecsElapsed();
      longest = std::max(longest, now - last);
      last = now;
    });
    clock.start();
    turn.start();
    form->runButton()->click();
    while (w->runInProgress()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Then until the view holds the whole report (its CR LF shown as line ends). Joining the
    // report's pieces here is the bench's own work, not a turn of the window.
    const qint64 joining = clock.nsecsElapsed();
    const std::string text = form->resultsText();
    last += clock.nsecsElapsed() - joining;
    qsizetype expected = static_cast<qsizetype>(text.size());
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) --expected;
    while (form->results()->document()->characterCount() - 1 < expected)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    turn.stop();
    state.counters["stocks"] = static_cast<double>(w->session().hotList.size());
    state.counters["text_MB"] = static_cast<double>(text.size()) / 1e6;
    worst = static_cast<double>(longest) / 1e6;
    viewBytes = 2.0 * form->results()->document()->characterCount();
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (w->batchTestForm()) throw std::runtime_error("the closed window was not deleted");
    after = static_cast<double>(residentBytes() - before);
    malloc_trim(0);  // what the allocator keeps for reuse is not held by the window
    trimmed = static_cast<double>(residentBytes() - before);
  }
  state.counters["max_turn_ms"] = worst;
  state.counters["view_MB"] = viewBytes / 1e6;
  state.counters["rss_after_MB"] = after / 1e6;
  state.counters["rss_trimmed_MB"] = trimmed / 1e6;
}

BENCHMARK(BM_BatchWindowBigSweep)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace zv::bench
