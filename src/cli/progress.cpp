/*
 * Decides once, at construction, whether stderr is a terminal, and from then on either prints
 * plain lines or keeps one unfinished line holding the bar. While drawn_ is set that line is on
 * screen, so clear has to run before other text goes to the terminal. The finished method does
 * this itself, and the destructor covers an early exit.
 */
#include "cli/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace zv::cli {

std::string progressBar(int done, int count, std::chrono::seconds elapsed, int width) {
  // 12 of 40 in a width of 30 fills 30 * 12 / 40 = 9 characters; the long long product keeps large
  // counts from overflowing.
  const int filled = count > 0 ? static_cast<int>(static_cast<long long>(width) * done / count) : width;
  std::string bar = "[" + std::string(static_cast<size_t>(std::clamp(filled, 0, width)), '#') +
                    std::string(static_cast<size_t>(width - std::clamp(filled, 0, width)), '-') + "]  " +
                    std::to_string(done) + " of " + std::to_string(count);
  if (done > 0 && done < count) {
    // 12 of 40 done after 36 seconds leaves 36 * 28 / 12 = 84 seconds, shown as 1:24.
    const long long left = elapsed.count() * (count - done) / done;
    char eta[32];
    if (left >= 3600)
      std::snprintf(eta, sizeof eta, "  ETA %lld:%02lld:%02lld", left / 3600, left / 60 % 60, left % 60);
    else
      std::snprintf(eta, sizeof eta, "  ETA %lld:%02lld", left / 60, left % 60);
    bar += eta;
  }
  return bar;
}

SymbolProgress::SymbolProgress() : terminal_(isatty(fileno(stderr)) != 0), start_(std::chrono::steady_clock::now()) {}

SymbolProgress::~SymbolProgress() { clear(); }

void SymbolProgress::finished(const std::string& line, int done, int count, bool failed) {
  if (!terminal_) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    return;
  }
  clear();
  if (failed) std::fprintf(stderr, "%s\n", line.c_str());
  const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start_);
  std::fprintf(stderr, "%s", progressBar(done, count, elapsed).c_str());
  std::fflush(stderr);
  drawn_ = true;
}

void SymbolProgress::clear() {
  if (!drawn_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  drawn_ = false;
}

}  // namespace zv::cli
