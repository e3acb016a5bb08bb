// The progress of a run over the symbols of a list, on stderr: one line per symbol as it
// finishes, or, when stderr is a terminal, a bar with the time still to go, redrawn in place,
// with the failures printed above it.
#pragma once
#include <chrono>
#include <string>

namespace zv::cli {

class SymbolProgress {
 public:
  SymbolProgress();
  ~SymbolProgress();  // clears the bar
  SymbolProgress(const SymbolProgress&) = delete;
  SymbolProgress& operator=(const SymbolProgress&) = delete;

  // Symbol number done (from 1) of count has finished; line says how ("AAA (3 of 40) fetched").
  void finished(const std::string& line, int done, int count, bool failed);
  // Removes the bar before the summary is printed.
  void clear();

 private:
  bool terminal_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point start_;
};

// "[########------------]  12 of 40  ETA 1:23" for a bar of width characters; the time to go
// is the mean time per symbol so far times the symbols left (no ETA before the first one).
std::string progressBar(int done, int count, std::chrono::seconds elapsed, int width = 30);

}  // namespace zv::cli
